// Real-time FIFOs as the real start-up leaves them: every FIFO slot serves
// its routine, the library is not loaded until the first initialisation,
// and without it the initialisation answers the load error and creations
// the library's absence.
#include <gtest/gtest.h>

#include "app/SandboxedEngine.h"
#include "diagram/fifo/FifoLibrary.h"
#include "diagram/fifo/RTFifo.h"
#include "manager/app/GenCallbackSlots.h"

namespace ZB_FILE_LOCAL {

using FifoWiringTest = SandboxedEngineTest;

TEST_F(FifoWiringTest, TheStartUpInstallsEverySlotAndLoadsNoLibrary) {
    for (int32_t slot = 843; slot <= 853; ++slot)
        EXPECT_NE(GenCallbackSlotRoutine(slot), 0u) << slot;
    EXPECT_EQ(FifoDefaultCreateFailErr(), kFifoNoLibraryYet);
    auto const sysInit = reinterpret_cast<MgErr (*)()>(GenCallbackSlotRoutine(843));
    auto const create = reinterpret_cast<decltype(&RTFIFOCreate)>(GenCallbackSlotRoutine(846));
    ASSERT_TRUE(sysInit && create);
    EXPECT_EQ(sysInit(), fnfErr);
    MagicCookie_t refnum = 0;
    uint8_t created = 0;
    EXPECT_EQ(create(4, 1, 0, nullptr, 1, 4, 0, 0, 1, &created, &refnum, nullptr), kFifoNoLibrary);
    EXPECT_EQ(refnum, 0u);
    UnbindFifoLibrary();
}

}  // namespace ZB_FILE_LOCAL
