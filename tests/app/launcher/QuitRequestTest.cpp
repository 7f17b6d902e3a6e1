// The quit request: posted to the event queue, tried again a few times while
// the queue cannot take it, and reported by its line when it still fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SandboxedEngine.h"
#include "app/launcher/LaunchFailures.h"
#include "app/launcher/QuitRequest.h"
#include "context/app/ContextServices.h"

namespace ZB_FILE_LOCAL {

// The posts seen, and how many fail before one is taken.
std::vector<WEvent> s_posted;
int s_failures = 0;

MgErr Post(WEvent const* event, int32_t unique, int32_t loopKind) {
    s_posted.push_back(*event);
    EXPECT_EQ(unique, 1);
    EXPECT_EQ(loopKind, 7);
    return static_cast<int>(s_posted.size()) > s_failures ? mgNoErr : mFullErr;
}

TEST(QuitRequestTest, PostsAFewTimesThenReportsTheFailure) {
    struct Case {
        int failures;
        MgErr err;
        size_t posts;
    } const cases[] = {
        {0, mgNoErr, 1},
        {kQuitPostTries - 1, mgNoErr, kQuitPostTries},
        {1000, mFullErr, kQuitPostTries},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.failures);
        s_posted.clear();
        s_failures = c.failures;
        testing::internal::CaptureStderr();
        MgErr const err = RequestQuit(Post);
        std::string const said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, c.err);
        ASSERT_EQ(s_posted.size(), c.posts);
        EXPECT_EQ(s_posted.front().what, kWEvQuitRequest);
        EXPECT_EQ(s_posted.front().who, wAPPWIND);
        EXPECT_EQ(said, err ? "zbrt: " + QuitNotPosted(err).line + "\n" : "");
    }
    s_posted.clear();
}

// The engine as zbrt starts it, whose VIs refuse to close.
class RefusedQuitTest : public SandboxedEngineLoopTest {
protected:
    void SetUp() override {
        SandboxedEngineLoopTest::SetUp();
        m_close = GetContextServices().closeContextVIs;
        GetContextServices().closeContextVIs = [](ZBContext*, int32_t, int32_t, int32_t, int32_t, int32_t) {
            return MgErr{1};
        };
    }
    void TearDown() override { GetContextServices().closeContextVIs = m_close; }

    decltype(ContextServices::closeContextVIs) m_close = nullptr;
};

// A signal's quit that the engine refuses lets the next signal ask again.
TEST_F(RefusedQuitTest, ARefusedQuitEndsTheRequestUnderWay) {
    ASSERT_EQ(WatchRefusedQuits(), mgNoErr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        testing::internal::CaptureStderr();
        ASSERT_EQ(RequestQuit(), mgNoErr);
        EXPECT_TRUE(QuitUnderWay());
        EXPECT_TRUE(PumpUntil([] { return !QuitUnderWay(); }));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "zbrt: " + QuitRefusedByEngine().line + "\n");
        EXPECT_EQ(IsAppQuitting(), 0);
    }
}

}  // namespace ZB_FILE_LOCAL
