// A shared-library client against a running engine, in a child process
// (the engine's globals exist once per process): the library is a VI-library
// archive, its VIs are opened by path inside it on the user-interface thread
// while a host thread waits, and the first failure keeps its name; a VI
// of the library runs through its entry point on the host thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/TestVIs.h"
#include "app/services/EngineServices.h"
#include "editor/base/AppInfo.h"
#include "editor/clients/ZBClients.h"
#include "editor/events/ModuleEntry.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "platform/HostRootSandbox.h"

namespace ZB_FILE_LOCAL {

constexpr char kLibrary[] = "/c/vis/demo.zbl";

// The names the client opens; the library's path is added as the last string.
char const* gNames[2] = {};
// The input of calls of sub.vi (the client's second VI), when there are any.
int32_t gInputs[2] = {};
int32_t gCalls = 0;
// Host threads calling sub.vi at once, and the calls each makes.
int32_t gThreads = 0;
int32_t gCallsPerThread = 0;
// Whether main.vi (the client's first VI) is called once.
bool gCallMain = false;

// Reports of a call that never returned: its callee left without a caller,
// or its proxy caller outlived the shutdown.
std::atomic<int32_t> gStuckReports{0};

void NoteReport(char const*, int, char const*, _DebugOutputLevel, char const* text) {
    std::string const t = text ? text : "";
    if (t.find("why no caller in VIExit") != std::string::npos || t.find("WON'T DIE") != std::string::npos)
        ++gStuckReports;
    std::fprintf(stderr, "report: %s\n", t.c_str());
}

// The value of terminal t in the parameter table of a reserved clone.
int32_t* TerminalValue(EPDSRecord const& record, int32_t t) {
    auto* const proxy = static_cast<DSHeader*>(record.dataSpace);
    ParamTableTerminal const* const terminal = proxy ? ParamTerminal(proxy, t) : nullptr;
    return terminal ? static_cast<int32_t*>(terminal->value) : nullptr;
}

struct CallResult {
    MgErr err;
    int32_t output;
    MgErr released;
};

// One call of sub.vi through its entry point on this (host) thread: the
// input and the output pass through the clone's parameter table.
CallResult CallSubOnce(CZBClient* client, int32_t input) {
    EPDSRecord record{};
    int32_t slot = -1;
    MgErr err = ReserveEPDS(1, client, &record, &slot);
    int32_t* const in = err ? nullptr : TerminalValue(record, 0);
    int32_t* const out = err ? nullptr : TerminalValue(record, 1);
    if (!err && !(in && out))
        err = bogusError;
    if (!err) {
        *in = input;
        *out = 0;
        err = CallVIFromDll(1, client, &record);
    }
    int32_t const output = out ? *out : 0;
    MgErr const released = err && !record.dataSpace ? 0 : ReleaseEPDS(1, client, &record, slot);
    return {err, output, released};
}

void CallSub(CZBClient* client) {
    for (int32_t i = 0; i < gCalls; ++i) {
        CallResult const r = CallSubOnce(client, gInputs[i]);
        std::fprintf(stderr, "call %d: error %d, output %d, release %d.\n", static_cast<int>(gInputs[i]),
                     static_cast<int>(r.err), static_cast<int>(r.output), static_cast<int>(r.released));
    }
}

// Host threads calling sub.vi at once, each with inputs of its own; a call
// counts as wrong unless it succeeds with exactly twice its input.
void CallSubFromThreads(CZBClient* client) {
    std::atomic<int32_t> wrong{0};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < gThreads; ++t)
        threads.emplace_back([client, t, &wrong] {
            for (int32_t i = 0; i < gCallsPerThread; ++i) {
                int32_t const input = 1000 * (t + 1) + i;
                CallResult const r = CallSubOnce(client, input);
                if (r.err || r.released || r.output != 2 * input)
                    ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    std::fprintf(stderr, "%d threads: %d calls, %d wrong.\n", static_cast<int>(gThreads),
                 static_cast<int>(gThreads * gCallsPerThread), static_cast<int>(wrong.load()));
}

// main.vi's result in its data space, behind the proxy caller of a clone.
int32_t const* MainResult(EPDSRecord const& record) {
    auto const* const proxy = static_cast<DSHeader const*>(record.dataSpace);
    auto const* const callee = proxy ? static_cast<DataSpace const*>(proxy->linkedDataSpace) : nullptr;
    std::unique_ptr<DSTM> map;
    FixLayout layout;
    if (!callee || !callee->Header() || FixTypeMap(MainVI(), &map, &layout) || layout.Offset("result") < 0)
        return nullptr;
    return reinterpret_cast<int32_t const*>(reinterpret_cast<char const*>(callee->Header()) + layout.Offset("result"));
}

// One call of main.vi through its entry point: it calls sub.vi, prints what
// that returned and asks the engine to shut down.
void CallMain(CZBClient* client) {
    EPDSRecord record{};
    int32_t slot = -1;
    MgErr err = ReserveEPDS(0, client, &record, &slot);
    if (!err)
        err = CallVIFromDll(0, client, &record);
    int32_t const* const result = err ? nullptr : MainResult(record);
    MgErr const released = err && !record.dataSpace ? 0 : ReleaseEPDS(0, client, &record, slot);
    std::fprintf(stderr, "main: error %d, result %d, release %d.\n", static_cast<int>(err),
                 static_cast<int>(result ? *result : 0), static_cast<int>(released));
}

// On a host thread: the client made, waited for, reported and let go.
void DriveClient() {
    char const* const strings[] = {gNames[0], gNames[1], kLibrary};
    DLLClientRecord const user{3, strings, 1};
    CZBClient* client = nullptr;
    MgErr err = InitZBClient(&client, kDLLClientKind, reinterpret_cast<intptr_t>(&user));
    char text[64] = "unset";
    if (!err)
        err = WaitZBDLLReady(client, text, sizeof text);
    int32_t opened = 0;
    if (auto const* const dll = client ? static_cast<CDLLClient*>(client) : nullptr)
        for (int32_t i = 0; i < dll->m_viCount; ++i)
            opened += dll->m_entryPoints && dll->m_entryPoints[i] ? 1 : 0;
    std::fprintf(stderr, "client: error %d, failure \"%s\", %d opened.\n", static_cast<int>(err), err ? text : "",
                 static_cast<int>(opened));
    if (client && !err) {
        CallSub(client);
        if (gThreads > 0)
            CallSubFromThreads(client);
        if (gCallMain)
            CallMain(client);
    }
    if (client) {
        EPDSRecord record{};
        int32_t slot = 0;
        MgErr const past = ReserveEPDS(2, client, &record, &slot);
        std::fprintf(stderr, "past the VIs: %d, slot %d, record %s.\n", static_cast<int>(past),
                     static_cast<int>(slot), record.params || record.frontPanel || record.dataSpace ? "set" : "zeroed");
        UninitZBClient(client);
    }
    ZBShutDown(nullptr);
}

// In the child: lays the root, runs the engine with the client driven from a
// host thread once it has started, and ends with the engine's result.
[[noreturn]] void RunWithClient(char const* first, char const* second, std::vector<int32_t> const& inputs = {},
                                int32_t threads = 0, int32_t callsPerThread = 0, bool callMain = false) {
    // A call that never returns ends the child instead of hanging the test.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::minutes(2));
        std::fprintf(stderr, "the client did not finish.\n");
        std::_Exit(3);
    }).detach();
    int32_t result = -1;
    {
        HostRootSandbox box;
        gNames[0] = first;
        gNames[1] = second;
        gCalls = static_cast<int32_t>(std::min(inputs.size(), std::size(gInputs)));
        std::copy_n(inputs.begin(), gCalls, gInputs);
        gThreads = threads;
        gCallsPerThread = callsPerThread;
        gCallMain = callMain;
        std::filesystem::path const fixtures = ZB_FIXTURE_DIR;
        for (char const* dir : {"/c/ql-rt/system", "/c/vis", "/c/tmp"})
            std::filesystem::create_directories(box.Host(dir));
        std::filesystem::copy_file(fixtures / "rtapp.rsc", box.Host("/c/ql-rt/system/rtapp.rsc"));
        std::filesystem::copy_file(fixtures / "demo.zbl", box.Host(kLibrary));
        InstallEngineServices();
        EmbeddedAppRunOptions options;
        options.started = [] { std::thread(DriveClient).detach(); };
        options.reportHandler = NoteReport;
        result = EmbeddedAppRunWith(kEngineAppFile, options);
    }
    std::fprintf(stderr, "stuck calls reported: %d.\n", static_cast<int>(gStuckReports.load()));
    std::exit(result);
}

class SharedLibraryClientTest : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, std::getenv("ZB_EMULATED") ? "fast" : "threadsafe"); }
};

