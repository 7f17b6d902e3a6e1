// The data operations reach a VI's context through the hook the VI layer installs.
#include "vi/VIDataContextHook.h"

#include <gtest/gtest.h>

#include "data/core/VIDataContext.h"
#include "support/VITestSupport.h"
#include "support/ZoneTest.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

// Checks that VIDataContext answers null while no hook is installed and, once
// InstallVIDataContextHook has run, answers the context held in the VI's link identity.
unsigned char const kName[] = "\x04" "b.vi";

using VIDataContextHookTest = ZoneTest;

TEST_F(VIDataContextHookTest, AnswersTheLinkIdentitysContext) {
    int marker = 0;
    auto* const context = reinterpret_cast<ZBContext*>(&marker);
    std::unique_ptr<VirtualInstrument const> const owned = NewTestVI(kName, context);
    VirtualInstrument const& vi = *owned;
    // The installed hook outlives a test, so it is cleared here for a known start and again at the
    // end so that later tests do not inherit it.
    InstallVIDataContextFn(nullptr);
    EXPECT_EQ(VIDataContext(&vi), nullptr) << "nothing installed";
    InstallVIDataContextHook();
    EXPECT_EQ(VIDataContext(&vi), context);
    EXPECT_EQ(VIDataContext(nullptr), nullptr);
    InstallVIDataContextFn(nullptr);
}

}  // namespace ZB_FILE_LOCAL
