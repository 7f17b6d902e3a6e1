// Deferred actions of nested load scopes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linker/locate/VILoadHooks.h"
#include "panel/load/DeferVICalls.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// Queues actions through DeferVICalls and checks when they run, in which order, and when their
// arguments are freed. Record appends an argument's name to s_ran and the destructor of Named
// counts in s_freed, so each test sees running and freeing separately. The tests share one static
// agent, which is why SetUp insists that it is idle and TearDown empties it.
std::vector<std::string> s_ran;
int s_freed = 0;

class Named final : public DeferredActionArg {
public:
    explicit Named(std::string name) : name(std::move(name)) {}
    ~Named() override { ++s_freed; }
    std::string name;
};

void Record(DeferredActionArg* arg) {
    // An action may be queued without an argument, so null gets a name of its own in the list.
    s_ran.push_back(arg ? static_cast<Named*>(arg)->name : "(none)");
}

// Queues another action while the queue runs.
void QueueLater(DeferredActionArg* arg) {
    Record(arg);
    // The queue takes over the argument and deletes it, so nothing here keeps the pointer.
    EXPECT_EQ(DeferVICalls::Defer(Record, new Named("later"), false), mgNoErr);
}

class DeferVICallsTest : public testing::Test {
protected:
    void SetUp() override {
        s_ran.clear();
        s_freed = 0;
        ASSERT_EQ(DeferVICalls::m_agent.Count(), 0);
        ASSERT_EQ(DeferVICalls::m_agent.Queued(), 0u);
    }
    void TearDown() override { DisposeDeferredActions(); }
};

TEST_F(DeferVICallsTest, ActionsRunWhenTheOuterScopeEndsAFrontInsertionFirst) {
    {
        DeferVICalls outer;
        EXPECT_TRUE(DeferVICalls::IsDeferring());
        {
            DeferVICalls inner;
            ASSERT_EQ(DeferVICalls::Defer(Record, new Named("first"), false), mgNoErr);
            ASSERT_EQ(DeferVICalls::Defer(Record, nullptr, false), mgNoErr);
        }
        // The inner scope has ended, but the outer one still holds the count above zero, so
        // nothing has run.
        EXPECT_TRUE(s_ran.empty());
        ASSERT_EQ(DeferVICalls::Defer(Record, new Named("front"), true), mgNoErr);
    }
    EXPECT_FALSE(DeferVICalls::IsDeferring());
    EXPECT_EQ(s_ran, (std::vector<std::string>{"front", "first", "(none)"}));
    // Three actions ran, but one had no argument, so two objects were freed.
    EXPECT_EQ(s_freed, 2);
    EXPECT_EQ(DeferVICalls::m_agent.Queued(), 0u);
}

TEST_F(DeferVICallsTest, AnActionQueuedWhileTheQueueRunsWaitsForTheNextEnd) {
    {
        DeferVICalls scope;
        DeferVICalls::Defer(QueueLater, new Named("running"), false);
    }
    EXPECT_EQ(s_ran, (std::vector<std::string>{"running"}));
    // The new action is left for the next end of a scope, so an action that queues itself again
    // cannot keep one end running forever.
    EXPECT_EQ(DeferVICalls::m_agent.Queued(), 1u);
    { DeferVICalls scope; }
    EXPECT_EQ(s_ran, (std::vector<std::string>{"running", "later"}));
    EXPECT_EQ(s_freed, 2);
}

TEST_F(DeferVICallsTest, AFinishWithoutAScopeIsReportedAndRunsTheQueue) {
    CapturedReports reports;
    DeferVICalls::Defer(Record, new Named("queued"), false);
    // There is no scope to match this call, so the count would fall below zero. It is reported and
    // put back to 0, and the queue still runs.
    DeferVICalls::m_agent.Finish();
    EXPECT_EQ(reports.count(kDWarn), 1u);
    EXPECT_EQ(reports.last().text, "DeferredActionAgent count is negative");
    EXPECT_EQ(DeferVICalls::m_agent.Count(), 0);
    EXPECT_EQ(s_ran, (std::vector<std::string>{"queued"}));
    // The count is usable again.
    {
        DeferVICalls scope;
        // Had the count stayed at -1, opening a scope would only bring it to 0.
        EXPECT_EQ(DeferVICalls::m_agent.Count(), 1);
    }
    EXPECT_EQ(reports.count(kDWarn), 1u);
}

TEST_F(DeferVICallsTest, ActionsLeftAtExitAreFreedWithoutRunning) {
    {
        DeferredActionAgent agent;
        // The matching end never comes, so the agent is destroyed with both actions waiting and
        // has to free them itself.
        agent.Begin();
        ASSERT_EQ(agent.Add(Record, new Named("a"), false), mgNoErr);
        ASSERT_EQ(agent.Add(Record, new Named("b"), true), mgNoErr);
    }
    EXPECT_EQ(s_freed, 2);
    {
        DeferVICalls scope;
        DeferVICalls::Defer(Record, new Named("c"), false);
        // The queue is emptied inside the scope, so the scope's end finds nothing to run.
        DisposeDeferredActions();
    }
    EXPECT_EQ(s_freed, 3);
    EXPECT_TRUE(s_ran.empty());
    // No procedure: refused, the argument freed.
    EXPECT_EQ(DeferVICalls::Defer(nullptr, new Named("d"), false), mgArgErr);
    // The argument is taken over even when the action is refused, so a caller must not delete it
    // after an error.
    EXPECT_EQ(s_freed, 4);
}

TEST_F(DeferVICallsTest, TheLoadByPathOpensAndEndsScopesThroughItsHook) {
    auto const saved = gVILoadHooks.deferVICalls.load();
    InstallDeferVICalls();
    auto const hook = gVILoadHooks.deferVICalls.load();
    ASSERT_NE(hook, nullptr);
    // An argument of 1 opens a scope and 0 ends one. The count goes 1, 2, 1, 0, and only the last
    // step runs the action.
    hook(1);
    DeferVICalls::Defer(Record, new Named("by path"), false);
    hook(1);
    hook(0);
    EXPECT_TRUE(s_ran.empty());
    hook(0);
    EXPECT_EQ(s_ran, (std::vector<std::string>{"by path"}));
    gVILoadHooks.deferVICalls.store(saved);
}

}  // namespace ZB_FILE_LOCAL
