// Sessions of one kind used from eight threads at once while the library's
// close entry point calls back into the session layer from a thread of its
// own: nothing may wait on the registry's lock across a library call.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "objmgr/support/SessionTestSupport.h"

namespace ZB_FILE_LOCAL {

// The refnum registered last by whichever worker came last. The close callback asks about it, so
// the question may concern a refnum another thread is closing or disposing of at that moment.
std::atomic<uint32_t> s_watched{0};
std::atomic<int32_t> s_callbacks{0};

void AskWhileClosing(uint32_t) {
    // The answer is dropped because the watched refnum may go at any time; what matters is that
    // the call returns while a close is under way.
    GMSesnIsOpen(s_watched.load());
    s_callbacks.fetch_add(1);
}

TEST_F(SessionTest, EightThreadsWhileCloseCallsBack) {
    s_callbacks = 0;
    GenClassNames names;
    names.libraryPath = kDrvPath;
    names.open = "SesDrvOpen";
    names.close = "SesDrvClose";
    names.copy = "SesDrvCopy";
    names.cleanupMode = -1;
    ASSERT_EQ(mgNoErr, GMRegisterGenClass(Id("Shared"), names));
    Drv<void (*)(void (*)(uint32_t))>("SesDrvSetOnClose")(AskWhileClosing);
    TDR const type = Type("Shared");
    LStrHandle const kind = L("DrvKind");
    LStrHandle const cls = L("Shared");
    LStrHandle const lib = L(kDrvPath);
    LStrHandle const open = L("SesDrvOpen");
    LStrHandle const close = L("SesDrvClose");

    constexpr int kThreads = 8;
    constexpr int kRounds = 150;
    std::atomic<int> done{0};
    // Workers count failures instead of asserting: an ASSERT would leave the lambda before done
    // rises, and the wait below would take that for a deadlock.
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                uint32_t a = 0, b = 0;
                // Non-zero and different for each thread and round, from 1 to 7 * 10000 + 149 + 1
                // = 70150, so a word from another worker's record is noticed.
                uint32_t const word = static_cast<uint32_t>(t * 10000 + i + 1);
                if (UDRegisterSesnKind(nullptr, word, kind, cls, 21, &a, -1, lib, 1, open, close) != mgNoErr)
                    failures.fetch_add(1);
                s_watched = a;
                uint32_t session = 0;
                int32_t found = 0;
                if (GMCookieToSesn(a, &session, &found) != mgNoErr || !found || session != word)
                    failures.fetch_add(1);
                if (GMCopySesnByVal(type, &a, &b) != mgNoErr || SessionOf(b) != word + 500000)
                    failures.fetch_add(1);
                GMCloseSesn(b);
                if (i % 2)
                    GMCloseSesn(a);
                else
                    GMDisposeSesn(a);
            }
            done.fetch_add(1);
        });
    }
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (done.load() < kThreads && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Joining a stuck worker would block for good, so the process is ended instead.
    if (done.load() < kThreads) {
        std::fprintf(stderr, "session threads deadlocked\n");
        std::abort();
    }
    for (std::thread& w : workers)
        w.join();
    Drv<void (*)(void (*)(uint32_t))>("SesDrvSetOnClose")(nullptr);
    EXPECT_EQ(0, failures.load());
    // Each round closes its copy and odd rounds close the original too: 8 * 150 + 8 * 75 = 1800.
    // Disposed originals add none.
    EXPECT_EQ(kThreads * kRounds * 3 / 2, Count(kDrvCloses));
    EXPECT_EQ(Count(kDrvCloses), s_callbacks.load());
}

}  // namespace ZB_FILE_LOCAL
