// The base layer end to end, as the application runs it: the managers start,
// a thread, a cookie, an occurrence, a socket echo and the user-interface loop
// work together, and the managers stop with nothing left behind. The run has a
// process of its own, so the other tests keep their managers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "manager/ManagerInit.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "manager/diag/FileLoc.h"
#include "manager/memory/AllocTracker.h"
#include "manager/memory/MemoryManager.h"
#include "manager/threads/CookieJar.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThreadManager.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"
#include "support/SocketTestSupport.h"
#include "support/WindowTestSupport.h"

namespace ZB_FILE_LOCAL {

constexpr char kMonitorThread[] = "Zembrol Socket Monitor Thread";
constexpr char kWorkerThread[] = "Base Layer Worker";
// The completion of a wait on a connection that is closed.
constexpr MgErr kClosedErr = 66;

// What the worker is handed and what it and the user-interface thread saw.
struct WorkerJob {
    MagicCookieJar jar = nullptr;
    MagicCookie_t cookie = 0;
    Occurrence occurrence = 0;
    std::atomic<uintptr_t> infoSeen{0};
    std::atomic<int32_t> cookieErr{-1};
    std::atomic<bool> done{false};
    std::atomic<int> handlerRuns{0};
    std::atomic<bool> handlerOnUIThread{false};
    std::atomic<int> procRuns{0};
    std::atomic<bool> procOnUIThread{false};

    // Reads the cookie, fires the occurrence and posts a procedure to the
    // user-interface thread.
    static int32_t Entry(void* arg) {
        auto* job = static_cast<WorkerJob*>(arg);
        ThThreadSetPriority(ThThreadGetCurrent(), kThHigh);
        uintptr_t info = 0;
        job->cookieErr = MCGetCookieInfo(job->jar, job->cookie, &info);
        job->infoSeen = info;
        Occur(job->occurrence);
        WPostProc(Posted, 0, 0, reinterpret_cast<intptr_t>(job), 0, 0, 0, nullptr);
        job->done = true;
        return 0;
    }
    static void Handler(uintptr_t data) {
        auto* job = reinterpret_cast<WorkerJob*>(data);
        job->handlerOnUIThread = ThIsStartUpThread();
        ++job->handlerRuns;
    }
    static int32_t Posted(intptr_t a1, intptr_t, intptr_t, intptr_t) {
        auto* job = reinterpret_cast<WorkerJob*>(a1);
        job->procOnUIThread = ThIsStartUpThread();
        ++job->procRuns;
        return 0;
    }
};

// The server end of the echo: each read completion writes the bytes back
// from the thread it runs on.
struct EchoServer {
    char buffer[16] = {};
    int32_t count = 0;
    std::string readThread;
    std::atomic<MgErr> readResult{-1};
    std::atomic<MgErr> writeResult{-1};
    Completions written;

    static int32_t OnRead(NCEvt* evt, MagicCookie_t conn) {
        auto* self = reinterpret_cast<EchoServer*>(evt->arg);
        char name[kThNameSize] = {};
        if (ThThread t = ThThreadGetCurrent())
            ThThreadGetName(t, name);
        self->readThread = name;
        self->count = evt->u.io.done;
        if (evt->result == mgNoErr)
            self->writeResult = NCWrite2(conn, self->buffer, &self->count, -1, Completions::Proc, self->written.Arg());
        self->readResult = evt->result;
        return 0;
    }
    uintptr_t Arg() { return reinterpret_cast<uintptr_t>(this); }
};

class BaseLayerDeathTest : public SocketTest {
protected:
    // The managers come up inside the run's own process.
    void SetUp() override {}
    void TearDown() override {}

    // Single passes of the user-interface loop until done() holds or a
    // generous bound passes.
    static bool LoopUntil(std::function<bool()> const& done) {
        for (int i = 0; i < 20000 && !done(); ++i) {
            WMainLoop(0, 0);
            WSleep(1);
        }
        return done();
    }

