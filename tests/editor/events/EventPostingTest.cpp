// The call level stamped on posted events: by the level asked for and the
// thread that posts.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "editor/ShellTestSupport.h"
#include "editor/events/EventPosting.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/kernel/ExecKernel.h"
#include "exec/sched/ExecSystemNumbers.h"

namespace ZB_FILE_LOCAL {

// An execution context of the system bound to the calling thread for a scope.
class BoundContext {
public:
    explicit BoundContext(int32_t system) {
        m_thread = ThThreadGetCurrent();
        // A thread started with std::thread is unknown to the thread manager until it is adopted,
        // and a context can only be bound to a known thread.
        if (!m_thread)
            ThThreadAdoptCurrent(&m_thread);
        m_context = NewExecContext(nullptr);
        m_context->system = system;
        BindExecContext(m_thread, m_context);
    }
    ~BoundContext() {
        // Unbound first, so that the thread never points to a disposed context.
        BindExecContext(m_thread, nullptr);
        DisposeExecContext(m_context);
    }
    // A copy would dispose the same context a second time.
    BoundContext(BoundContext const&) = delete;
    BoundContext& operator=(BoundContext const&) = delete;

private:
    ThThread m_thread = nullptr;
    ExecContext* m_context = nullptr;
};

// The posting threads that are told apart: the user-interface system outside and inside execution,
// another execution system, and a thread with no context at all.
enum class Poster { kUIOutsideExec, kExecThread, kUIInsideExec, kNoContext };

int32_t LevelPostedBy(Poster poster, int32_t requested) {
    // No expected level is -99, so a case in which the posting did not happen shows up as a
    // mismatch.
    int32_t level = -99;
    auto const post = [&] { level = GetPostCallLevel(requested); };
    switch (poster) {
        case Poster::kUIOutsideExec: {
            BoundContext ui(kUISystem);
            post();
            break;
        }
        case Poster::kUIInsideExec: {
            BoundContext ui(kUISystem);
            // The context is the same as in the first case; only the in-execution mark differs. It
            // is put back before the context is disposed at the end of the scope.
            int32_t const was = SetInExec(1);
            post();
            SetInExec(was);
            break;
        }
        case Poster::kExecThread:
            // The context is made inside the new thread because it binds to the calling one. The
            // join makes it certain that level is written before it is read, and that the captured
            // references are still valid.
            std::thread([&] {
                BoundContext exec(3);
                post();
            }).join();
            break;
        case Poster::kNoContext:
            std::thread(post).join();
            break;
    }
    return level;
}

class EventPostingTest : public ShellFixture {};

TEST_F(EventPostingTest, TheLevelDependsOnTheLevelAskedForAndThePostingThread) {
    SetCallNesting(3);
    struct Row {
        int32_t requested;
        int32_t uiOutside, execThread, uiInside, noContext;
        bool reported;
    };
    // Levels -1 and 0 are kept for every poster. A level of 1 becomes the current nesting, here 3,
    // but only for the user-interface thread outside execution; the others get -1, no level.
    // Anything above 1 is treated as 1 and reported as well.
    Row const rows[] = {{-1, -1, -1, -1, -1, false}, {0, 0, 0, 0, 0, false}, {1, 3, -1, -1, -1, false},
                        {2, 3, -1, -1, -1, true},    {7, 3, -1, -1, -1, true}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.requested);
        struct Cell {
            Poster poster;
            int32_t expected;
        };
        for (Cell cell : {Cell{Poster::kUIOutsideExec, row.uiOutside}, Cell{Poster::kExecThread, row.execThread},
                          Cell{Poster::kUIInsideExec, row.uiInside}, Cell{Poster::kNoContext, row.noContext}}) {
            SCOPED_TRACE(static_cast<int>(cell.poster));
            // Cleared for each poster, so the single report counted below belongs to this posting.
            m_reports.clear();
            EXPECT_EQ(LevelPostedBy(cell.poster, row.requested), cell.expected);
            if (row.reported) {
                ASSERT_EQ(m_reports.count(), 1u);
                EXPECT_EQ(m_reports.last().level, kDWarn);
                EXPECT_EQ(m_reports.last().text, "Event posted with invalid call instrument nesting level");
            } else {
                EXPECT_EQ(m_reports.count(), 0u);
            }
        }
    }
}

TEST_F(EventPostingTest, APostingOfTheUserInterfaceThreadWaitsForDeeperCallsToReturn) {
    BoundContext ui(kUISystem);
    SetCallNesting(1);
    // Static so that the procedure can count without a capture. It is set to 0 separately because
    // the initial value would not be renewed if the test ran again in the same process.
    static int s_runs;
    s_runs = 0;
    auto const proc = [](intptr_t, intptr_t, intptr_t, intptr_t) { return ++s_runs; };
    // The last number is the level asked for. It is turned into the nesting at the time of
    // posting, which is 1, so the raised nesting of 2 holds the entry back.
    ASSERT_EQ(WPostUserProc(proc, 0, 0, 0, 0, 0, 0, 1, nullptr), mgNoErr);
    SetCallNesting(2);
    Pump(2);
    EXPECT_EQ(s_runs, 0);
    SetCallNesting(1);
    Pump();
    EXPECT_EQ(s_runs, 1);
    // Posted with level 0, it waits until no synchronous call is active.
    ASSERT_EQ(WPostUserProc(proc, 0, 0, 0, 0, 0, 0, 0, nullptr), mgNoErr);
    // The nesting is still 1, which is deeper than the stamped 0, so this pass must not run it.
    Pump();
    EXPECT_EQ(s_runs, 1);
    SetCallNesting(0);
    Pump();
    EXPECT_EQ(s_runs, 2);
}

}  // namespace ZB_FILE_LOCAL