TEST_F(SharedLibraryClientTest, BothVIsOfTheLibraryOpenAsEntryPoints) {
    EXPECT_EXIT(RunWithClient("main.vi", "sub.vi"), testing::ExitedWithCode(0),
                "client: error 0, failure \"\", 2 opened\\.\n"
                "past the VIs: 1018, slot -1, record zeroed\\.");
}

// The clone's proxy caller runs on the host thread and calls sub.vi, which
// runs on its own execution system and returns through the proxy caller;
// the proxy caller then dies with the engine.
TEST_F(SharedLibraryClientTest, ASubVICalledThroughItsEntryPointReturnsItsOutputToTheHostThread) {
#ifndef ZB_CODE_BLOBS_BUILT
    GTEST_SKIP() << "no compiled code on this build";
#endif
    EXPECT_EXIT(RunWithClient("main.vi", "sub.vi", {21, -8}), testing::ExitedWithCode(0),
                "call 21: error 0, output 42, release 0\\.\n"
                "call -8: error 0, output -16, release 0\\.\n"
                "past the VIs: 1018(.|\n)*stuck calls reported: 0\\.");
}

// sub.vi is not reentrant: the clones of its entry point share its one data
// space, so concurrent calls take their turns at it.
TEST_F(SharedLibraryClientTest, ConcurrentCallsOfANonReentrantVIEachGetTheirOwnOutput) {
#ifndef ZB_CODE_BLOBS_BUILT
    GTEST_SKIP() << "no compiled code on this build";
#endif
    EXPECT_EXIT(RunWithClient("main.vi", "sub.vi", {}, 4, 50), testing::ExitedWithCode(0),
                "4 threads: 200 calls, 0 wrong\\.(.|\n)*stuck calls reported: 0\\.");
}