    void StartManagers(HostRootSandbox const& root) {
        std::filesystem::create_directories(root.Host("/c"));
        std::ofstream(root.Host("/c/base.ini")) << "[zbrt]\nmemoryChecking=yes\n";
        std::vector<char const*> args = {"zbrt", "-pref", "/c/base.ini"};
        ThSetAllocTrackers(NewAllocTracker(), NewAllocTracker(), NewAllocTracker());
        ASSERT_EQ(MGInitBase(&m_app), mgNoErr);
        MemSetTrackers(NewAllocTracker(), NewAllocTracker());
        int32_t started = 0;
        ASSERT_EQ(MGInitManagers(3, const_cast<char**>(args.data()), &started, &m_app), mgNoErr);
        EXPECT_EQ(started, 1);
        EXPECT_TRUE(gMemoryDebugger.load());
        EXPECT_TRUE(ThIsStartUpThread());
        // The event that tells the loop the managers are up.
        EXPECT_EQ(WCountAvailableEvents(), 1);
    }

    // A thread reads a cookie, fires an occurrence whose handler the loop
    // runs, and posts a procedure that the loop calls.
    void ThreadCookieAndOccurrence() {
        WorkerJob job;
        job.jar = MCNewJar();
        ASSERT_NE(job.jar, nullptr);
        uintptr_t const info = 0x5A5A1234;
        job.cookie = MCNewCookie(job.jar, &info);
        ASSERT_GE(job.cookie, kMCFirstValidCookie);
        job.occurrence = AllocOccur();
        ASSERT_NE(job.occurrence, 0u);
        OccHandler handler = AllocOccurHdlr(job.occurrence, WorkerJob::Handler, reinterpret_cast<uintptr_t>(&job));
        ASSERT_NE(handler, 0u);
        ASSERT_EQ(OnOccurrence(handler, 1), mgNoErr);

        ThThread worker = nullptr;
        ASSERT_EQ(ThThreadCreate(&worker, WorkerJob::Entry, &job, kWorkerThread), mgNoErr);
        EXPECT_TRUE(LoopUntil([&] { return job.done && job.handlerRuns > 0 && job.procRuns > 0; }));
        EXPECT_TRUE(LoopUntil([&] { return ThThreadIsReady(worker) == 0; }));
        ThThreadDestroy(worker);

        EXPECT_EQ(job.cookieErr.load(), mgNoErr);
        EXPECT_EQ(job.infoSeen.load(), info);
        EXPECT_EQ(job.handlerRuns.load(), 1);
        EXPECT_TRUE(job.handlerOnUIThread.load());
        EXPECT_EQ(job.procRuns.load(), 1);
        EXPECT_TRUE(job.procOnUIThread.load());
        EXPECT_EQ(WCountAvailableEvents(), 0);

        EXPECT_EQ(DeallocOccurHdlr(handler), mgNoErr);
        EXPECT_EQ(DeallocOccur(job.occurrence), mgNoErr);
        uintptr_t released = 0;
        EXPECT_EQ(MCDisposeCookie(job.jar, job.cookie, &released), mgNoErr);
        EXPECT_EQ(released, info);
        EXPECT_FALSE(MCIsACookie(job.jar, job.cookie));
        EXPECT_EQ(MCDisposeJar(job.jar), mgNoErr);
    }

