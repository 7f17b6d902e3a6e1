// The message that rebuilds the VI hierarchy waits in the queue once, however
// often it is posted before the user-interface thread takes it.
#include <gtest/gtest.h>

#include "editor/ShellTestSupport.h"
#include "editor/events/EventPosting.h"
#include "exec/sched/ExecPosting.h"
#include "linker/refs/VICallerCallee.h"

namespace ZB_FILE_LOCAL {

class BuildHierarchyPostTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        m_saved = gExecPostZBMessage.load();
        gExecPostZBMessage.store(WPostZBMessage);
    }
    void TearDown() override {
        gExecPostZBMessage.store(m_saved);
        ShellFixture::TearDown();
    }
    ExecPostZBMessageFn m_saved = nullptr;
};

TEST_F(BuildHierarchyPostTest, TwoPostsQueueOneMessageThatBuildsTheHierarchyOnce) {
    int32_t const before = Queued();
    for (int i = 0; i < 3; ++i)
        PostBuildVIHierEvt();
    EXPECT_EQ(Queued(), before + 1);
    Pump(3);
    EXPECT_EQ(CallsOf("buildVIHierarchy"), 1);
    PostBuildVIHierEvt();
    Pump(1);
    EXPECT_EQ(CallsOf("buildVIHierarchy"), 2) << "a later post queues it again";
}

}  // namespace ZB_FILE_LOCAL
