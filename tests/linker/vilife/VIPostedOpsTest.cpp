/*
 * Posts closes, purges and a message for a VI and checks that the VI is protected from purging
 * until the posted work runs. The fixture puts its own functions in place of the two posting
 * hooks, so nothing is queued: a call is noted in a list and a test runs it by hand with Run. Each
 * successful post for a VI adds one protection, which the procedure gives back when it runs; a
 * post that fails leaves the count as it was.
 */
#include <gtest/gtest.h>

#include <vector>

#include "exec/sched/ExecPosting.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "linker/vilife/VILifeFixture.h"
#include "linker/vilife/VIPostedOps.h"

namespace ZB_FILE_LOCAL {

// Keeps the first two arguments alone; Run passes zero for the other two.
struct Posted {
    WPostedProc proc;
    intptr_t a0;
    intptr_t a1;
};

struct PostedMessage {
    int32_t message;
    intptr_t a1;
    intptr_t a2;
};

// Catches what is posted, in place of the main event procedure.
class PostedOpsTest : public VILifeTest {
protected:
    // The lists are static and still hold the entries of the test before, so they are emptied
    // first. The hooks in place are saved before they are overwritten, for TearDown to put back.
    void SetUp() override {
        VILifeTest::SetUp();
        s_procs.clear();
        s_messages.clear();
        m_savedProc = gExecPostUserProc.load();
        m_savedMessage = gExecPostZBMessage.load();
        gExecPostUserProc.store([](WPostedProc proc, int32_t, int32_t, intptr_t a0, intptr_t a1, intptr_t, intptr_t,
                                   int32_t, WPostedProc) {
            s_procs.push_back({proc, a0, a1});
            return MgErr{mgNoErr};
        });
        gExecPostZBMessage.store([](int32_t, int32_t message, intptr_t a1, intptr_t a2, intptr_t, intptr_t, intptr_t,
                                    int32_t, int32_t, int32_t) {
            s_messages.push_back({message, a1, a2});
            return MgErr{mgNoErr};
        });
    }
    void TearDown() override {
        gExecPostUserProc.store(m_savedProc);
        gExecPostZBMessage.store(m_savedMessage);
        VILifeTest::TearDown();
    }
    static void Run(Posted const& p) { p.proc(p.a0, p.a1, 0, 0); }

    // Static because the hooks are plain function pointers: a lambda stored there cannot capture
    // the fixture.
    static inline std::vector<Posted> s_procs;
    static inline std::vector<PostedMessage> s_messages;
    ExecPostUserProcFn m_savedProc = nullptr;
    ExecPostZBMessageFn m_savedMessage = nullptr;
};

TEST_F(PostedOpsTest, APostedCloseKeepsTheVIUntilItRuns) {
    VirtualInstrument* vi = Bare("Close.vi", A());
    AddToTestSet(vi);
    ASSERT_EQ(PostCloseVI(vi, 0), mgNoErr);
    ASSERT_EQ(s_procs.size(), 1u);
    EXPECT_EQ(s_procs[0].proc, CloseVINoisilyProc);
    EXPECT_EQ(s_procs[0].a0, reinterpret_cast<intptr_t>(vi));
    EXPECT_EQ(vi->GetPurgeProtection(), 1);
    // The count of one is what keeps the VI from being purged between the post and the run.
    EXPECT_FALSE(IsPurgeable(vi));
    Run(s_procs[0]);
    // The VI is gone now, so the checks after the run ask the context and no longer the pointer.
    EXPECT_EQ(TestSetCount(A()), 0);
    EXPECT_FALSE(LinkObj::CloseOpInProgress());
}

TEST_F(PostedOpsTest, APostedPurgeGivesItsProtectionBackFirst) {
    VirtualInstrument* vi = Bare("Purge.vi", A());
    AddToTestSet(vi);
    SetPurgeability(vi, 0);
    ASSERT_EQ(PostPurgeVI(vi), mgNoErr);
    ASSERT_EQ(PostCloseVI(vi, 1), mgNoErr);
    // One protection from the test, one from the posted purge and one from the posted close. After
    // both have run, one is left and the VI stays on its test set.
    EXPECT_EQ(vi->GetPurgeProtection(), 3);
    ASSERT_EQ(s_procs.size(), 2u);
    EXPECT_EQ(s_procs[0].proc, VirtualInstrumentPurgeProc);
    // Still held by the test: each procedure gives back only its own.
    Run(s_procs[0]);
    Run(s_procs[1]);
    EXPECT_EQ(TestSetCount(A()), 1);
    EXPECT_EQ(vi->GetPurgeProtection(), 1);
    SetPurgeability(vi, 1);
}

TEST_F(PostedOpsTest, MessageTwentyThreeCarriesTheVIAndItsArgument) {
    VirtualInstrument* vi = Loaded("Msg.vi", A());
    ASSERT_EQ(PostVIMessage23(vi, 1), mgNoErr);
    ASSERT_EQ(s_messages.size(), 1u);
    EXPECT_EQ(s_messages[0].message, 23);
    EXPECT_EQ(s_messages[0].a1, reinterpret_cast<intptr_t>(vi));
    EXPECT_EQ(s_messages[0].a2, 1);
    EXPECT_EQ(vi->GetPurgeProtection(), 1);
    // The message is caught and not handled, so nobody else gives this protection back.
    SetPurgeability(vi, 1);
}

TEST_F(PostedOpsTest, APostedTestSetPurgeRunsForEveryContext) {
    VirtualInstrument* a = Bare("A1.vi", A());
    VirtualInstrument* b = Bare("B1.vi", B());
    AddToTestSet(a);
    AddToTestSet(b);
    ASSERT_EQ(PostPurgeTestSet(), mgNoErr);
    // A single post serves both contexts; one run empties both test sets.
    ASSERT_EQ(s_procs.size(), 1u);
    EXPECT_EQ(s_procs[0].proc, PurgeTestSetProc);
    Run(s_procs[0]);
    EXPECT_EQ(TestSetCount(A()), 0);
    EXPECT_EQ(TestSetCount(B()), 0);
}

TEST_F(PostedOpsTest, WithoutAQueueTheProtectionIsGivenBack) {
    // With no hook the posts fail. Each must then take back the protection it added, or the VI
    // could not be purged any more; three failed posts leave the count at zero. TearDown restores
    // the hooks.
    gExecPostUserProc.store(nullptr);
    gExecPostZBMessage.store(nullptr);
    VirtualInstrument* vi = Loaded("Lost.vi", A());
    EXPECT_NE(PostCloseVI(vi, 0), mgNoErr);
    EXPECT_NE(PostPurgeVI(vi), mgNoErr);
    EXPECT_NE(PostVIMessage23(vi, 0), mgNoErr);
    EXPECT_EQ(vi->GetPurgeProtection(), 0);
    EXPECT_EQ(PostCloseVI(nullptr, 0), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
