// zbrt run as a child process over a fresh sandbox root per scenario: its
// exit status, its console and the files it leaves in the root. A child
// that outlives its time limit is killed and the scenario fails.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/ZbrtExitChecks.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kTimeLimit = std::chrono::seconds(30);
constexpr auto kStopLimit = std::chrono::seconds(10);  // from the signal to the exit
constexpr char kBanner[] = "\nWelcome to Zembrol Real-Time";

// A file the run leaves in the root: these texts in this order, and (with
// lineStart) a line that starts so and names lineNames.
struct FileCheck {
    char const* path;
    std::vector<char const*> inOrder;
    char const* lineStart = nullptr;
    char const* lineNames = nullptr;
};

struct Scenario {
    char const* name;
    char const* appRes;  // fixture laid as "rtapp.rsc"
    char const* ini;     // lines of section "zbrt" beside the common ones
    char const* signalAfter;  // text on stderr after which the child gets the signal
    int signal;
    bool banner;  // the start-up banner on stdout, between line feeds
    int exitStatus;
    std::vector<char const*> console;   // in this order, on stdout or stderr
    std::vector<char const*> absent;    // nowhere on the console
    std::vector<char const*> debugLog;  // in this order, in the current log
    bool needsCode = false;       // runs a test VI's compiled code
    char const* appFile = nullptr;  // the application file argument
    bool tmpFolder = true;        // "/c/tmp" laid out
    bool testVIs = true;          // the test VIs laid out in "/c/vis"
    int runs = 1;                 // runs in the same root; the last one is checked
    std::vector<FileCheck> files = {};
    std::vector<char const*> filesThere = {};  // engine paths the runs leave
};

void PrintTo(Scenario const& s, std::ostream* os) {
    *os << s.name;
}