    // Both ends in I/O-thread mode: the reads wait before the request is
    // written, so both complete on the monitor thread, the server's by
    // writing the bytes back.
    void SocketEcho() {
        MagicCookie_t client = 0;
        MagicCookie_t server = 0;
        Connect(1, &client, &server);
        ASSERT_NE(client, 0u);
        ASSERT_NE(server, 0u);

        EchoServer echo;
        echo.count = 5;
        ASSERT_EQ(NCRead2(server, echo.buffer, &echo.count, -1, EchoServer::OnRead, echo.Arg(), kNCReadStandard),
                  ncInProgress);
        char reply[16] = {};
        int32_t replyCount = 5;
        Completions replied;
        ASSERT_EQ(NCRead2(client, reply, &replyCount, -1, Completions::Proc, replied.Arg(), kNCReadStandard),
                  ncInProgress);
        EXPECT_EQ(Write(client, "ping!"), mgNoErr);
        ASSERT_TRUE(PumpUntilCount(replied, 1));

        EXPECT_EQ(echo.readResult.load(), mgNoErr);
        EXPECT_EQ(echo.readThread, kMonitorThread);
        MgErr const wrote = echo.writeResult.load();
        EXPECT_TRUE(wrote == mgNoErr || wrote == ncInProgress) << wrote;
        Completions::Entry const answer = replied.Last();
        EXPECT_EQ(answer.evt.result, mgNoErr);
        EXPECT_EQ(answer.bytes, "ping!");
        EXPECT_EQ(answer.thread, kMonitorThread);
        if (wrote == ncInProgress) {
            EXPECT_TRUE(PumpUntilCount(echo.written, 1));
        }

        // The pair stays open with a read waiting, and a listener waits for a
        // connection: the teardown closes them and completes both waits.
        int32_t count = sizeof m_pending;
        ASSERT_EQ(NCRead2(server, m_pending, &count, -1, Completions::Proc, m_leftOpen.Arg(), kNCReadStandard),
                  ncInProgress);
        uint16_t port = 0;
        MagicCookie_t listener = Listen(1, &port);
        ASSERT_NE(listener, 0u);
        MagicCookie_t accepted = 0;
        NetAddr peer;
        ASSERT_EQ(NCWaitOnListen(listener, -1, Completions::Proc, m_leftOpen.Arg(), &accepted, &peer), ncInProgress);
    }

    void StopManagers(HostRootSandbox const& root) {
        MGUninitManagers();
        EXPECT_EQ(m_leftOpen.count.load(), 2);
        for (Completions::Entry const& e : m_leftOpen.entries)
            EXPECT_EQ(e.evt.result, kClosedErr) << e.evt.what;
        EXPECT_FALSE(MGInitInst().IsInitialized());
        EXPECT_FALSE(MemManagerIsInitialized());
        for (char const* file :
             {"zbHandleLeaks.txt", "zbPointerLeaks.txt", "zbThreadLeaks.txt", "zbMutexLeaks.txt", "zbEventLeaks.txt"})
            EXPECT_FALSE(std::filesystem::exists(root.Host(std::string(kLogFolderPath) + "/" + file))) << file;
    }

    void Run() {
        CapturedReports reports;
        {
            HostRootSandbox root;
            StartManagers(root);
            if (!HasFatalFailure())
                ThreadCookieAndOccurrence();
            if (!HasFatalFailure())
                SocketEcho();
            StopManagers(root);
        }
        EXPECT_TRUE(reports.contains("Recovered 0 Handles for 0 bytes."));
        for (char const* leak : {"still allocated", "more leaks", "leftover", "not responding", "stalled"})
            EXPECT_FALSE(reports.contains(leak)) << leak;
        for (CapturedReport const& r : reports.all())
            EXPECT_LT(r.level, kDWarnInternal) << r.file << "(" << r.line << "): " << r.text;
    }

    // The run's failures go to standard error, where the parent shows them.
    [[noreturn]] static void ExitWithVerdict() {
        testing::TestResult const* result = testing::UnitTest::GetInstance()->current_test_info()->result();
        for (int i = 0; i < result->total_part_count(); ++i) {
            testing::TestPartResult const& part = result->GetTestPartResult(i);
            if (part.failed())
                std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "", part.line_number(),
                             part.message());
        }
        std::fflush(stderr);
        std::exit(HasFailure() ? 1 : 0);
    }

    TestMGApp m_app;
    char m_pending[8] = {};
    Completions m_leftOpen;
};

TEST_F(BaseLayerDeathTest, StartsRunsAndStopsWithNothingLeftBehind) {
    EXPECT_EXIT(
        {
            Run();
            ExitWithVerdict();
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace ZB_FILE_LOCAL
