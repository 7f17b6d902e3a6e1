// zbrt with its VI server, web server and host-target listener on, as its
// configuration switches them on, on ports the system chooses: a child process over a fresh
// sandbox root per scenario, reached by the wire kit's clients over real
// sockets. The ports come from the engine's start-up lines; every wait has
// a deadline and a failure shows the child's last output.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/ZbrtChild.h"
#include "app/ZbrtExitChecks.h"
#include "wire/HTPClient.h"
#include "wire/HTPHostRun.h"
#include "wire/HTPHostSession.h"
#include "wire/HttpClient.h"
#include "wire/StreamSocket.h"
#include "wire/VICall.h"
#include "wire/VIServerBodies.h"
#include "wire/VIServerClient.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStartLimit = std::chrono::seconds(60);
constexpr auto kStopLimit = std::chrono::seconds(10);  // from the signal to the exit
constexpr int kWaitMs = 30000;
constexpr uint32_t kLoopback = 0x7F000001;
constexpr uint32_t kOtherLoopback = 0x7F000002;  // not in the default access list
// These prefixes must match the engine's start-up lines up to the colon, because PortAfter reads
// the digits right behind them. A reworded line shows up as a failed Start, not as a wrong port.
constexpr char kVILine[] = "VI server on 127.0.0.1:";
constexpr char kWebLine[] = "Web server on 127.0.0.1:";
constexpr char kHostLine[] = "Host-target listener on 127.0.0.1:";
constexpr char kIndexPage[] = "<html><body>sumcall.vi adds 1..N</body></html>\n";

#ifdef ZB_CODE_BLOBS_BUILT
// A constant instead of conditional code keeps the scenarios compiled on hosts of either sort; the
// ones that need the VI's code are skipped at run time.
constexpr bool kCodeBuilt = true;
#else
constexpr bool kCodeBuilt = false;
#endif

// The VI server's message ids the scenarios use beside the kit's.
enum : uint32_t {
    kAppVectorSend = 1,
    kGetVIRefSend = 3,
    kAppVectorReturn = 11,
    kGetVIRefReturn = 13,
};
constexpr int32_t kUnresolvedRefErr = 1;
constexpr int32_t kForeignVIRefErr = 1026;
constexpr int32_t kPrivilegedErr = 1032;  // a download before the password was confirmed
constexpr uint32_t kIdleState = 1;
constexpr int32_t kNotInMemoryErr = 1004;  // an attach of a VI the target does not hold