std::string ReadFile(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Fails with the text unless the pieces appear in it in order.
void ExpectInOrder(std::string const& text, std::vector<char const*> const& pieces, char const* where) {
    size_t at = 0;
    for (char const* piece : pieces) {
        size_t const found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << where << " lacks \"" << piece << "\" (in order):\n" << text;
        at = found + std::string(piece).size();
    }
}

// The engine's own files in a folder: its logs, traces and reports.
std::set<std::string> EngineFiles(fs::path const& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (auto const& entry : fs::directory_iterator(dir, ec)) {
        std::string const name = entry.path().filename().string();
        for (char const* stem : {"zbrt_", "LoadTrace", "ZBStatus", "zbThreadLeaks", "zbMutexLeaks", "zbEventLeaks"})
            if (name.rfind(stem, 0) == 0)
                names.insert(name);
    }
    return names;
}

class Sandbox {
public:
    Sandbox() {
        std::string pattern = (fs::temp_directory_path() / "zbe2e-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_root = pattern;
    }
    ~Sandbox() {
        std::error_code ec;
        if (!m_root.empty())
            fs::remove_all(m_root, ec);
    }
    Sandbox(Sandbox const&) = delete;
    Sandbox& operator=(Sandbox const&) = delete;

    fs::path const& Root() const { return m_root; }
    fs::path Engine(char const* path) const { return m_root / (path + 1); }

private:
    fs::path m_root;
};

struct ChildRun {
    int status = -1;  // exit status; -1 when killed or signalled
    bool timedOut = false;
    std::string out, err;
    std::string Console() const { return "--- stdout\n" + out + "--- stderr\n" + err; }
};

// Lays out the root: the folders, "rtapp.rsc", the test VIs, the built
// application and the configuration.
void LayOut(Sandbox const& box, Scenario const& s) {
    fs::path const fixtures = ZB_FIXTURE_DIR;
    for (char const* dir : {"/c/ql-rt/system", "/c/vis", "/home", "/tmpdir"})
        fs::create_directories(box.Engine(dir));
    if (s.tmpFolder)
        fs::create_directories(box.Engine("/c/tmp"));
    if (s.testVIs) {
        for (char const* vi : {"sum.vi", "quit.vi", "main.vi", "sub.vi", "main-slow.vi", "sub-slow.vi"})
            fs::copy_file(fixtures / vi, box.Engine("/c/vis") / vi);
        fs::copy_file(fixtures / "bad/powe.vi", box.Engine("/c/vis/powe.vi"));
    }
    fs::copy_file(fixtures / "app.bin", box.Engine("/c/ql-rt/app.bin"));
    fs::copy_file(fixtures / s.appRes, box.Engine("/c/ql-rt/system/rtapp.rsc"));
    std::ofstream(box.Engine("/c/ql-rt.ini")) << "[zbrt]\ndebugging=True\nDPrintfLogging=True\n" << s.ini;
}

bool Exited(pid_t pid, int* status) {
    int raw = 0;
    if (waitpid(pid, &raw, WNOHANG) != pid)
        return false;
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return true;
}

// Runs zbrt over the root; with signalAfter it sends the signal once that
// text is on stderr and expects the exit within kStopLimit.
ChildRun RunZbrt(Sandbox const& box, char const* appFile, char const* signalAfter, int signal) {
    fs::path const out = box.Root() / "stdout.txt";
    fs::path const err = box.Root() / "stderr.txt";
    std::string const root = box.Root().string();
    std::string const home = box.Engine("/home").string();
    std::string const tmp = box.Engine("/tmpdir").string();
    std::string const asan = zbrt_exit::ChildAsanOptions();
    pid_t const pid = fork();
    if (pid == 0) {
        if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr))
            _exit(126);
        setenv("HOME", home.c_str(), 1);
        setenv("TMPDIR", tmp.c_str(), 1);
        setenv("ASAN_OPTIONS", asan.c_str(), 1);
        unsetenv("ZB_HOST_ROOT");
        // The emulator of a cross build, if any, then the program.
        char const* argv[] = {ZB_ZBRT_LAUNCHER ZB_ZBRT_PATH, "--host-root", root.c_str(), appFile, nullptr};
        execvp(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    ChildRun run;
    if (pid < 0)
        return run;
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + kTimeLimit;
    bool signalled = false;
    bool done = false;
    while (!(done = Exited(pid, &run.status)) && Clock::now() < deadline) {
        if (signalAfter && !signalled && ReadFile(err).find(signalAfter) != std::string::npos) {
            kill(pid, signal);
            signalled = true;
            deadline = std::min(deadline, Clock::now() + kStopLimit);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!done) {
        run.timedOut = true;
        kill(pid, SIGKILL);
        int raw = 0;
        waitpid(pid, &raw, 0);
        run.status = -1;
    }
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    return run;
}

// The current debug log in "/c/tmp".
std::string DebugLog(Sandbox const& box) {
    std::error_code ec;
    for (auto const& entry : fs::directory_iterator(box.Engine("/c/tmp"), ec)) {
        std::string const name = entry.path().filename().string();
        if (name.size() > 8 && name.compare(name.size() - 8, 8, "_cur.txt") == 0)
            return ReadFile(entry.path());
    }
    return {};
}

// A line of the text that starts with the prefix and holds the name.
bool HasLineNaming(std::string const& text, char const* prefix, char const* name) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0 && line.find(name) != std::string::npos)
            return true;
    return false;
}

class EndToEndTest : public testing::TestWithParam<Scenario> {};

TEST_P(EndToEndTest, RunsTheScenarioInItsOwnRoot) {
    Scenario const& s = GetParam();
#ifndef ZB_CODE_BLOBS_BUILT
    if (s.needsCode)
        GTEST_SKIP() << "the test VIs' compiled code is x86-64 code, built for such hosts only";
#endif
    Sandbox box;
    ASSERT_FALSE(box.Root().empty());
    LayOut(box, s);
    fs::path const realTmp = fs::temp_directory_path();
    std::set<std::string> const before = EngineFiles(realTmp);

    ChildRun run;
    for (int i = 0; i < s.runs; ++i) {
        run = RunZbrt(box, s.appFile, s.signalAfter, s.signal);
        ASSERT_FALSE(run.timedOut) << "zbrt did not exit in time (run " << i + 1 << "); its last output:\n"
                                   << run.Console();
    }
    EXPECT_EQ(run.status, s.exitStatus) << run.Console();
    if (s.banner) {
        size_t const at = run.out.find(kBanner);
        ASSERT_NE(at, std::string::npos) << run.Console();
        EXPECT_NE(run.out.find('\n', at + 1), std::string::npos) << run.Console();
    }
    std::string const console = run.out + run.err;
    ExpectInOrder(console, s.console, "the console");
    for (char const* text : s.absent)
        EXPECT_EQ(console.find(text), std::string::npos) << "the console holds \"" << text << "\":\n" << console;
    // A sanitizer report or a handle left fails the scenario whatever the exit status.
    zbrt_exit::ExpectCleanExit(console);
    ExpectInOrder(DebugLog(box), s.debugLog, "the debug log");
    for (FileCheck const& file : s.files) {
        std::string const text = ReadFile(box.Engine(file.path));
        ExpectInOrder(text, file.inOrder, file.path);
        if (file.lineStart) {
            EXPECT_TRUE(HasLineNaming(text, file.lineStart, file.lineNames))
                << file.path << " lacks a line starting \"" << file.lineStart << "\" naming " << file.lineNames
                << ":\n" << text;
        }
    }
    for (char const* path : s.filesThere)
        EXPECT_TRUE(fs::exists(box.Engine(path))) << path << " is missing";
    for (char const* leaks : {"zbThreadLeaks.txt", "zbMutexLeaks.txt", "zbEventLeaks.txt"})
        EXPECT_EQ(ReadFile(box.Engine("/c/tmp") / leaks), "") << leaks;
    EXPECT_EQ(EngineFiles(realTmp), before) << "the engine wrote into the real temporary folder";
}

constexpr char kSumVI[] = "AutoLaunchVIs=\"/c/vis/sum.vi\"\n";
constexpr char kShutdownRan[] = "Queue And Notifier Uninit";

constexpr bool kCode = true;  // needsCode

std::vector<Scenario> Scenarios() {
    return {
        {"BootComputeQuit", "rtapp.rsc", kSumVI, nullptr, 0, true, 0,
         {"zbfix sum=5050"},
         {"can't load"},
         {"FINISH EXEC: Start", "FINISH EXEC: Completed"}, kCode},
        {"LoadTraceAndStatus", "rtapp.rsc", "AutoLaunchVIs=\"/c/vis/sum.vi\"\ndumpLoadLog=True\nnumStatusItemsToLog=10\n",
         nullptr, 0, true, 0,
         {"zbfix sum=5050"},
         {"can't load"},
         {}, kCode, nullptr, true, true, 2,
         {{"/c/tmp/LoadTrace.txt", {"StartLoad", "sum.vi", "LoadSubVIs", "Done LoadSubVIs", "Done Load"}},
          {"/c/tmp/ZBStatus.txt", {}, "Loading: ", "sum.vi"}},
         {"/c/tmp/ZBStatus.txt.bk"}},
        {"SubVI", "rtapp.rsc", "AutoLaunchVIs=\"/c/vis/main.vi\"\n", nullptr, 0, true, 0,
         {"zbfix main: sub returned 42"},
         {"can't load"},
         {"FINISH EXEC: Completed"}, kCode},
        {"SubVIOnAnotherSystem", "rtapp.rsc", "AutoLaunchVIs=\"/c/vis/main-slow.vi\"\n", nullptr, 0, true, 0,
         {"zbfix main: sub returned 42"},
         {"can't load"},
         {"FINISH EXEC: Completed"}, kCode},
        {"BuiltApplication", "rtapp.rsc", "startupApp.enabled=True\nstartupApp.path=\"/c/ql-rt/app.bin\"\n", nullptr, 0,
         true, 0,
         {"zbfix main: sub returned 42"},
         {"can't load"},
         {"FINISH EXEC: Completed"}, kCode, "/c/ql-rt/app.bin", true, false},
        {"QuitBySignal", "rtapp.rsc", "", "zbrt: running", SIGTERM, true, 0,
         {"zbrt: running", "zbrt: signal 15, shutting down"},
         {"can't load", "zbfix"},
         {"FINISH EXEC: Start", "FINISH EXEC: Completed"}},
        {"VersionMismatch", "rtapp-8208001.rsc", "", nullptr, 0, false, 1,
         {"Error Message =Executable version (", ") doesn't match resource file (", ").\nCheck your configuration.",
          kShutdownRan},
         {"zbfix", "zbrt: running"},
         {}},
        {"MissingLanguage", "rtapp-nolang.rsc", "", nullptr, 0, false, 1,
         {kShutdownRan},
         {"zbfix", "zbrt: running"},
         {"no lang vers"}},
        {"MissingTemporaryFolder", "rtapp.rsc", kSumVI, nullptr, 0, false, 1,
         {kShutdownRan},
         {"zbfix", "zbrt: running"},
         {}, false, nullptr, false},
        {"ForeignProcessorCode", "rtapp.rsc", "AutoLaunchVIs=\"/c/vis/quit.vi;/c/vis/powe.vi\"\n", nullptr, 0, true, 0,
         {"can't load VI \"/c/vis/powe.vi\", error 1124", "zbfix quit"},
         {},
         {"FINISH EXEC: Completed"}, kCode},
    };
}

INSTANTIATE_TEST_SUITE_P(Zbrt, EndToEndTest, testing::ValuesIn(Scenarios()),
                         [](testing::TestParamInfo<Scenario> const& info) { return std::string(info.param.name); });

}  // namespace
