// A shared-library client against a running engine, in a child process
// (the engine's globals exist once per process): the library is a VI-library
// archive, its VIs are opened by path inside it on the user-interface thread
// while a host thread waits, and the first failure keeps its name.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/services/EngineServices.h"
#include "editor/base/AppInfo.h"
#include "editor/clients/ZBClients.h"
#include "editor/events/ModuleEntry.h"
#include "platform/HostRootSandbox.h"

namespace {

constexpr char kLibrary[] = "/c/vis/demo.zbl";

// The names the client opens; the library's path is added as the last string.
char const* gNames[2] = {};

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
[[noreturn]] void RunWithClient(char const* first, char const* second) {
    int32_t result = -1;
    {
        HostRootSandbox box;
        gNames[0] = first;
        gNames[1] = second;
        std::filesystem::path const fixtures = ZB_FIXTURE_DIR;
        for (char const* dir : {"/c/ql-rt/system", "/c/vis", "/c/tmp"})
            std::filesystem::create_directories(box.Host(dir));
        std::filesystem::copy_file(fixtures / "rtapp.rsc", box.Host("/c/ql-rt/system/rtapp.rsc"));
        std::filesystem::copy_file(fixtures / "demo.zbl", box.Host(kLibrary));
        InstallEngineServices();
        EmbeddedAppRunOptions options;
        options.started = [] { std::thread(DriveClient).detach(); };
        result = EmbeddedAppRunWith(kEngineAppFile, options);
    }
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