// A file that cannot be opened gives an empty text, the same as an empty file. Start relies on
// this while the child has not yet created its output, and so does the check that the leak files
// say nothing.
std::string ReadFile(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int32_t SumTo(int32_t n) {
    // The product is formed before the halving, so n may go up to 46340 before it overflows. The
    // largest n used here is 1000, which gives 500500.
    return n * (n + 1) / 2;
}

std::vector<wire::Int32Connector> SumCallPane(int32_t n) {
    // The flag marks the output. A call's outputs therefore hold Sum alone, which is why the
    // scenarios compare them with a vector of one element.
    return {{"N", false, n}, {"Sum", true, 0}};
}

wire::PathValue const kSumCallPath{0, {"c", "vis", "sumcall.vi"}};

// The port on the line of the text that starts with the prefix; 0 when none.
uint16_t PortAfter(std::string const& text, char const* prefix) {
    size_t const at = text.find(prefix);
    // The line must be complete before its number counts. The child may be caught in the middle of
    // writing, and "50" of "50123" would otherwise pass for a port.
    if (at == std::string::npos || text.find('\n', at) == std::string::npos)
        return 0;
    return static_cast<uint16_t>(std::atoi(text.c_str() + at + std::strlen(prefix)));
}

// zbrt over a root of its own: the resource file, "/c/tmp", sumcall.vi in
// "/c/vis", a page in the default web root, and the servers switched on
// (the host-target listener is on by default).
class ZbrtServers {
public:
    ZbrtServers() {
        std::string pattern = (fs::temp_directory_path() / "zbsrv-XXXXXX").string();
        // mkdtemp replaces the X's in the string's own buffer, so the root's name is read from the
        // pattern afterwards. On failure m_root stays empty, which makes Start return false and
        // keeps the destructor from removing anything.
        if (!mkdtemp(pattern.data()))
            return;
        m_root = pattern;
        fs::path const fixtures = ZB_FIXTURE_DIR;
        for (char const* dir : {"/c/ql-rt/system", "/c/ql-rt/www", "/c/tmp", "/c/vis", "/home", "/tmpdir"})
            fs::create_directories(Engine(dir));
        fs::copy_file(fixtures / "rtapp.rsc", Engine("/c/ql-rt/system/rtapp.rsc"));
        fs::copy_file(fixtures / "sumcall.vi", Engine("/c/vis/sumcall.vi"));
        std::ofstream(Engine("/c/ql-rt/www/index.html"), std::ios::binary) << kIndexPage;
        // Port 0 lets the system choose a free port, so test runs side by side do not collide. The
        // restart test searches for these keys followed by "0" and a line end, and has to change
        // along with this text.
        std::ofstream(Engine("/c/ql-rt.ini")) << "[zbrt]\ndebugging=True\nDPrintfLogging=True\n"
                                                 "server.tcp.enabled=True\nserver.tcp.port=0\n"
                                                 "WebServer.Enabled=True\nWebServer.Port=0\n"
                                                 "RT_FPProtocol.Port=0\n";
    }
    ~ZbrtServers() {
        // Reached with a live child when a test gave up early or Stop ran out of time. The wait
        // after the kill reaps the child, so it no longer writes into the root while the root is
        // being removed.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        // With an error code the removal reports failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        if (!m_root.empty())
            fs::remove_all(m_root, ec);
    }
    // A copy would own the same process and folder, and the first of the two to go would kill the
    // child and delete the root under the other.
    ZbrtServers(ZbrtServers const&) = delete;
    ZbrtServers& operator=(ZbrtServers const&) = delete;

    // The path must start with a slash, which is cut off here: joining an absolute path to m_root
    // would drop m_root and reach the host's real "/c/tmp".
    fs::path Engine(char const* path) const { return m_root / (path + 1); }

    // Starts the child; true once the three servers' lines name their ports.
    bool Start() {
        if (m_root.empty())
            return false;
        m_pid = zbrt_child::Spawn(m_root);
        if (m_pid < 0)
            return false;
        auto const deadline = Clock::now() + kStartLimit;
        // Asking Running on each pass ends the wait as soon as the child dies, instead of after
        // the full 60 seconds.
        while (Clock::now() < deadline && Running()) {
            std::string const text = ReadFile(m_root / "stdout.txt");
            viPort = PortAfter(text, kVILine);
            webPort = PortAfter(text, kWebLine);
            hostPort = PortAfter(text, kHostLine);
            // The three lines may arrive in separate writes, so the whole output is read again
            // until it names all three ports. On a second Start the old output has to be gone
            // first, or its ports would be found at once.
            if (viPort && webPort && hostPort)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool Running() {
        if (m_pid <= 0)
            return false;
        int raw = 0;
        // waitpid gives 0 while the child runs and its pid once, when it has ended. That one
        // success reaps the child, so the status is stored and m_pid cleared here; a later wait
        // could not get the status again.
        if (waitpid(m_pid, &raw, WNOHANG) != m_pid)
            return true;
        m_pid = -1;
        m_status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return false;
    }
    // The exit status after SIGTERM; -1 when killed, signalled or late.
    int Stop() {
        // With the child already reaped, the stored status is the answer. This lets a scenario
        // stop the engine itself and the test body call Stop again: after ShutdownWithClients the
        // second call returns the same 0.
        if (m_pid <= 0)
            return m_status;
        kill(m_pid, SIGTERM);
        auto const deadline = Clock::now() + kStopLimit;
        while (Clock::now() < deadline) {
            if (!Running())
                return m_status;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The child still runs and m_pid is kept, so the destructor can kill it.
        return -1;
    }
    // The threads of the running child.
    int Threads() const {
        std::error_code ec;
        int n = 0;
        // Linux shows one entry per thread in this folder. The calls with an error code end the
        // count quietly when the process goes away meanwhile, and the result is 0 if the folder
        // cannot be opened.
        for (auto it = fs::directory_iterator("/proc/" + std::to_string(m_pid) + "/task", ec);
             !ec && it != fs::directory_iterator(); it.increment(ec))
            ++n;
        return n;
    }
    std::string DebugLog() const {
        std::error_code ec;
        for (auto const& entry : fs::directory_iterator(Engine("/c/tmp"), ec)) {
            std::string const name = entry.path().filename().string();
            // The current log is known by its ending, "_cur.txt", which is 8 characters long. The
            // size test comes first because the subtraction would wrap around on a shorter name.
            if (name.size() > 8 && name.compare(name.size() - 8, 8, "_cur.txt") == 0)
                return ReadFile(entry.path());
        }
        return {};
    }
    std::string Console() const {
        return "--- stdout\n" + ReadFile(m_root / "stdout.txt") + "--- stderr\n" + ReadFile(m_root / "stderr.txt") +
               "--- debug log\n" + DebugLog();
    }

    // Every file under the root but the logs and the child's output, with
    // its bytes.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(m_root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            std::string const name = fs::relative(it->path(), m_root).string();
            // Names are relative to the root, without a leading slash. The prefix leaves out the
            // folder the log grows in, and a name without any slash lies directly in the root, as
            // stdout.txt and stderr.txt do.
            if (it->is_regular_file() && name.rfind("c/tmp/", 0) != 0 && name.find('/') != std::string::npos)
                files[name] = ReadFile(it->path());
        }
        return files;
    }

    uint16_t viPort = 0;
    uint16_t webPort = 0;
    uint16_t hostPort = 0;

private:
    fs::path m_root;
    pid_t m_pid = -1;
    int m_status = -1;
};

// A greeted client of the VI server; false when the greeting fails.
bool Greeted(wire::VIServerClient& c, uint16_t port, bool forCalls = false) {
    if (!c.Connect(kLoopback, port, kWaitMs))
        return false;
    // Scenarios that go on to OpenForCalls and CallRef need the handshake for calls; the others
    // use the plain one. Both must be answered by a greeting reply without an error.
    std::optional<wire::Frame> const f = forCalls ? wire::HandshakeForCalls(c, kWaitMs) : c.Handshake(kWaitMs);
    return f && f->header.error == 0 && f->header.messageId == wire::kMsgGreetingReply;
}

bool Pinged(wire::VIServerClient& c, uint32_t uid) {
    if (!c.Ping(uid))
        return false;
    // The answer is picked by its uid, so the requests on one connection need different numbers.
    // Scenarios also ping after a message that has no answer of its own, to see that the
    // connection survived it.
    std::optional<wire::Frame> const f = c.AwaitUid(uid, kWaitMs);
    return f && f->header.messageId == wire::kMsgPingReply && f->header.error == 0;
}

// A web page fetched over HTTP/1.0.
wire::HttpReply Get(uint16_t port, std::string const& request) {
    return wire::ParseHttpReply(wire::HttpExchange(kLoopback, port, request, kWaitMs).bytes);
}

// Asks for the application's name, version text and VI list; the answer.
std::optional<wire::Frame> AskApplicationProperties(wire::VIServerClient& c, uint32_t uid) {
    std::vector<wire::VectorEntry> props(3);
    // The order of the selectors fixes the order of the answer: the VI list is asked last and is
    // read from entries[2] by both callers.
    int32_t const selectors[] = {0, 2, 8};
    for (size_t i = 0; i < props.size(); ++i) {
        props[i].flags = 1;
        props[i].selector = selectors[i];
        props[i].type = i < 2 ? wire::String() : wire::Array(wire::String());
    }
    wire::Bytes body = wire::EncodeVector(11, kAppVectorSend, false, props, wire::Writer().U32(0).bytes());
    wire::Bytes const options = wire::Writer().U32(0).bytes();
    body.insert(body.end(), options.begin(), options.end());
    if (!c.Send(0, kAppVectorSend, uid, body))
        return std::nullopt;
    return c.AwaitUid(uid, kWaitMs);
}

// The names of the application's VI list; none when unanswered.
std::optional<std::vector<std::string>> ListedVIs(wire::VIServerClient& c, uint32_t uid) {
    std::optional<wire::Frame> const f = AskApplicationProperties(c, uid);
    // No answer and an empty list are different results. HostLoad ends by checking that its VIs
    // are gone, and a failed request must not pass for a list without them.
    if (!f || f->header.messageId != kAppVectorReturn || f->header.error != 0)
        return std::nullopt;
    wire::Reader r(f->body);
    auto const reply = wire::DecodeVectorReply(r, 11, false);
    if (!reply || reply->errCode != 0 || reply->entries.size() != 3 || !reply->entries[2].value)
        return std::nullopt;
    std::vector<std::string> names;
    for (wire::Value const& name : reply->entries[2].value->elems)
        names.push_back(name.text);
    return names;
}

// Reads the application's name, version text and VI list.
void ExpectApplicationProperties(wire::VIServerClient& c, uint32_t uid, char const* listedVI) {
    std::optional<wire::Frame> const f = AskApplicationProperties(c, uid);
    // An assertion that fails here leaves only this function, not the scenario that called it. The
    // fatal ones guard what is read next; for example, the loop below checks the three values
    // before they are dereferenced.
    ASSERT_TRUE(f) << "no answer to the property vector";
    EXPECT_EQ(f->header.messageId, kAppVectorReturn);
    ASSERT_EQ(f->header.error, 0);
    wire::Reader r(f->body);
    auto const reply = wire::DecodeVectorReply(r, 11, false);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->errCode, 0);
    ASSERT_EQ(reply->entries.size(), 3u);
    for (auto const& e : reply->entries)
        ASSERT_TRUE(e.value);
    EXPECT_FALSE(reply->entries[0].value->text.empty()) << "the application's name";
    // Searching backwards from position 0 can match only at the start, so this tests for a text
    // that begins with "8.".
    EXPECT_EQ(reply->entries[1].value->text.rfind("8.", 0), 0u) << reply->entries[1].value->text;
    if (!listedVI)
        return;
    bool listed = false;
    for (wire::Value const& name : reply->entries[2].value->elems)
        listed = listed || name.text == listedVI;
    EXPECT_TRUE(listed) << listedVI << " is not in the VI list";
}

// Opens sumcall.vi by path without a type: the reference, 0 on failure.
uint32_t OpenPlain(wire::VIServerClient& c, uint32_t uid) {
    wire::GetVIRefFields f;
    f.path = wire::FlatPath(kSumCallPath);
    if (!c.Send(0, kGetVIRefSend, uid, wire::EncodeGetVIRef(11, f)))
        return 0;
    std::optional<wire::Frame> const reply = c.AwaitUid(uid, kWaitMs);
    if (!reply || reply->header.messageId != kGetVIRefReturn || reply->header.error != 0)
        return 0;
    wire::Reader r(reply->body);
    auto const ref = wire::DecodeGetVIRefReply(r);
    return ref ? ref->ref : 0;
}

void GreetingAndProperties(ZbrtServers& z) {
    wire::VIServerClient c;
    ASSERT_TRUE(Greeted(c, z.viPort));
    ExpectApplicationProperties(c, 0x101, nullptr);
    // The scenario runs on hosts without the compiled code too, where only this part is left out.
    // Here the open reference is what brings sumcall.vi into the application's list.
    if (kCodeBuilt) {
        ASSERT_NE(OpenPlain(c, 0x102), 0u);
        ExpectApplicationProperties(c, 0x103, "sumcall.vi");
    }
    EXPECT_TRUE(Pinged(c, 0x104));
}

void OpenCallResult(ZbrtServers& z) {
    wire::VIServerClient c;
    ASSERT_TRUE(Greeted(c, z.viPort, true));
    wire::CallAnswer const open = wire::OpenForCalls(c, 0x201, kSumCallPath, SumCallPane(10), kWaitMs);
    ASSERT_TRUE(open.answered);
    ASSERT_EQ(open.error, 0);
    wire::CallAnswer const call = wire::CallRef(c, 0x202, open.ref, SumCallPane(10), kWaitMs);
    ASSERT_TRUE(call.answered);
    ASSERT_EQ(call.error, 0);
    EXPECT_EQ(call.outputs, std::vector<int32_t>{55});
    // A true result says only that the release was sent. The ping and the call below show what
    // became of it: the connection lives, and the old reference now gets an error instead of a
    // result.
    ASSERT_TRUE(c.Release(wire::kMsgReleaseVIRef, open.ref));
    ASSERT_TRUE(Pinged(c, 0x203));
    wire::CallAnswer const closed = wire::CallRef(c, 0x204, open.ref, SumCallPane(10), kWaitMs);
    ASSERT_TRUE(closed.answered) << "a call on the closed reference is answered";
    EXPECT_EQ(closed.error, kUnresolvedRefErr);
    EXPECT_TRUE(Pinged(c, 0x205)) << "the connection stays usable";
}

void ConcurrentCallers(ZbrtServers& z) {
    constexpr int kClients = 16;
    constexpr int kCalls = 100;
    // The execution system's threads start with the first call and stay:
    // the count to come back to is the one after a first caller left.
    {
        wire::VIServerClient first;
        ASSERT_TRUE(Greeted(first, z.viPort, true));
        wire::CallAnswer const open = wire::OpenForCalls(first, 1, kSumCallPath, SumCallPane(1), kWaitMs);
        ASSERT_EQ(open.error, 0);
        EXPECT_EQ(wire::CallRef(first, 2, open.ref, SumCallPane(1), kWaitMs).outputs, std::vector<int32_t>{1});
        first.Release(wire::kMsgReleaseVIRef, open.ref);
        first.Bye();
        // Waiting for the close keeps this connection from being counted among the threads taken
        // as the starting count.
        first.AwaitClose(kWaitMs);
    }
    int const threadsBefore = z.Threads();
    std::atomic<int> rightSums{0}, failures{0};
    // The vector has its full size before any thread starts, and each client writes only its own
    // element, so no lock is needed. The texts are read after the joins, in the test's own thread,
    // where the expectations are made.
    std::vector<std::string> firstFailure(kClients);
    std::vector<std::thread> clients;
    for (int k = 0; k < kClients; ++k) {
        // The index is captured by value because the loop changes k while the threads are already
        // running; the rest is shared by reference and outlives the joins.
        clients.emplace_back([&, k] {
            wire::VIServerClient c;
            if (!Greeted(c, z.viPort, true)) {
                ++failures;
                firstFailure[k] = "greeting";
                return;
            }
            wire::CallAnswer const open = wire::OpenForCalls(c, 1, kSumCallPath, SumCallPane(0), kWaitMs);
            if (!open.answered || open.error) {
                ++failures;
                firstFailure[k] = "open: error " + std::to_string(open.error);
                return;
            }
            for (int32_t n = 1; n <= kCalls; ++n) {
                wire::CallAnswer const call =
                    wire::CallRef(c, 1 + static_cast<uint32_t>(n), open.ref, SumCallPane(n), kWaitMs);
                // Each call of a client has another sum, for example 28 for N = 7, so an answer
                // that belongs to a different call of the same client is counted as a failure.
                if (call.answered && call.error == 0 && call.outputs == std::vector<int32_t>{SumTo(n)}) {
                    ++rightSums;
                } else {
                    if (firstFailure[k].empty())
                        firstFailure[k] = "call N=" + std::to_string(n) + ": " +
                                          (call.answered ? "error " + std::to_string(call.error) : "no answer");
                    ++failures;
                }
            }
            c.Release(wire::kMsgReleaseVIRef, open.ref);
            // A dropped connection does not raise the failure count; it is added to the client's
            // text, which must be empty after the joins.
            if (!Pinged(c, 0xFFFF))
                firstFailure[k] += "; the connection was dropped";
            c.Bye();
            c.AwaitClose(kWaitMs);
        });
    }
    for (std::thread& t : clients)
        t.join();
    for (int k = 0; k < kClients; ++k)
        EXPECT_EQ(firstFailure[k], "") << "client " << k;
    EXPECT_EQ(rightSums, kClients * kCalls);
    EXPECT_EQ(failures, 0);
    // The engine's threads come back to their count before the clients.
    auto const deadline = Clock::now() + kStopLimit;
    // Closed connections do not take their threads with them at once, so the count is polled for
    // up to 10 seconds. It must come back to the same number, neither above nor below.
    while (z.Threads() != threadsBefore && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(z.Threads(), threadsBefore);
    wire::VIServerClient after;
    EXPECT_TRUE(Greeted(after, z.viPort)) << "a new client after all disconnected";
}

void RefusedByDefault(ZbrtServers& z) {
    // A peer from an address the access list does not name is closed on,
    // unanswered.
    wire::StreamSocket stranger;
    // The connection itself must succeed: the refusal shows only afterwards, as a close without a
    // byte of answer.
    ASSERT_TRUE(stranger.Connect(kOtherLoopback, z.viPort, kWaitMs, kOtherLoopback));
    wire::Bytes const hello = wire::Message(0, wire::kMsgGreeting, 6, wire::GreetingBody(11));
    // The result of sending is not checked, since the engine may already have closed the
    // connection, which is the outcome wanted here.
    stranger.SendAll(hello.data(), hello.size());
    wire::Bytes answer;
    int64_t const deadline = wire::SteadyNowMs() + kWaitMs;
    while (!stranger.PeerClosed() && wire::SteadyNowMs() < deadline)
        stranger.ReadSome(answer, deadline);
    // The loop also ends at its deadline, so the close is checked again to tell a refusal from a
    // peer left waiting.
    EXPECT_TRUE(stranger.PeerClosed());
    EXPECT_TRUE(answer.empty()) << "the refused peer got " << answer.size() << " bytes";

    if (!kCodeBuilt)
        return;
    // A reference that another connection owns: its release is refused
    // (the reference lives on), a call on it gets the foreign-reference
    // error, and both connections stay usable.
    wire::VIServerClient owner, other;
    ASSERT_TRUE(Greeted(owner, z.viPort, true));
    ASSERT_TRUE(Greeted(other, z.viPort, true));
    wire::CallAnswer const open = wire::OpenForCalls(owner, 0x301, kSumCallPath, SumCallPane(3), kWaitMs);
    ASSERT_EQ(open.error, 0);
    ASSERT_TRUE(open.answered);
    ASSERT_TRUE(other.Release(wire::kMsgReleaseVIRef, open.ref));
    EXPECT_TRUE(Pinged(other, 0x302));
    wire::CallAnswer const foreign = wire::CallRef(other, 0x303, open.ref, SumCallPane(3), kWaitMs);
    ASSERT_TRUE(foreign.answered);
    // A live reference of another connection gives 1026, while a released one gives 1 in
    // OpenCallResult. The owner's call below then has to return 1 + 2 + 3 = 6, which shows that
    // the stranger's release did nothing.
    EXPECT_EQ(foreign.error, kForeignVIRefErr);
    EXPECT_TRUE(Pinged(other, 0x304));
    wire::CallAnswer const own = wire::CallRef(owner, 0x305, open.ref, SumCallPane(3), kWaitMs);
    ASSERT_TRUE(own.answered);
    EXPECT_EQ(own.error, 0);
    EXPECT_EQ(own.outputs, std::vector<int32_t>{6});
}

void StaticFile(ZbrtServers& z) {
    wire::HttpReply const page = Get(z.webPort, "GET /index.html HTTP/1.0\r\n\r\n");
    ASSERT_TRUE(page.valid);
    EXPECT_EQ(page.statusLine, "HTTP/1.0 200 OK");
    EXPECT_EQ(page.body, kIndexPage);
    for (char const* name : {"Server", "Connection", "Date", "Content-type", "Content-length"})
        EXPECT_TRUE(page.Header(name).has_value()) << name;
    EXPECT_EQ(page.Header("Connection").value_or(""), "close");
    // The page is a character array, so sizeof counts its closing zero byte, which is not sent.
    EXPECT_EQ(page.Header("Content-length").value_or(""), std::to_string(sizeof kIndexPage - 1));
    EXPECT_EQ(page.Header("Content-type").value_or(""), "text/html");
    EXPECT_EQ(Get(z.webPort, "GET /../x HTTP/1.0\r\n\r\n").status, 404);
    EXPECT_EQ(Get(z.webPort, "GET /..%2Fql-rt.ini HTTP/1.0\r\n\r\n").status, 404);
    // A request line beyond the header limit names no version it could be
    // answered in: the 400 page comes alone, as to HTTP/0.9.
    std::string const tooLong =
        wire::HttpExchange(kLoopback, z.webPort, "GET /" + std::string(9000, 'a') + " HTTP/1.0\r\n\r\n", kWaitMs)
            .bytes;
    // The raw bytes are compared because this answer has no status line for a parser to read.
    EXPECT_EQ(tooLong.rfind("<HTML><HEAD><TITLE>400 Bad Request</TITLE>", 0), 0u) << tooLong;
}

// A host's road with sumcall.vi over the listener.
wire::HostRunResult HostRun(ZbrtServers& z, std::string const& password, int32_t n, wire::HTPClient* client) {
    wire::HostRunRequest request;
    request.name = "sumcall.vi";
    // The image comes from the fixtures and travels over the connection; the copy in the sandbox's
    // "/c/vis" plays no part in a host's run.
    std::string const image = ReadFile(fs::path(ZB_FIXTURE_DIR) / "sumcall.vi");
    request.image.assign(image.begin(), image.end());
    request.password = password;
    request.value = n;
    request.timeoutMs = kWaitMs;
    // The client belongs to the caller, who can look through its record of messages after the run.
    // A failed connection is reported as a failed step, like a failure later on the road.
    if (client->Connect(kLoopback, z.hostPort, kWaitMs))
        return wire::HTPHostRun(*client, request);
    wire::HostRunResult failed;
    failed.failedStep = "connect";
    return failed;
}

int32_t Count(wire::HTPClient const& client, uint32_t opCode) {
    return int32_t(std::count_if(client.Record().begin(), client.Record().end(),
                                 [&](wire::HTPMessage const& m) { return m.header.opCode == opCode; }));
}

void HostRunsAVI(ZbrtServers& z) {
    wire::HTPClient c;
    wire::HostRunResult const r = HostRun(z, "", 10, &c);
    ASSERT_EQ(r.failedStep, "") << "error " << r.error;
    EXPECT_TRUE(r.passwordConfirmed) << "the default digest of the empty password";
    EXPECT_NE(r.channel, 0u);
    ASSERT_EQ(r.states.size(), 3u);
    EXPECT_EQ(r.states[0], kIdleState) << "runnable after the download";
    EXPECT_EQ(r.states[2], kIdleState) << "idle again at the run's end";
    EXPECT_EQ(r.output, 55) << "Sum as the host reads it";
    // The three blocks are the one after the download and two for the run, at its start and its
    // end. HostLoad counts by the same rule.
    EXPECT_EQ(Count(c, wire::kHTPOpVIStateInfo), 3) << "one state block at the run's end";
    EXPECT_EQ(Count(c, wire::kHTPOpInstrumentClosed), 1);
}

void HostRefused(ZbrtServers& z) {
    // The snapshot is taken before the host connects. It leaves out the log folder, which changes
    // even when the download is refused.
    std::map<std::string, std::string> const before = z.Files();
    wire::HTPClient c;
    wire::HostRunResult const r = HostRun(z, "wrong", 10, &c);
    EXPECT_FALSE(r.passwordConfirmed);
    // The run goes on after the unconfirmed password, so it is the target that has to refuse the
    // download.
    EXPECT_EQ(r.failedStep, "download");
    EXPECT_EQ(r.error, kPrivilegedErr);
    // The maps are compared to a plain truth value, so a failure does not print the bytes of the
    // files.
    EXPECT_TRUE(z.Files() == before) << "a refused download writes nothing";
}

// One admitted host with many VIs, each run many times, one at a time.
constexpr int kLoadVIs = 50;
constexpr int kLoadRuns = 20;
constexpr int64_t kLoadLimitMs = 120000;  // for all the host's waits together

std::string LoadName(int i) {
    return "sumcall-" + std::to_string(i) + ".vi";
}

// The packets of the op-code received, by host channel.
std::map<uint32_t, int> CountByHostChannel(wire::HTPClient const& client, uint32_t opCode) {
    std::map<uint32_t, int> counts;
    for (wire::HTPMessage const& m : client.Record())
        if (m.header.opCode == opCode)
            ++counts[m.header.hostChannelID];
    return counts;
}

// The sequence numbers that the answers of the op-codes answered more than
// once, and how many answers there were.
std::vector<uint32_t> AnsweredTwice(wire::HTPClient const& client, std::vector<uint32_t> const& answers,
                                    int* total) {
    std::map<uint32_t, int> seen;
    *total = 0;
    for (wire::HTPMessage const& m : client.Record())
        if (std::find(answers.begin(), answers.end(), m.header.opCode) != answers.end()) {
            // Answers are grouped by the sequence number of the request they answer, so two
            // answers to one request meet in the same entry. The total counts both of them.
            ++seen[m.header.answeredSeq];
            ++*total;
        }
    std::vector<uint32_t> twice;
    for (auto const& [seq, n] : seen)
        if (n > 1)
            twice.push_back(seq);
    return twice;
}

void HostLoad(ZbrtServers& z) {
    wire::HTPClient c;
    ASSERT_TRUE(c.Connect(kLoopback, z.hostPort, kWaitMs));
    // This is one point in time for the whole scenario, handed to the later sessions as well. A
    // single wait may take 30 seconds, but together they cannot pass 120.
    int64_t const deadline = wire::SteadyNowMs() + kLoadLimitMs;
    wire::HTPHostSession host(c, kWaitMs, deadline);
    bool confirmed = false;
    ASSERT_TRUE(host.Admit("", &confirmed)) << host.FailedStep();
    EXPECT_TRUE(confirmed);
    std::string const image = ReadFile(fs::path(ZB_FIXTURE_DIR) / "sumcall.vi");
    std::vector<wire::HTPVIChannel> vis;
    for (int i = 0; i < kLoadVIs; ++i) {
        wire::HTPDownloadTail tail;
        tail.name = LoadName(i);
        tail.image.assign(image.begin(), image.end());
        // The 50 VIs share one image and differ in their name and in this first signature byte,
        // which can hold the index because it stays below 256.
        tail.signature[0] = uint8_t(i);
        // Host channels run from 1 to 50, one per VI. The counts per channel at the end depend on
        // their being different.
        std::optional<wire::HTPVIChannel> const vi = host.Download(tail, 1 + uint32_t(i));
        ASSERT_TRUE(vi) << tail.name << ": " << host.FailedStep() << ", error " << host.Error();
        EXPECT_EQ(host.State("download state", vi->host).value_or(0), kIdleState) << tail.name;
        ASSERT_TRUE(host.Attach(tail.name, vi->host)) << tail.name << ": error " << host.Error();
        vis.push_back(*vi);
    }
    wire::VIServerClient server;
    ASSERT_TRUE(Greeted(server, z.viPort));
    // An unanswered request becomes an empty list here, so the loop below reports the names as
    // missing.
    std::vector<std::string> const listed = ListedVIs(server, 0x501).value_or(std::vector<std::string>{});
    for (int i = 0; i < kLoadVIs; ++i)
        EXPECT_NE(std::find(listed.begin(), listed.end(), LoadName(i)), listed.end()) << LoadName(i) << " listed";

    // Round after round each VI runs once with its own N; a run's end is
    // awaited before the next request.
    for (int run = 0; run < kLoadRuns; ++run)
        for (int i = 0; i < kLoadVIs; ++i) {
            wire::HTPVIChannel const vi = vis[size_t(i)];
            // No N comes twice: run 2 of VI 7 uses 2 * 50 + 7 + 1 = 108, whose sum is 5886. A
            // value left over from an earlier run or taken from another VI cannot pass.
            int32_t const n = run * kLoadVIs + i + 1;
            SCOPED_TRACE(LoadName(i) + " run " + std::to_string(run));
            // The steps run from left to right and stop at the first failure, which is the one
            // FailedStep then names. N must be set before the run is asked for.
            ASSERT_TRUE(host.SetInt32(vi, 0, n) && host.Run(LoadName(i), vi.host) &&
                        host.State("run state", vi.host))
                << host.FailedStep() << ", error " << host.Error();
            std::optional<uint32_t> const end = host.State("run end state", vi.host);
            ASSERT_TRUE(end) << "no state block at the run's end";
            EXPECT_EQ(*end, kIdleState) << "idle at the run's end";
            // Index 0 is N and index 1 is Sum. The sum is read only after the end state, because
            // before it the run may not have written the result.
            EXPECT_EQ(host.ReadInt32(vi, 1).value_or(-1), SumTo(n));
        }
    for (wire::HTPVIChannel const vi : vis)
        ASSERT_TRUE(host.Close(vi)) << "host channel " << vi.host;
    ASSERT_TRUE(host.Ping()) << "all the target queued before the ping has come";

    int answers = 0;
    std::vector<uint32_t> const twice =
        AnsweredTwice(c, {wire::kHTPOpConfirmPasswordAck, wire::kHTPOpDownLoadAck, wire::kHTPOpAttachAck,
                          wire::kHTPOpUserUpdateDCODisplayAck, wire::kHTPOpDoRunCommandAck, wire::kHTPOpPingAck},
                      &answers);
    EXPECT_TRUE(twice.empty()) << twice.size() << " requests answered twice, the first "
                               << (twice.empty() ? 0 : twice.front());
    // Two answers belong to the password and the ping. Each VI adds two for its download and
    // attach, and two more per run for setting N and starting, so the sum is 2 + 50 * (2 + 40) =
    // 2102.
    EXPECT_EQ(answers, 2 + kLoadVIs * (2 + 2 * kLoadRuns)) << "every request answered once";
    std::map<uint32_t, int> const states = CountByHostChannel(c, wire::kHTPOpVIStateInfo);
    std::map<uint32_t, int> const closed = CountByHostChannel(c, wire::kHTPOpInstrumentClosed);
    for (wire::HTPVIChannel const vi : vis) {
        auto const count = [&](std::map<uint32_t, int> const& m) { return m.count(vi.host) ? m.at(vi.host) : 0; };
        // With 20 runs this is 41 blocks per channel.
        EXPECT_EQ(count(states), 1 + 2 * kLoadRuns) << "host channel " << vi.host << ": the download's, then two a run";
        EXPECT_EQ(count(closed), 1) << "host channel " << vi.host;
    }

    // Nothing is left: the VIs are neither attachable nor listed, and
    // requests on their channels go unanswered.
    for (int i = 0; i < kLoadVIs; ++i) {
        // A fresh session per attempt makes the error read below belong to this attach. It uses
        // the same connection, so the host is still admitted.
        wire::HTPHostSession probe(c, kWaitMs, deadline);
        EXPECT_FALSE(probe.Attach(LoadName(i), vis[size_t(i)].host));
        EXPECT_EQ(probe.Error(), kNotInMemoryErr) << LoadName(i);
    }
    // Taken after the failed attaches, whose answers are in the record too.
    size_t const received = c.Record().size();
    for (wire::HTPVIChannel const vi : vis) {
        wire::HTPHeader close;
        close.opCode = wire::kHTPOpCloseInstrument;
        close.hostChannelID = vi.host;
        close.channelID = vi.target;
        // Sent past the session, which would wait for an answer. The ping behind these requests is
        // the barrier: anything the target had answered to them would have raised the count below.
        c.SendNext(close);
    }
    wire::HTPHostSession barrier(c, kWaitMs, deadline);
    ASSERT_TRUE(barrier.Ping());
    EXPECT_EQ(c.Record().size(), received + 1) << "only the ping is answered";
    std::optional<std::vector<std::string>> const after = ListedVIs(server, 0x502);
    ASSERT_TRUE(after);
    for (std::string const& name : *after)
        EXPECT_EQ(name.rfind("sumcall-", 0), std::string::npos) << name << " is still listed";
}

// 64 KB of noise on a port, sent as long as the engine takes it.
void Noise(uint16_t port) {
    // The port is the seed, so the same port gets the same bytes each time.
    std::mt19937 random(port);
    wire::Bytes noise(64 * 1024);
    for (uint8_t& b : noise)
        b = static_cast<uint8_t>(random());
    wire::StreamSocket s;
    ASSERT_TRUE(s.Connect(kLoopback, port, kWaitMs));
    // The result is ignored, as the engine may close before it has taken all 65536 bytes. What it
    // sends back is read and dropped; only the close counts.
    s.SendAll(noise.data(), noise.size());
    wire::Bytes answer;
    int64_t const deadline = wire::SteadyNowMs() + kWaitMs;
    while (!s.PeerClosed() && wire::SteadyNowMs() < deadline)
        s.ReadSome(answer, deadline);
    EXPECT_TRUE(s.PeerClosed()) << "the engine closes on noise";
}

void BadBytes(ZbrtServers& z) {
    Noise(z.viPort);
    // Each noise is followed by a well-formed client on the same port, to show that only the noisy
    // connection was given up and not the listener.
    wire::VIServerClient c;
    EXPECT_TRUE(Greeted(c, z.viPort)) << "a well-formed client after the noise";
    EXPECT_TRUE(Pinged(c, 0x401));
    Noise(z.webPort);
    EXPECT_EQ(Get(z.webPort, "GET /index.html HTTP/1.0\r\n\r\n").status, 200);
    EXPECT_TRUE(z.Running());
    EXPECT_NE(z.DebugLog().find(">>>>>>>>WebServer Connection Closed: connInfo = "), std::string::npos)
        << "the web server's log names the connection it closed";
    Noise(z.hostPort);
    wire::HTPClient host;
    ASSERT_TRUE(host.Connect(kLoopback, z.hostPort, kWaitMs));
    ASSERT_TRUE(host.Greet(wire::kHTPBigEndianHost));
    EXPECT_TRUE(host.ReadGreetingAnswer(kWaitMs).has_value()) << "a well-formed host after the noise";
    EXPECT_TRUE(z.Running());
    EXPECT_NE(z.DebugLog().find("FPProtoSrvrEstablishAction: verifier failed"), std::string::npos)
        << "the host-target log names the greeting it refused";
}

void ShutdownWithClients(ZbrtServers& z) {
    wire::VIServerClient vi;
    ASSERT_TRUE(Greeted(vi, z.viPort));
    wire::StreamSocket web;
    ASSERT_TRUE(web.Connect(kLoopback, z.webPort, kWaitMs));
    // The empty line that ends a request's headers is missing, so the web server is still waiting
    // for the rest when the signal comes.
    std::string const partial = "GET /index.html HTTP/1.0\r\n";
    web.SendAll(reinterpret_cast<uint8_t const*>(partial.data()), partial.size());
    wire::HTPClient host;
    ASSERT_TRUE(host.Connect(kLoopback, z.hostPort, kWaitMs));
    ASSERT_TRUE(host.Greet(wire::kHTPBigEndianHost));
    ASSERT_TRUE(host.ReadGreetingAnswer(kWaitMs).has_value());
    // The clients stay open across the stop, so the exit must not depend on their leaving first.
    EXPECT_EQ(z.Stop(), 0) << "exit status 0 within the limit";
    EXPECT_TRUE(vi.AwaitClose(kWaitMs)) << "the VI-server client sees its connection closed";
    EXPECT_TRUE(host.AwaitClose(kWaitMs)) << "the host sees its connection closed";
    wire::Bytes rest;
    int64_t const deadline = wire::SteadyNowMs() + kWaitMs;
    while (!web.PeerClosed() && wire::SteadyNowMs() < deadline)
        web.ReadSome(rest, deadline);
    EXPECT_TRUE(web.PeerClosed()) << "the web client sees its connection closed";
}

struct Scenario {
    char const* name;
    bool needsCode;
    std::function<void(ZbrtServers&)> run;
};

// The test framework finds this function by the argument's type and prints the name in its
// messages; without it the struct would be shown as raw bytes.
void PrintTo(Scenario const& s, std::ostream* os) {
    *os << s.name;
}

std::vector<Scenario> Scenarios() {
    // The names become part of the test names, so they must be unique and hold only letters,
    // digits and underscores.
    return {
        {"GreetingAndProperties", false, GreetingAndProperties},
        {"OpenCallResult", true, OpenCallResult},
        {"ConcurrentCallers", true, ConcurrentCallers},
        {"RefusedByDefault", false, RefusedByDefault},
        {"HostRunsAVI", true, HostRunsAVI},
        {"HostRefused", false, HostRefused},
        {"HostLoad", true, HostLoad},
        {"StaticFile", false, StaticFile},
        {"BadBytes", false, BadBytes},
        {"ShutdownWithClients", false, ShutdownWithClients},
    };
}

class ServersEndToEndTest : public testing::TestWithParam<Scenario> {};

TEST_P(ServersEndToEndTest, RunsTheScenarioOnARunningEngine) {
    Scenario const& s = GetParam();
    // Decided before the sandbox is built, so a skipped scenario starts no process.
    if (s.needsCode && !kCodeBuilt)
        GTEST_SKIP() << "sumcall.vi's compiled code is x86-64 code, built for such hosts only";
    ZbrtServers z;
    ASSERT_TRUE(z.Start()) << "the servers did not report their ports; the child's last output:\n" << z.Console();
    s.run(z);
    // A fatal assertion in the scenario returns only to this point. The output is shown and the
    // engine still stopped and checked below.
    if (HasFailure())
        ADD_FAILURE() << "the child's last output:\n" << z.Console();
    // The engine has to be down before the next checks, which look at its complete output and at
    // the leak reports in its temporary folder.
    EXPECT_EQ(z.Stop(), 0) << z.Console();
    zbrt_exit::ExpectCleanExit(z.Console(), true);
    for (char const* leaks : {"zbThreadLeaks.txt", "zbMutexLeaks.txt", "zbEventLeaks.txt"})
        EXPECT_EQ(ReadFile(z.Engine("/c/tmp") / leaks), "") << leaks;
}

INSTANTIATE_TEST_SUITE_P(Zbrt, ServersEndToEndTest, testing::ValuesIn(Scenarios()),
                         [](testing::TestParamInfo<Scenario> const& info) { return std::string(info.param.name); });

// A restart on the ports of the run before while the connections that run
// closed at its shutdown are in TIME-WAIT: every listener binds again.
TEST(ServersRestartTest, ARestartWithinTimeWaitListensOnTheSamePorts) {
    ZbrtServers z;
    ASSERT_TRUE(z.Start()) << "the servers did not report their ports; the child's last output:\n" << z.Console();
    // Copied now, because the second Start overwrites the members.
    uint16_t const ports[] = {z.viPort, z.webPort, z.hostPort};
    ShutdownWithClients(z);
    std::string ini = ReadFile(z.Engine("/c/ql-rt.ini"));
    char const* const keys[] = {"server.tcp.port=", "WebServer.Port=", "RT_FPProtocol.Port="};
    for (int i = 0; i < 3; ++i) {
        std::string const key = keys[i];
        // The line end makes the match a port of exactly 0. The replacement covers the key and the
        // one digit and leaves the line end, so "server.tcp.port=0" becomes
        // "server.tcp.port=40123" for a port 40123.
        size_t const at = ini.find(key + "0\n");
        ASSERT_NE(at, std::string::npos) << key;
        ini.replace(at, key.size() + 1, key + std::to_string(ports[i]));
    }
    std::ofstream(z.Engine("/c/ql-rt.ini")) << ini;
    // The lines of the run before must not be read as the new run's.
    fs::remove(z.Engine("/stdout.txt"));
    ASSERT_TRUE(z.Start()) << "the servers did not listen again; the child's last output:\n" << z.Console();
    EXPECT_EQ(z.viPort, ports[0]);
    EXPECT_EQ(z.webPort, ports[1]);
    EXPECT_EQ(z.hostPort, ports[2]);
    EXPECT_EQ(z.Stop(), 0) << z.Console();
}

}  // namespace
