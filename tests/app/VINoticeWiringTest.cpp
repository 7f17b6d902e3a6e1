// What the engine's start-up installs for the host and the remote panels
// around a VI's debugging and continuous runs: the host's debugging test,
// the restart notice of a continuous run and the end of debugging.
#include <gtest/gtest.h>

#include <memory>

#include "app/SandboxedEngine.h"
#include "exec/code/VIDebugHooks.h"
#include "exec/sched/ExecRunServices.h"
#include "server/remote/connections/RTHostDebugsVI.h"
#include "server/remote/download/RTRunEndNotices.h"
#include "support/VITestSupport.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

class VINoticeWiringTest : public SandboxedEngineTest {};

TEST_F(VINoticeWiringTest, AContinuousRunsRestartTellsTheHostItsPanelValues) {
    EXPECT_EQ(gExecRunHooks.continuousRunRestart.load(), &RTTellHostRunRestarted);
    // Without a data space there is no VI to tell about.
    gExecRunHooks.continuousRunRestart.load()(nullptr);
}

// A VI of a context that serves no host is debugged by none.
TEST_F(VINoticeWiringTest, AVIWithoutAHostIsNotDebuggedByOne) {
    std::unique_ptr<VirtualInstrument> const vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x07" "solo.vi"));
    EXPECT_FALSE(RTHostDebugsVI(vi.get()));
}

// The end of debugging clears the mark of a VI whose panel was open for
// running and tells its panels, of which it has none here.
TEST_F(VINoticeWiringTest, TheEndOfDebuggingClearsThePanelMark) {
    ASSERT_NE(gExecDebugHooks.endPanelDebugging.load(), nullptr);
    std::unique_ptr<VirtualInstrument> const vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x08" "debug.vi"));
    vi->SetVIInstrState(kVIStatePanelOpenToRun | kVIStateQueuedToRun);
    EndVIDebugging(vi.get());
    EXPECT_EQ(vi->GetVIInstrState(), kVIStateQueuedToRun);
}

}  // namespace ZB_FILE_LOCAL
