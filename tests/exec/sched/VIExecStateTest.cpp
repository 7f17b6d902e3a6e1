// The execution state of a VI as the execution interface changes it.
#include <gtest/gtest.h>

#include <memory>

#include "exec/support/CodeProcTestSupport.h"
#include "exec/sched/VIExecState.h"
#include "support/VITestSupport.h"

namespace ZB_FILE_LOCAL {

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
    // Clearing the visit mark leaves every state alone, a suspended (7) or
    // running one too.
    BitCase const cases[] = {
        {0x2, 0x0}, {0x80002, 0x80000}, {0x80040, 0x80040}, {0xFFFFFFFF, 0xFFFFFFFD},
    };
    for (uint32_t state : {0x407u, 0x003u, 0x40Fu, 0x402u, 0x006u, 0x00Eu})
        for (BitCase const& c : cases) {
            vi->SetExecState(state);
            vi->SetVIInstrState(c.word);
            ClearVIStateBit2(vi.get());
            EXPECT_EQ(vi->GetExecState(), state) << std::hex << state;
            EXPECT_EQ(vi->GetVIInstrState(), c.after) << std::hex << c.word;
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

}  // namespace ZB_FILE_LOCAL
