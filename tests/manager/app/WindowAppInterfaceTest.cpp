// The application interface's virtual slots keep their order: external code
// built against the engine calls through them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "manager/memory/MGAppInterface.h"
#include "support/WindowTestSupport.h"

namespace ZB_FILE_LOCAL {

// Under the C++ ABI of both hosts a pointer to a virtual member function
// holds one plus the byte offset of its slot in the virtual table.
template <typename Member>
std::ptrdiff_t SlotOf(Member member) {
    struct Representation {
        uintptr_t pointer;
        std::ptrdiff_t adjustment;
    };
    static_assert(sizeof(Member) == sizeof(Representation));
    Representation r;
    std::memcpy(&r, &member, sizeof r);
    EXPECT_EQ(1u, r.pointer % sizeof(void*));
    return static_cast<std::ptrdiff_t>((r.pointer - 1) / sizeof(void*));
}

TEST(WindowAppInterfaceTest, SlotsFollowTheTwoDestructorsInTheirFixedOrder) {
    using I = ZBMGAppInterface;
    std::ptrdiff_t const slots[] = {
        SlotOf(&I::GetAppVers),
        SlotOf(&I::GetAppVersStr),
        SlotOf(&I::GetAppVersSimpleStr),
        SlotOf(&I::GetDDEServiceName),
        SlotOf(&I::GetPrefName),
        SlotOf(&I::GetAppFileName),
        SlotOf(&I::GetAppModDateString),
        SlotOf(&I::GetIsTopLevel),
        SlotOf(&I::GetIsRunTime),
        SlotOf(&I::GetApplicationString),
        SlotOf(&I::EZBCfgInit),
        SlotOf(&I::RZBProcessPendingMsgs),
        SlotOf(&I::RZBAnyContextHasPendingMsgs),
        SlotOf(&I::WBackground),
        SlotOf(&I::WBackgroundImportant),
        SlotOf(&I::WGetTrackEvent),
        SlotOf(&I::MMoveCallback),
        SlotOf(&I::IsShowHelpEventCallback),
        SlotOf(&I::MGetMenuOfWindCallback),
        SlotOf(&I::IconMenuGetSearchButtonImage),
        SlotOf(&I::IconMenuGetSearchButtonString),
    };
    for (std::size_t i = 0; i < sizeof slots / sizeof slots[0]; ++i)
        EXPECT_EQ(static_cast<std::ptrdiff_t>(i + 2), slots[i]) << i;
}

TEST(WindowAppInterfaceTest, TheMemoryManagerKeepsTheApplication) {
    TestMGApp app;
    SetMGApp(&app);
    EXPECT_EQ(&app, GetMGApp());
    EXPECT_TRUE(GetMGApp()->GetIsRunTime());
    SetMGApp(nullptr);
}

}  // namespace ZB_FILE_LOCAL