// main.vi's code goes on after its subVI call in its own data space, not
// in the proxy caller's that started it.
TEST_F(SharedLibraryClientTest, ACallerVICalledThroughItsEntryPointGoesOnInItsOwnDataSpace) {
#ifndef ZB_CODE_BLOBS_BUILT
    GTEST_SKIP() << "no compiled code on this build";
#endif
    EXPECT_EXIT(RunWithClient("main.vi", "sub.vi", {}, 0, 0, true), testing::ExitedWithCode(0),
                "main: error 0, result 42, release 0\\.(.|\n)*stuck calls reported: 0\\.");
}

TEST_F(SharedLibraryClientTest, TheFirstVIThatFailsNamesTheFailureAndLaterOnesAreNotOpened) {
    struct Case {
        char const* first;
        char const* second;
        char const* expected;
    };
    for (Case const c : {Case{"main.vi", "missing.vi", "failure \"missing\\.vi\", 1 opened"},
                         Case{"gone.vi", "sub.vi", "failure \"gone\\.vi\", 0 opened"},
                         Case{"gone.vi", "lost.vi", "failure \"gone\\.vi\", 0 opened"}}) {
        SCOPED_TRACE(c.expected);
        EXPECT_EXIT(RunWithClient(c.first, c.second), testing::ExitedWithCode(0),
                    std::string("client: error [1-9][0-9]*, ") + c.expected);
    }
}

TEST_F(SharedLibraryClientTest, ANullSecondNameFailsWithError1AndAnEmptyText) {
    EXPECT_EXIT(RunWithClient("main.vi", nullptr), testing::ExitedWithCode(0),
                "client: error 1, failure \"\", 1 opened\\.");
}

}  // namespace ZB_FILE_LOCAL
