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
#include "exec/dataspace/DataSpace.h"
#include "platform/HostRootSandbox.h"

namespace {

constexpr char kLibrary[] = "/c/vis/demo.zbl";

// The names the client opens; the library's path is added as the last string.
char const* gNames[2] = {};
// The input of calls of sub.vi (the client's second VI), when there are any.
int32_t gInputs[2] = {};
int32_t gCalls = 0;

// Reports of a call that never returned: its callee left without a caller,
// or its proxy caller outlived the shutdown.
std::atomic<int32_t> gStuckReports{0};

void NoteReport(char const*, int, char const*, _DebugOutputLevel, char const* text) {
    std::string const t = text ? text : "";
    if (t.find("why no caller in VIExit") != std::string::npos || t.find("WON'T DIE") != std::string::npos)
        ++gStuckReports;
    std::fprintf(stderr, "report: %s\n", t.c_str());
}

// sub.vi's datum behind the proxy caller of a reserved clone.
int32_t* SubDatum(EPDSRecord const& record, char const* name) {
    auto const* const proxy = static_cast<DSHeader const*>(record.dataSpace);
    auto const* const callee = proxy ? static_cast<DataSpace const*>(proxy->linkedDataSpace) : nullptr;
    std::unique_ptr<DSTM> map;
    FixLayout layout;
    if (!callee || !callee->Header() || FixTypeMap(SubVI(), &map, &layout) || layout.Offset(name) < 0)
        return nullptr;
    return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(callee->Header()) + layout.Offset(name));
}

// Calls of sub.vi through its entry point on this (host) thread.
void CallSub(CZBClient* client) {
    for (int32_t i = 0; i < gCalls; ++i) {
        EPDSRecord record{};
        int32_t slot = -1;
        MgErr err = ReserveEPDS(1, client, &record, &slot);
        int32_t* const input = err ? nullptr : SubDatum(record, "input");
        int32_t* const output = err ? nullptr : SubDatum(record, "output");
        if (!err && !(input && output))
            err = bogusError;
        if (!err) {
            *input = gInputs[i];
            *output = 0;
            err = CallVIFromDll(1, client, &record);
        }
        int32_t const result = output ? *output : 0;
        MgErr const released = err && !record.dataSpace ? 0 : ReleaseEPDS(1, client, &record, slot);
        std::fprintf(stderr, "call %d: error %d, output %d, release %d.\n", static_cast<int>(gInputs[i]),
                     static_cast<int>(err), static_cast<int>(result), static_cast<int>(released));
    }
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
    if (client && !err)
        CallSub(client);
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
[[noreturn]] void RunWithClient(char const* first, char const* second, std::vector<int32_t> const& inputs = {}) {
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

// The clone's code runs on the host thread and returns through the proxy
// caller, which then dies with the engine.
TEST_F(SharedLibraryClientTest, ASubVICalledThroughItsEntryPointReturnsItsOutputToTheHostThread) {
#ifndef ZB_CODE_BLOBS_BUILT
    GTEST_SKIP() << "no compiled code on this build";
#endif
    EXPECT_EXIT(RunWithClient("main.vi", "sub.vi", {21, -8}), testing::ExitedWithCode(0),
                "call 21: error 0, output 42, release 0\\.\n"
                "call -8: error 0, output -16, release 0\\.\n"
                "past the VIs: 1018(.|\n)*stuck calls reported: 0\\.");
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

}  // namespace
