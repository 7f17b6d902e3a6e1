// zbrt run as a child process over a fresh sandbox root per scenario: its
// exit status, its console and the files it leaves in the root. A child
// that outlives its time limit is killed and the scenario fails.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/ZbrtChild.h"
#include "app/ZbrtExitChecks.h"
#include "editor/base/AppInfo.h"

namespace fs = std::filesystem;

namespace ZB_FILE_LOCAL {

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

class Sandbox;

struct Scenario {
    char const* name = nullptr;
    char const* appRes = nullptr;  // fixture laid as "rtapp.rsc"; none when null
    char const* ini = "";          // lines of section "zbrt" beside the common ones
    char const* signalAfter = nullptr;  // text on stderr after which the child gets the signal
    int signal = 0;
    bool banner = false;  // the start-up banner on stdout, between line feeds
    int exitStatus = 0;
    std::vector<char const*> console = {};   // in this order, on stdout or stderr
    std::vector<char const*> absent = {};    // nowhere on the console
    std::vector<char const*> debugLog = {};  // in this order, in the current log
    bool needsCode = false;       // runs a test VI's compiled code
    char const* appFile = nullptr;  // the application file argument
    bool tmpFolder = true;        // "/c/tmp" laid out
    bool testVIs = true;          // the test VIs laid out in "/c/vis"
    int runs = 1;                 // runs in the same root; the last one is checked
    std::vector<FileCheck> files = {};
    std::vector<char const*> filesThere = {};  // engine paths the runs leave
    std::vector<char const*> args = {};        // more options of zbrt
    // The last line on stderr; "{root}" stands for the host root, "{port}"
    // for the busy port, "{version}" for the engine's version.
    char const* lastErrLine = nullptr;
    char const* busyPortKey = nullptr;  // a key of the configuration given a port the test holds
    void (*alter)(Sandbox const& box) = nullptr;  // changes the laid-out root
    bool readOnlyRoot = false;  // a root zbrt may not write (run as nobody when the test is root)
    bool quietLog = false;      // no report of level 2 or worse in the debug log
    // Files laid into the root: the host file and the engine path it takes.
    std::vector<std::pair<char const*, char const*>> placed = {};
    // A second engine serving sumcall.vi on ports of the system's choice,
    // named to the VIs by "/c/vis/remote.cfg" ("host port").
    bool remoteEngine = false;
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
        for (char const* stem : {"zbrt_", "LoadTrace", "ZBStatus", "zbThreadLeaks", "zbMutexLeaks", "zbEventLeaks",
                                 "zbvariantleaks"})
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
        if (m_root.empty())
            return;
        fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, ec);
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
// application and the configuration, whose own lines come first (a key's
// first line counts) and whose busy port, if any, is that one.
void LayOut(Sandbox const& box, Scenario const& s, uint16_t busyPort) {
    fs::path const fixtures = ZB_FIXTURE_DIR;
    for (char const* dir : {"/c/ql-rt/system", "/c/vis", "/home", "/tmpdir"})
        fs::create_directories(box.Engine(dir));
    if (s.tmpFolder)
        fs::create_directories(box.Engine("/c/tmp"));
    if (s.testVIs) {
        for (char const* vi : {"sum.vi", "quit.vi", "main.vi", "sub.vi", "main-slow.vi", "sub-slow.vi", "strings.vi",
                                "fifo.vi", "events.vi", "datalog.vi",
                                "errors.vi", "callbyref.vi", "remote.vi"})
            fs::copy_file(fixtures / vi, box.Engine("/c/vis") / vi);
        fs::copy_file(fixtures / "bad/powe.vi", box.Engine("/c/vis/powe.vi"));
    }
    fs::copy_file(fixtures / "app.bin", box.Engine("/c/ql-rt/app.bin"));
    if (s.appRes)
        fs::copy_file(fixtures / s.appRes, box.Engine("/c/ql-rt/system/rtapp.rsc"));
    for (auto const& [host, engine] : s.placed) {
        fs::create_directories(box.Engine(engine).parent_path());
        fs::copy_file(host, box.Engine(engine));
    }
    std::ofstream ini(box.Engine("/c/ql-rt.ini"));
    ini << "[zbrt]\n";
    if (s.busyPortKey)
        ini << s.busyPortKey << "=" << busyPort << "\n";
    // Port 0 for the host-target listener, which listens by default.
    ini << s.ini << "RT_FPProtocol.Port=0\n";
}

// A listening socket on a port of the system's choice, for zbrt to find busy.
class BusyPort {
public:
    BusyPort() {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        socklen_t size = sizeof addr;
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(m_fd, 1) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &size) != 0)
            return;
        m_port = ntohs(addr.sin_port);
    }
    ~BusyPort() {
        if (m_fd >= 0)
            close(m_fd);
    }
    BusyPort(BusyPort const&) = delete;
    BusyPort& operator=(BusyPort const&) = delete;
    uint16_t Port() const { return m_port; }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

