// The watch over the start-up's steps: a set-up error it finds after a step
// fails the next step that can stop the start-up; a stopping step's own
// error is named by the step.
#include <gtest/gtest.h>

#include "app/launcher/StartupWatch.h"
#include "manager/net/TCPConnections.h"
#include "platform/HostRootSandbox.h"
#include "server/web/WebServer.h"

namespace ZB_FILE_LOCAL {

using F = InitStepFailure;

MgErr Succeeds() {
    return mgNoErr;
}
// The error's number is 2, which the failure line below shows as "(error 2)".
MgErr FailsWith2() {
    return mFullErr;
}

// The watch's failure and the web server's state are global, so each test starts without a failure
// and puts the server's state back. The saved values are member initialisers: they are read when
// the fixture is built, before a test body can change them.
class StartupWatchTest : public testing::Test {
protected:
    // The first failure found stays until it is forgotten, so one left by an earlier test would
    // hide this test's own.
    void SetUp() override { ForgetLaunchFailure(); }
    void TearDown() override {
        ForgetLaunchFailure();
        gWeb.settings.enabled = m_savedEnabled;
        gWeb.lastStartError = m_savedError;
        SetWebServerPortInUse(m_savedPort);
    }

    HostRootSandbox m_box;
    int32_t m_savedEnabled = gWeb.settings.enabled;
    int32_t m_savedError = gWeb.lastStartError;
    uint16_t m_savedPort = WebServerPortInUse();
};

TEST_F(StartupWatchTest, AStoppingStepsErrorIsNamedByTheStep) {
    // The step's error comes back to the caller either way; only the kStops kind also records a
    // failure.
    EXPECT_EQ(RunWatchedStep(1, {"Ignored", FailsWith2, F::kIgnored}), mFullErr);
    EXPECT_FALSE(FoundLaunchFailure()) << "a step that does not stop names nothing";
    EXPECT_EQ(RunWatchedStep(2, {"Stopping", FailsWith2, F::kStops}), mFullErr);
    std::optional<LaunchFailure> const failure = FoundLaunchFailure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->status, kFailureStatus);
    EXPECT_EQ(failure->line, "the start-up failed at Stopping (error 2); the debug log in " + m_box.Dir().string() +
                                 "/c/tmp tells more");
}

TEST_F(StartupWatchTest, AServerThatCannotListenFailsTheNextStoppingStep) {
    // The failure needs both an enabled server and a start error; the port serves the text of the
    // line.
    gWeb.settings.enabled = 1;
    gWeb.lastStartError = ncAddrInUseErr;
    SetWebServerPortInUse(8080);
    // The step itself returns mgNoErr. The watch looks at the server's state after the step and
    // records the failure then.
    EXPECT_EQ(RunWatchedStep(34, {"InitWebServer", Succeeds, F::kIgnored}), mgNoErr);
    std::optional<LaunchFailure> const failure = FoundLaunchFailure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->status, kSetUpStatus);
    EXPECT_EQ(failure->line, "web server port 8080 in use (--port-base N moves the servers)");
    // A failure already recorded leaves the result of a step that cannot stop the start-up
    // unchanged.
    EXPECT_EQ(RunWatchedStep(35, {"Ignored", Succeeds, F::kIgnored}), mgNoErr);
    // Succeeds returns mgNoErr, so the error here can come only from the failure recorded after
    // step 34.
    EXPECT_NE(RunWatchedStep(37, {"Stopping", Succeeds, F::kStops}), mgNoErr);
    // A stopping step that fails itself returns its own error, but does not replace the recorded
    // failure.
    EXPECT_EQ(RunWatchedStep(38, {"Stopping", FailsWith2, F::kStops}), mFullErr);
    EXPECT_EQ(FoundLaunchFailure()->line, failure->line) << "the first failure stays";
}

TEST_F(StartupWatchTest, AWebServerThatIsOffOrListensIsNoFailure) {
    // With the server off, a start error still standing in lastStartError does not count.
    gWeb.settings.enabled = 0;
    gWeb.lastStartError = ncAddrInUseErr;
    EXPECT_EQ(RunWatchedStep(34, {"InitWebServer", Succeeds, F::kIgnored}), mgNoErr);
    gWeb.settings.enabled = 1;
    gWeb.lastStartError = mgNoErr;
    EXPECT_EQ(RunWatchedStep(34, {"InitWebServer", Succeeds, F::kIgnored}), mgNoErr);
    EXPECT_EQ(RunWatchedStep(37, {"Stopping", Succeeds, F::kStops}), mgNoErr);
    EXPECT_FALSE(FoundLaunchFailure());
}

}  // namespace ZB_FILE_LOCAL
