// The clean-up at the end of a start-up VI's top-level run: the protection
// taken for the run is given back, except for a VI that a live remote-debug
// connection controls, unless the configuration says to purge it anyway.
#include <gtest/gtest.h>

#include "exec/dataspace/CleanupTable.h"
#include "exec/sched/ExecPosting.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "panel/load/VILoadFixture.h"
#include "panel/load/VIOpenByPath.h"
#include "support/IdleExecBehavior.h"
#include "support/TestConfig.h"

namespace ZB_FILE_LOCAL {

using namespace viload;

using VIOpenByPathTest = VILoadTest;

bool gControlled = false;
int gPurges = 0;
int gMessages = 0;
bool Controlled(VirtualInstrument*) {
    return gControlled;
}

TEST_F(VIOpenByPathTest, TheRunsProtectionStaysWhileARemoteDebuggerControlsTheVI) {
    Result const r = Load("quit.vi");
    ASSERT_NE(r.vi, nullptr);
    ExecPostUserProcFn const savedPost = gExecPostUserProc.load();
    gExecPostUserProc.store([](WPostedProc, int32_t, int32_t, intptr_t, intptr_t, intptr_t, intptr_t, int32_t,
                               WPostedProc) {
        ++gPurges;
        return MgErr{mgNoErr};
    });
    ExecPostZBMessageFn const savedMessage = gExecPostZBMessage.load();
    gExecPostZBMessage.store([](int32_t, int32_t message, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, int32_t,
                                int32_t, int32_t) {
        EXPECT_EQ(message, 23);
        ++gMessages;
        return MgErr{mgNoErr};
    });
    struct Case {
        char const* what;
        bool check;
        bool controlled;
        bool purgeWhenDone;
        bool released;
    } const cases[] = {
        {"no remote-debug protocol", false, false, false, true},
        {"not controlled", true, false, false, true},
        {"controlled", true, true, false, false},
        {"controlled, purged when done", true, true, true, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TestConfig config;
        config.SetBoolean("RTTarget.PurgeStartupAppWhenDone", c.purgeWhenDone);
        gControlled = c.controlled;
        SetStartupVIDebugCheck(c.check ? Controlled : nullptr);
        gPurges = gMessages = 0;
        SetPurgeability(r.vi, 0);
        EXPECT_EQ(CleanupRemovePurgeability(r.vi), mgNoErr);
        // Released: the run's protection given back, the purge and internal
        // message 23 posted, which holds one until it is handled.
        EXPECT_EQ(gPurges, c.released ? 1 : 0);
        EXPECT_EQ(gMessages, c.released ? 1 : 0);
        EXPECT_EQ(r.vi->GetPurgeProtection(), 1);
        while (r.vi->GetPurgeProtection() > 0)
            SetPurgeability(r.vi, 1);
    }
    SetStartupVIDebugCheck(nullptr);
    gExecPostUserProc.store(savedPost);
    gExecPostZBMessage.store(savedMessage);
    EXPECT_EQ(CleanupRemovePurgeability(nullptr), 1);
    EXPECT_EQ(CleanupCloseVI(nullptr), 1);
}

// A behaviour whose runs answer as told.
class RunAnswering : public IdleExecBehavior {
public:
    explicit RunAnswering(MgErr answer) : m_answer(answer) {}
    MgErr DoRunCommand(VirtualInstrument*, int32_t, int32_t) override { return m_answer; }

private:
    MgErr m_answer;
};

// A run on open that holds the VI while it runs keeps the protection only
// while a clean-up is registered to give it back.
TEST_F(VIOpenByPathTest, TheRunsProtectionIsGivenBackWhenTheRunOrItsCleanUpCannotBeHad) {
    Place("quit.vi");
    struct Case {
        char const* what;
        bool behaviour;
        MgErr runAnswer;
        bool cleanupTable;
        MgErr err;
        int32_t held;  // protection left beyond the loaded VI's own
    } const cases[] = {
        {"no execution interface", false, mgNoErr, true, 1000, 0},
        {"the run fails", true, 1003, true, 1003, 0},
        {"no clean-up table", true, mgNoErr, false, mgNoErr, 0},
        {"the clean-up registered", true, mgNoErr, true, mgNoErr, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TargetExecBehavior* behaviour = c.behaviour ? new RunAnswering(c.runAnswer) : nullptr;
        A()->SetTargetExecBehavior(&behaviour, 0);
        if (c.cleanupTable) {
            ASSERT_EQ(InitCleanupProcTbl(), mgNoErr);
        }
        VirtualInstrument* vi = nullptr;
        OwnedPath never = EnginePath("/c/v/quit.vi");
        ASSERT_EQ(OpenInstrumentByPath(A(), never.release(), &vi, kOpenNeverRun), mgNoErr);
        ASSERT_NE(vi, nullptr);
        m_loaded.push_back(vi);
        int32_t const own = vi->GetPurgeProtection();
        VirtualInstrument* again = nullptr;
        CapturedReports reports;
        OwnedPath run = EnginePath("/c/v/quit.vi");
        EXPECT_EQ(OpenInstrumentByPath(A(), run.release(), &again, kOpenRun | kOpenHoldWhileRunning), c.err);
        EXPECT_EQ(again, vi);
        EXPECT_EQ(vi->GetPurgeProtection(), own + c.held);
        if (c.cleanupTable) {
            DisposeCleanupProcTbl();
            while (vi->GetPurgeProtection() > own)
                SetPurgeability(vi, 1);
        }
        TargetExecBehavior* none = nullptr;
        A()->SetTargetExecBehavior(&none, 0);
    }
}

}  // namespace ZB_FILE_LOCAL