// The root as nobody may write it: the child's console files made first.
void MakeReadOnly(Sandbox const& box) {
    for (char const* name : {"stdout.txt", "stderr.txt"})
        std::ofstream(box.Root() / name);
    fs::permissions(box.Root(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
}

// The text with each "{name}" replaced.
std::string Expand(std::string text, std::vector<std::pair<std::string, std::string>> const& names) {
    for (auto const& [name, value] : names)
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
            text.replace(at, name.size(), value);
    return text;
}

// The text's last line, without its line break.
std::string LastLine(std::string text) {
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    size_t const start = text.rfind('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

bool Exited(pid_t pid, int* status) {
    int raw = 0;
    if (waitpid(pid, &raw, WNOHANG) != pid)
        return false;
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return true;
}

// The port on the console line that starts with the prefix; 0 when none.
uint16_t PortAfter(std::string const& text, char const* prefix) {
    size_t const at = text.find(prefix);
    if (at == std::string::npos || text.find('\n', at) == std::string::npos)
        return 0;
    return static_cast<uint16_t>(std::atoi(text.c_str() + at + std::string_view(prefix).size()));
}

// A second zbrt over a root of its own with its VI server on a port the
// system chooses ("--port-base 0"), serving sumcall.vi until it is stopped.
class RemoteEngine {
public:
    RemoteEngine() {
        fs::path const fixtures = ZB_FIXTURE_DIR;
        for (char const* dir : {"/c/ql-rt/system", "/c/tmp", "/c/vis", "/home", "/tmpdir"})
            fs::create_directories(m_box.Engine(dir));
        fs::copy_file(fixtures / "rtapp.rsc", m_box.Engine("/c/ql-rt/system/rtapp.rsc"));
        fs::copy_file(fixtures / "sumcall.vi", m_box.Engine("/c/vis/sumcall.vi"));
        std::ofstream(m_box.Engine("/c/ql-rt.ini")) << "[zbrt]\nserver.tcp.enabled=True\n";
    }
    ~RemoteEngine() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    RemoteEngine(RemoteEngine const&) = delete;
    RemoteEngine& operator=(RemoteEngine const&) = delete;

    // Starts the child; true once its console names the VI server's port.
    bool Start() {
        m_pid = zbrt_child::Spawn(m_box.Root(), {"--port-base", "0"});
        if (m_pid < 0)
            return false;
        auto const deadline = std::chrono::steady_clock::now() + kTimeLimit;
        while (std::chrono::steady_clock::now() < deadline && !Exited(m_pid, &m_status)) {
            port = PortAfter(ReadFile(m_box.Root() / "stdout.txt"), "VI server on 127.0.0.1:");
            if (port)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // The exit status after SIGTERM; -1 when killed, signalled or late.
    int Stop() {
        if (m_pid <= 0)
            return -1;
        kill(m_pid, SIGTERM);
        auto const deadline = std::chrono::steady_clock::now() + kStopLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (Exited(m_pid, &m_status)) {
                m_pid = -1;
                return m_status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    std::string Console() const {
        return "--- second engine's stdout\n" + ReadFile(m_box.Root() / "stdout.txt") + "--- its stderr\n" +
               ReadFile(m_box.Root() / "stderr.txt");
    }

    uint16_t port = 0;

private:
    Sandbox m_box;
    pid_t m_pid = -1;
    int m_status = -1;
};

// Runs zbrt over the root; with signalAfter it sends the signal once that
// text is on stderr and expects the exit within kStopLimit.
ChildRun RunZbrt(Sandbox const& box, Scenario const& s) {
    char const* const signalAfter = s.signalAfter;
    fs::path const out = box.Root() / "stdout.txt";
    fs::path const err = box.Root() / "stderr.txt";
    std::vector<std::string> args(s.args.begin(), s.args.end());
    if (s.appFile)
        args.push_back(s.appFile);
    pid_t const pid = zbrt_child::Spawn(box.Root(), args, s.readOnlyRoot);
    ChildRun run;
    if (pid < 0)
        return run;
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + kTimeLimit;
    bool signalled = false;
    bool done = false;
    while (!(done = Exited(pid, &run.status)) && Clock::now() < deadline) {
        if (signalAfter && !signalled && ReadFile(err).find(signalAfter) != std::string::npos) {
            kill(pid, s.signal);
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

// The level names of the reports of level 2 or worse, as the debug log keys them.
constexpr char const* kReportLevels[] = {" : DWarnInternal: ", " : DWarn: ", " : DAbort: "};

class EndToEndTest : public testing::TestWithParam<Scenario> {};

TEST_P(EndToEndTest, RunsTheScenarioInItsOwnRoot) {
    Scenario const& s = GetParam();
#ifndef ZB_CODE_BLOBS_BUILT
    if (s.needsCode)
        GTEST_SKIP() << "the test VIs' compiled code is x86-64 code, built for such hosts only";
#endif
    Sandbox box;
    ASSERT_FALSE(box.Root().empty());
    BusyPort busy;
    ASSERT_TRUE(!s.busyPortKey || busy.Port());
    LayOut(box, s, busy.Port());
    if (s.alter)
        s.alter(box);
    std::unique_ptr<RemoteEngine> remote;
    if (s.remoteEngine) {
        remote = std::make_unique<RemoteEngine>();
        ASSERT_TRUE(remote->Start()) << "the second engine named no VI server port:\n" << remote->Console();
        std::ofstream(box.Engine("/c/vis/remote.cfg")) << "127.0.0.1 " << remote->port << "\n";
    }
    if (s.readOnlyRoot)
        MakeReadOnly(box);
    fs::path const realTmp = fs::temp_directory_path();
    std::set<std::string> const before = EngineFiles(realTmp);

    ChildRun run;
    for (int i = 0; i < s.runs; ++i) {
        run = RunZbrt(box, s);
        ASSERT_FALSE(run.timedOut) << "zbrt did not exit in time (run " << i + 1 << "); its last output:\n"
                                   << run.Console();
    }
    EXPECT_EQ(run.status, s.exitStatus) << run.Console();
    if (remote) {
        std::string const console = remote->Console();
        EXPECT_EQ(remote->Stop(), 0) << console;
        zbrt_exit::ExpectCleanExit(console, false);
    }
    if (s.banner) {
        size_t const at = run.out.find(kBanner);
        ASSERT_NE(at, std::string::npos) << run.Console();
        EXPECT_NE(run.out.find('\n', at + 1), std::string::npos) << run.Console();
    }
    std::string const console = run.out + run.err;
    ExpectInOrder(console, s.console, "the console");
    if (s.lastErrLine) {
        std::string const expected = Expand(s.lastErrLine, {{"{root}", box.Root().string()},
                                                            {"{port}", std::to_string(busy.Port())},
                                                            {"{version}", gZBVersionStr}});
        EXPECT_EQ(LastLine(run.err), expected) << run.Console();
    }
    for (char const* text : s.absent)
        EXPECT_EQ(console.find(text), std::string::npos) << "the console holds \"" << text << "\":\n" << console;
    // A sanitizer report or a handle left fails the scenario whatever the exit status.
    bool const traced = std::find(s.args.begin(), s.args.end(), std::string_view("--verbose")) != s.args.end();
    zbrt_exit::ExpectCleanExit(console, traced);
    std::string const log = DebugLog(box);
    ExpectInOrder(log, s.debugLog, "the debug log");
    for (char const* level : kReportLevels) {
        if (s.quietLog) {
            EXPECT_EQ(log.find(level), std::string::npos) << "the debug log holds a report \"" << level << "\":\n"
                                                          << log;
        }
    }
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
    for (char const* leaks : {"zbThreadLeaks.txt", "zbMutexLeaks.txt", "zbEventLeaks.txt", "zbvariantleaks.txt"})
        EXPECT_EQ(ReadFile(box.Engine("/c/tmp") / leaks), "") << leaks;
    EXPECT_EQ(EngineFiles(realTmp), before) << "the engine wrote into the real temporary folder";
}

constexpr char kSumVI[] = "AutoLaunchVIs=\"/c/vis/sum.vi\"\n";
constexpr char kShutdownRan[] = "Queue And Notifier Uninit";
// The engine's debug trace, which a console shows only with --verbose.
std::vector<char const*> const kTrace = {"InitZBContexts: ", "ZBSSpecifyTcpAccess(", "no service locator",
                                         "FP Protocol Server", "FINISH EXEC"};
constexpr char kForeignResources[] =
    "zbrt: engine resources /c/ql-rt/system/rtapp.rsc under {root} are not those of zbrt {version}; lay out the "
    "rtapp.rsc of this build there";

constexpr bool kCode = true;  // needsCode

void ConfigurationAsFolder(Sandbox const& box) {
    fs::remove(box.Engine("/c/ql-rt.ini"));
    fs::create_directories(box.Engine("/c/ql-rt.ini"));
}

void CalleeRemoved(Sandbox const& box) {
    fs::remove(box.Engine("/c/vis/sub.vi"));
}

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
        // The string nodes reached from compiled code through their slots, and
        // the match through a call-library node of the engine's own library.
        {.name = "StringNodes", .appRes = "rtapp.rsc", .ini = "AutoLaunchVIs=\"/c/vis/strings.vi\"\n", .banner = true,
         .console = {"zbfix strings: regexp '42 from speed', match 'speed=42' 'speed' '42', tokens "
                     "'alpha|beta|gamma', pattern 'order ' '1234' ' shipped', table '1;2;3\\n'\n"},
         .absent = {"can't load"}, .debugLog = {"FINISH EXEC: Completed"}, .needsCode = kCode,
         .quietLog = true},
        // A producer and a consumer loop through a real-time FIFO, over the
        // test FIFO library in the resource folder.
        {.name = "FifoLoops", .appRes = "rtapp.rsc", .ini = "AutoLaunchVIs=\"/c/vis/fifo.vi\"\n", .banner = true,
         .console = {"zbfix fifo: count 10000, sum 50005000, overflow 0\n"}, .absent = {"can't load"},
         .debugLog = {"FINISH EXEC: Completed"}, .needsCode = kCode, .quietLog = true,
         .placed = {{ZB_TEST_FIFO_LIBRARY, "/c/ql-rt/system/nbfifo.dll"}}},
        // A user event posted from a second code path and handled by an
        // event structure with a time-out.
        {.name = "UserEvents", .appRes = "rtapp.rsc", .ini = "AutoLaunchVIs=\"/c/vis/events.vi\"\n", .banner = true,
         .console = {"zbfix events: count 100, sum 5050, timeouts 1 after the last post\n"},
         .absent = {"can't load"}, .debugLog = {"FINISH EXEC: Completed"}, .needsCode = kCode, .quietLog = true},
        // The same with every thread, mutex, event and variant tracked: none is
        // left at the end (the lists of each kind stay empty).
        {.name = "UserEventsTrackingLeaks", .appRes = "rtapp.rsc", .ini = "AutoLaunchVIs=\"/c/vis/events.vi\"\n",
         .banner = true, .console = {"zbfix events: count 100, sum 5050, timeouts 1 after the last post\n"},
         .absent = {"can't load"},
         .debugLog = {"FINISH EXEC: Completed", "Total Variant Leaks = 0."},
         .needsCode = kCode, .args = {"--track-leaks"}},
        // Records of a cluster through a datalog in "/c/tmp", and the VI's own folder.
        {.name = "DatalogAndFolders", .appRes = "rtapp.rsc", .ini = "AutoLaunchVIs=\"/c/vis/datalog.vi\"\n",
         .banner = true,
         .console = {"zbfix datalog: 1000 records, checksum 3648855648; /c/tmp holds 'datalog.dat'; its folder lists "
                     "'datalog.vi' and is a folder\n"},
         .absent = {"can't load"}, .debugLog = {"FINISH EXEC: Completed"}, .needsCode = kCode,
         .filesThere = {"/c/tmp/datalog.dat"}, .quietLog = true},
        // A failed open's error cluster and its text, looked up through a
        // call-library node of the engine's own library in the engine's
        // error-code file.
        {.name = "ErrorTexts", .appRes = "rtapp.rsc", .ini = "AutoLaunchVIs=\"/c/vis/errors.vi\"\n", .banner = true,
         .console = {"zbfix errors: code 7 (an error) from 'Open File': 'File not found.'\n"},
         .absent = {"can't load"}, .debugLog = {"FINISH EXEC: Completed"}, .needsCode = kCode, .quietLog = true,
         .placed = {{ZB_FIXTURE_DIR "/errors/zembrol.err", "/c/ql-rt/system/errors/zembrol.err"}}},
        // sub.vi opened by its path beside the VI, called by reference with
        // an input, the reference closed.
        {.name = "CallByReference", .appRes = "rtapp.rsc", .ini = "AutoLaunchVIs=\"/c/vis/callbyref.vi\"\n",
         .banner = true, .console = {"zbfix callbyref: sub.vi returned 246 for 123, call result 0\n"},
         .absent = {"can't load"}, .debugLog = {"FINISH EXEC: Completed"}, .needsCode = kCode, .quietLog = true},
        // Without sub.vi the open fails with its error and text; nothing is
        // called, the VI still ends and frees what it made.
        {.name = "CallByReferenceWithoutTheCallee", .appRes = "rtapp.rsc",
         .ini = "AutoLaunchVIs=\"/c/vis/callbyref.vi\"\n", .banner = true,
         .console = {"zbfix callbyref: open failed with error 7: <b>/c/vis/sub.vi</b>\n"}, .absent = {"can't load"},
         .debugLog = {"FINISH EXEC: Completed"}, .needsCode = kCode, .alter = CalleeRemoved, .quietLog = true},
        // sumcall.vi called by reference on a second engine, reached through
        // an application reference to the host and port of its configuration.
        {.name = "RemoteCall", .appRes = "rtapp.rsc", .ini = "AutoLaunchVIs=\"/c/vis/remote.vi\"\n", .banner = true,
         .console = {"zbfix remote: sumcall.vi returned Sum 5050 for N 100\n"}, .absent = {"can't load"},
         .debugLog = {"FINISH EXEC: Completed"}, .needsCode = kCode, .quietLog = true, .remoteEngine = true},
        // Without a second engine's configuration nothing is opened; the VI
        // still ends and frees what it made.
        {.name = "RemoteCallWithoutItsConfiguration", .appRes = "rtapp.rsc",
         .ini = "AutoLaunchVIs=\"/c/vis/remote.vi\"\n", .banner = true,
         .console = {"zbfix remote: configuration failed with error 7\n"}, .absent = {"can't load"},
         .debugLog = {"FINISH EXEC: Completed"}, .needsCode = kCode, .quietLog = true},
        {"BuiltApplication", "rtapp.rsc", "startupApp.enabled=True\nstartupApp.path=\"/c/ql-rt/app.bin\"\n", nullptr, 0,
         true, 0,
         {"zbfix main: sub returned 42"},
         {"can't load"},
         {"FINISH EXEC: Completed"}, kCode, "/c/ql-rt/app.bin", true, false},
        // The quiet console: the trace goes to the debug log only.
        {"QuitBySignal", "rtapp.rsc", "", "zbrt: running", SIGTERM, true, 0,
         {"Host-target listener on 127.0.0.1:", "zbrt: running", "zbrt: signal 15, shutting down"},
         {"can't load", "zbfix", "InitZBContexts: ", "ZBSSpecifyTcpAccess(", "FinishConnect", "no service locator",
          "FP Protocol Server", "FINISH EXEC", "warning: "},
         {"no service locator at 127.0.0.1:3580; service names not published", "FINISH EXEC: Start",
          "FINISH EXEC: Completed"}},
        {.name = "VerboseTrace", .appRes = "rtapp.rsc", .ini = "", .signalAfter = "zbrt: running", .signal = SIGTERM,
         .banner = true, .exitStatus = 0, .console = kTrace, .absent = {"FinishConnect"},
         .debugLog = {"InitZBContexts: "}, .args = {"--verbose"}},
        {"VersionMismatch", "rtapp-8208001.rsc", "", nullptr, 0, false, 2,
         {"Error Message =Executable version (", ") doesn't match resource file (", ").\nCheck your configuration."},
         {"zbfix", "zbrt: running", kShutdownRan},
         {}, false, nullptr, true, true, 1, {}, {}, {}, kForeignResources},
        {"MissingLanguage", "rtapp-nolang.rsc", "", nullptr, 0, false, 2,
         {"warning: no lang vers"},
         {"zbfix", "zbrt: running", kShutdownRan},
         {"no lang vers"}, false, nullptr, true, true, 1, {}, {}, {}, kForeignResources},
        {"MissingTemporaryFolder", "rtapp.rsc", kSumVI, nullptr, 0, false, 2,
         {},
         {"zbfix", "zbrt: running", kShutdownRan},
         {}, false, nullptr, false, true, 1, {}, {}, {},
         "zbrt: no temporary folder: /c/tmp not found under {root} (the debug log goes there); mkdir -p {root}/c/tmp"},
        // A broken auto-launch VI fails the start-up, after the loader's report.
        {"ForeignProcessorCode", "rtapp.rsc", "AutoLaunchVIs=\"/c/vis/quit.vi;/c/vis/powe.vi\"\n", nullptr, 0, true, 2,
         {"can't load VI \"/c/vis/powe.vi\", error 1124"},
         {"zbrt: running"},
         {"FINISH EXEC: Completed"}, kCode, nullptr, true, true, 1, {}, {}, {},
         "zbrt: auto-launch VI /c/vis/powe.vi cannot be loaded (error 1124); fix \"AutoLaunchVIs\" in /c/ql-rt.ini"},
        // Start-up failures: the exit status and the one line naming the cause.
        {.name = "NoEngineResources", .appRes = nullptr, .ini = kSumVI, .exitStatus = 2,
         .absent = {"zbfix", "zbrt: running", "Welcome"},
         .lastErrLine = "zbrt: no engine resources: /c/ql-rt/system/rtapp.rsc not found under {root}; scripts/run.sh "
                        "--host-root {root} lays out a default root"},
        {.name = "NoEngineResourcesNorTemporaryFolder", .appRes = nullptr, .ini = "", .exitStatus = 2,
         .tmpFolder = false, .testVIs = false,
         .lastErrLine = "zbrt: no engine resources: /c/ql-rt/system/rtapp.rsc not found under {root}; scripts/run.sh "
                        "--host-root {root} lays out a default root"},
        {.name = "MissingAutoLaunchVI", .appRes = "rtapp.rsc", .ini = "AutoLaunchVIs=\"/c/vis/missing.vi\"\n",
         .exitStatus = 2, .absent = {"zbrt: running"},
         .lastErrLine = "zbrt: auto-launch VI /c/vis/missing.vi not found under {root}; fix \"AutoLaunchVIs\" in "
                        "/c/ql-rt.ini"},
        {.name = "UnreadableConfiguration", .appRes = "rtapp.rsc", .ini = kSumVI, .exitStatus = 2,
         .absent = {"zbfix", "Welcome"},
         .lastErrLine = "zbrt: configuration /c/ql-rt.ini under {root} cannot be read: Is a directory; make it "
                        "readable or name another with -pref FILE",
         .alter = ConfigurationAsFolder},
        {.name = "UnwritableHostRoot", .appRes = "rtapp.rsc", .ini = kSumVI, .exitStatus = 2,
         .absent = {"zbfix", "Welcome"},
         .lastErrLine = "zbrt: host root {root} cannot be written: Permission denied; name a folder you may write "
                        "with --host-root DIR",
         .readOnlyRoot = true},
        {.name = "VIServerPortInUse", .appRes = "rtapp.rsc",
         .ini = "server.tcp.enabled=True\nAutoLaunchVIs=\"/c/vis/sum.vi\"\n", .exitStatus = 2, .absent = {"zbfix", "zbrt: running"},
         .lastErrLine = "zbrt: VI server port {port} in use (--port-base N moves the servers)",
         .busyPortKey = "server.tcp.port"},
        {.name = "WebServerPortInUse", .appRes = "rtapp.rsc", .ini = "WebServer.Enabled=True\n", .exitStatus = 2,
         .absent = {"zbrt: running"},
         .lastErrLine = "zbrt: web server port {port} in use (--port-base N moves the servers)",
         .busyPortKey = "WebServer.Port"},
        {.name = "HostTargetPortInUse", .appRes = "rtapp.rsc", .ini = "", .exitStatus = 2,
         .absent = {"zbrt: running"},
         .lastErrLine = "zbrt: host-target listener port {port} in use (--port-base N moves the servers)",
         .busyPortKey = "RT_FPProtocol.Port"},
        {.name = "UnknownOption", .appRes = "rtapp.rsc", .ini = "", .exitStatus = 2, .absent = {"Welcome", "Usage"},
         .args = {"--no-such-option"},
         .lastErrLine = "zbrt: unknown option '--no-such-option'; zbrt --help lists the options"},
        // The census needs no resources, no VI and no temporary folder of the root.
        {.name = "ListUnwiredOnAnEmptyRoot", .appRes = nullptr, .ini = "", .exitStatus = 0,
         .console = {"ExecRunServices."}, .absent = {"Welcome", "zbrt: "}, .tmpFolder = false, .testVIs = false,
         .args = {"--list-unwired"}},
    };
}

INSTANTIATE_TEST_SUITE_P(Zbrt, EndToEndTest, testing::ValuesIn(Scenarios()),
                         [](testing::TestParamInfo<Scenario> const& info) { return std::string(info.param.name); });

}  // namespace ZB_FILE_LOCAL
