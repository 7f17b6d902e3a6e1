// The execution state of a VI as the execution interface changes it.
#include <gtest/gtest.h>

#include <memory>

#include "exec/support/CodeProcTestSupport.h"
#include "exec/sched/VIExecState.h"
#include "support/VITestSupport.h"

namespace {

TEST(VIExecStateTest, RunAndEndFormulasOverEveryState) {
    for (uint32_t s = 0; s <= 15; ++s) {
        EXPECT_EQ(RunningState(s), (s & 0xE) | 2) << s;
        EXPECT_EQ(IdleState(s), (s & 0xD) | 1) << s;
    }
    // The idle states run as the running ones and come back.
    for (uint32_t s : {1u, 5u, 13u}) {
        EXPECT_TRUE(IsRunningState(RunningState(s)));
        EXPECT_EQ(IdleState(RunningState(s)), s);
    }
}

struct BitCase {
    uint32_t word;
    uint32_t after;
};

TEST(VIExecStateTest, StateChangesKeepTheHigherBitsAndSpareRunningVIs) {
    codeproc_test::HookScope hooks;
    std::unique_ptr<VirtualInstrument> vi = NewTestVI(codeproc_test::kVIName);
    BitCase const cases[] = {
        {0x407, 0x405}, {0x003, 0x001}, {0x40F, 0x40D}, {0x402, 0x402}, {0x006, 0x006}, {0x00E, 0x00E},
    };
    for (BitCase const& c : cases) {
        vi->SetExecState(c.word);
        ClearVIStateBit2(vi.get());
        EXPECT_EQ(vi->GetExecState(), c.after) << std::hex << c.word;
    }
    vi->SetExecState(0x445);
    SetVINeedsState(vi.get(), 0x1E);
    EXPECT_EQ(vi->GetExecState(), 0x44Eu) << "only the low four bits change";
    PrepareVIForRetry(vi.get());
    EXPECT_EQ(vi->GetExecState(), 0x449u);
    PrepareVIForResume(vi.get());
    EXPECT_EQ(vi->GetExecState(), 0x44Cu);
    VIClearFreeRun(vi.get());
    EXPECT_FALSE(VIRunsContinuously(vi.get()));
    EXPECT_EQ(vi->GetExecState(), 0x04Cu);
    VISetFreeRun(vi.get());
    EXPECT_TRUE(VIRunsContinuously(vi.get()));
}

}  // namespace
