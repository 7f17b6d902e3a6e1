// A development host starts, retries and resumes a VI on a running zbrt
// with the execution requests of the host-target protocol alone (go rights,
// the go procedure, retry, resume) and profiles it, and reads and sets the
// target's preferences: a child process over a fresh sandbox
// root, reached by the wire kit's host over a real socket. Every wait has a
// deadline and a failure shows the child's last output.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "app/ZbrtChild.h"
#include "app/ZbrtExitChecks.h"
#include "wire/HTPClient.h"
#include "wire/HTPHostSession.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStartLimit = std::chrono::seconds(60);
constexpr auto kStopLimit = std::chrono::seconds(10);
constexpr int kWaitMs = 30000;
constexpr uint32_t kLoopback = 0x7F000001;
constexpr char kHostLine[] = "Host-target listener on 127.0.0.1:";
constexpr char kVIName[] = "sumcall.vi";

#ifdef ZB_CODE_BLOBS_BUILT
constexpr bool kCodeBuilt = true;
#else
constexpr bool kCodeBuilt = false;
#endif

// The requests and their answers.
enum : uint32_t {
    kOpSetVIState = 27,
    kOpCanGo = 33,
    kOpCallGoProc = 34,
    kOpResume = 38,
    kOpRetryCore = 42,
    kOpTurnProfileOn = 69,
    kOpTurnProfileOff = 70,
    kOpReqProfileData = 71,
    kOpCanGoAck = 1142,
    kOpCallGoProcAck = 1143,
    kOpResumeAck = 1147,
    kOpRetryCoreAck = 1154,
    kOpSetInstrStateAck = 1132,
    kOpRetProfileData = 1196,
    kOpGetCfgInfo = 78,
    kOpSendCfgInfo = 79,
    kOpDownloadErrorList = 91,
    kOpGetCfgInfoAck = 1202,
};
constexpr uint32_t kIdleState = 1;
constexpr uint32_t kSuspendedState = 7;
constexpr int32_t kNotRunnableErr = 1000;
constexpr int32_t kProfilingOffErr = 1;
constexpr size_t kProfileRecordBytes = 12;  // the option record alone

std::string ReadFile(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// zbrt over a root of its own with sumcall.vi's image at hand and its
// host-target listener on a port the system chooses.
class ZbrtHost {
public:
    ZbrtHost() {
        std::string pattern = (fs::temp_directory_path() / "zbhost-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        m_root = pattern;
        for (char const* dir : {"/c/ql-rt/system", "/c/tmp", "/home", "/tmpdir"})
            fs::create_directories(Engine(dir));
        fs::copy_file(fs::path(ZB_FIXTURE_DIR) / "rtapp.rsc", Engine("/c/ql-rt/system/rtapp.rsc"));
        std::ofstream(Engine("/c/ql-rt.ini")) << "[zbrt]\ndebugging=True\nDPrintfLogging=True\nRT_FPProtocol.Port=0\n";
    }
    ~ZbrtHost() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        std::error_code ec;
        if (!m_root.empty())
            fs::remove_all(m_root, ec);
    }
    ZbrtHost(ZbrtHost const&) = delete;
    ZbrtHost& operator=(ZbrtHost const&) = delete;

    fs::path Engine(char const* path) const { return m_root / (path + 1); }

    // True once the listener's line names its port.
    bool Start() {
        if (m_root.empty())
            return false;
        m_pid = zbrt_child::Spawn(m_root);
        if (m_pid < 0)
            return false;
        auto const deadline = Clock::now() + kStartLimit;
        while (Clock::now() < deadline && Running()) {
            std::string const text = ReadFile(m_root / "stdout.txt");
            size_t const at = text.find(kHostLine);
            if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
                port = static_cast<uint16_t>(std::atoi(text.c_str() + at + std::strlen(kHostLine)));
                return port != 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool Running() {
        if (m_pid <= 0)
            return false;
        int raw = 0;
        if (waitpid(m_pid, &raw, WNOHANG) != m_pid)
            return true;
        m_pid = -1;
        m_status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return false;
    }
    // The exit status after SIGTERM; -1 when killed, signalled or late.
    int Stop() {
        if (m_pid <= 0)
            return m_status;
        kill(m_pid, SIGTERM);
        auto const deadline = Clock::now() + kStopLimit;
        while (Clock::now() < deadline) {
            if (!Running())
                return m_status;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    std::string DebugLog() const {
        std::error_code ec;
        for (auto const& entry : fs::directory_iterator(Engine("/c/tmp"), ec)) {
            std::string const name = entry.path().filename().string();
            if (name.size() > 8 && name.compare(name.size() - 8, 8, "_cur.txt") == 0)
                return ReadFile(entry.path());
        }
        return {};
    }
    std::string Console() const {
        return "--- stdout\n" + ReadFile(m_root / "stdout.txt") + "--- stderr\n" + ReadFile(m_root / "stderr.txt") +
               "--- debug log\n" + DebugLog();
    }

    uint16_t port = 0;

private:
    fs::path m_root;
    pid_t m_pid = -1;
    int m_status = -1;
};

wire::HTPHeader OnVI(uint32_t opCode, wire::HTPVIChannel vi) {
    wire::HTPHeader h;
    h.opCode = opCode;
    h.hostChannelID = vi.host;
    h.channelID = vi.target;
    return h;
}

// A host admitted to the child with sumcall.vi downloaded and attached.
class HostExecEndToEndTest : public testing::Test {
protected:
    void SetUp() override {
        if (!kCodeBuilt)
            GTEST_SKIP() << "sumcall.vi's compiled code is x86-64 code, built for such hosts only";
        ASSERT_TRUE(m_zbrt.Start()) << "no listener line; the child's last output:\n" << m_zbrt.Console();
        ASSERT_TRUE(m_client.Connect(kLoopback, m_zbrt.port, kWaitMs));
        bool confirmed = false;
        ASSERT_TRUE(m_host.Admit("", &confirmed)) << m_host.FailedStep();
        wire::HTPDownloadTail tail = m_tail;
        tail.name = kVIName;
        std::string const image = ReadFile(fs::path(ZB_FIXTURE_DIR) / kVIName);
        tail.image.assign(image.begin(), image.end());
        std::optional<wire::HTPVIChannel> const vi = m_host.Download(tail, 1);
        ASSERT_TRUE(vi) << m_host.FailedStep() << ", error " << m_host.Error();
        m_vi = *vi;
        ASSERT_EQ(m_host.State("download state", m_vi.host).value_or(0), kIdleState);
        ASSERT_TRUE(m_host.Attach(kVIName, m_vi.host)) << "error " << m_host.Error();
    }
    void TearDown() override {
        if (IsSkipped())
            return;
        if (HasFailure())
            ADD_FAILURE() << "the child's last output:\n" << m_zbrt.Console();
        EXPECT_EQ(m_zbrt.Stop(), 0) << m_zbrt.Console();
        zbrt_exit::ExpectCleanExit(m_zbrt.Console(), true);
    }

    // The request on the VI and its answer's error; -1 when unanswered.
    int32_t Ask(wire::HTPHeader const& request, uint32_t answer) {
        uint32_t const seq = m_client.SendNext(request);
        std::optional<wire::HTPMessage> const m = m_client.Await(answer, seq, kWaitMs);
        return m ? m->header.error : -1;
    }

    // The host's go: the rights first, which mark the VI running so that
    // a second asking is refused, then the go procedure at the priority.
    void Go(int32_t n) {
        ASSERT_TRUE(m_host.SetInt32(m_vi, 0, n)) << "error " << m_host.Error();
        Go();
    }
    void Go() {
        EXPECT_EQ(Ask(OnVI(kOpCanGo, m_vi), kOpCanGoAck), 0);
        EXPECT_EQ(Ask(OnVI(kOpCanGo, m_vi), kOpCanGoAck), kNotRunnableErr) << "the VI runs now";
        wire::HTPHeader go = OnVI(kOpCallGoProc, m_vi);
        go.SetHalf(48, 1);
        EXPECT_EQ(Ask(go, kOpCallGoProcAck), 0);
    }

    // The download request; a test sets it before SetUp.
    wire::HTPDownloadTail m_tail;
    ZbrtHost m_zbrt;
    wire::HTPClient m_client;
    wire::HTPHostSession m_host{m_client, kWaitMs};
    wire::HTPVIChannel m_vi;
};

// The go rights take the VI from idle to running, the go procedure starts
// it, and its end brings the idle state block and the sum.
TEST_F(HostExecEndToEndTest, AGoRunsTheVIToItsEnd) {
    Go(10);
    std::optional<uint32_t> const end = m_host.State("run end state", m_vi.host);
    ASSERT_TRUE(end) << "no state block at the run's end";
    EXPECT_EQ(*end, kIdleState);
    EXPECT_EQ(m_host.ReadInt32(m_vi, 1).value_or(-1), 55);
    // Once more: the rights are given again after the end.
    Go(4);
    EXPECT_EQ(m_host.State("second run end state", m_vi.host).value_or(0), kIdleState);
    EXPECT_EQ(m_host.ReadInt32(m_vi, 1).value_or(-1), 10);
}

// A VI that is not executable has no go rights.
TEST_F(HostExecEndToEndTest, AVIThatCannotRunHasNoGoRights) {
    wire::HTPHeader bad = OnVI(kOpSetVIState, m_vi);
    bad.Param(40) = 0;
    EXPECT_EQ(Ask(bad, kOpSetInstrStateAck), 0);
    EXPECT_EQ(Ask(OnVI(kOpCanGo, m_vi), kOpCanGoAck), kNotRunnableErr);
}

// A retry or resume of a VI that holds no suspended element, idle or only
// marked suspended by the host, changes nothing: it is answered, the
// missing element is reported, and the VI runs as before.
TEST_F(HostExecEndToEndTest, RetryAndResumeOfAVIWithoutASuspendedElementChangeNothing) {
    for (uint32_t state : {kIdleState, kSuspendedState}) {
        wire::HTPHeader set = OnVI(kOpSetVIState, m_vi);
        set.Param(40) = state;
        EXPECT_EQ(Ask(set, kOpSetInstrStateAck), 0);
        EXPECT_EQ(Ask(OnVI(kOpRetryCore, m_vi), kOpRetryCoreAck), 0) << "state " << state;
        EXPECT_EQ(Ask(OnVI(kOpResume, m_vi), kOpResumeAck), 0) << "state " << state;
    }
    EXPECT_TRUE(m_host.Ping());
    EXPECT_TRUE(m_zbrt.Running());
    std::string const log = m_zbrt.DebugLog();
    EXPECT_NE(log.find("CodeRetryMsg returned NULL"), std::string::npos);
    EXPECT_NE(log.find("CodeResumeMsg returned NULL"), std::string::npos);
    wire::HTPHeader idle = OnVI(kOpSetVIState, m_vi);
    idle.Param(40) = kIdleState;
    EXPECT_EQ(Ask(idle, kOpSetInstrStateAck), 0);
    Go(3);
    EXPECT_EQ(m_host.State("run end state", m_vi.host).value_or(0), kIdleState);
    EXPECT_EQ(m_host.ReadInt32(m_vi, 1).value_or(-1), 6);
}

// The host's profile switch: while it is on a snapshot comes as its size
// and records; once it is off the snapshot fails and its answer is a
// header with that error alone.
TEST_F(HostExecEndToEndTest, AProfileSnapshotFollowsTheHostsSwitch) {
    wire::HTPHeader on;
    on.opCode = kOpTurnProfileOn;
    m_client.SendNext(on, wire::Bytes(kProfileRecordBytes, 0));
    Go(10);
    EXPECT_EQ(m_host.State("run end state", m_vi.host).value_or(0), kIdleState);
    wire::HTPHeader ask;
    ask.opCode = kOpReqProfileData;
    std::optional<wire::HTPMessage> const snapshot =
        m_client.Await(kOpRetProfileData, m_client.SendNext(ask), kWaitMs);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->header.error, 0);
    ASSERT_GE(snapshot->tail.size(), 4u);
    wire::Reader r(snapshot->tail);
    EXPECT_EQ(r.U32(), snapshot->tail.size() - 4) << "the size of the records, then the records";

    wire::HTPHeader off;
    off.opCode = kOpTurnProfileOff;
    m_client.SendNext(off);
    std::optional<wire::HTPMessage> const none =
        m_client.Await(kOpRetProfileData, m_client.SendNext(ask), kWaitMs);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->header.error, kProfilingOffErr);
    EXPECT_TRUE(none->tail.empty());
}

// A download that carries the host's panel data: the values go into the
// VI's data space, and a go without setting the control runs with them.
class HostPanelDataTest : public HostExecEndToEndTest {
protected:
    HostPanelDataTest() {
        m_tail.fpHeap = 1;
        m_tail.panelData = wire::Writer().I32(2).I32(0).I32(4).I32(7).I32(1).I32(4).I32(0).bytes();
    }
};

TEST_F(HostPanelDataTest, ADownloadsPanelDataBecomesTheVIsValues) {
    EXPECT_EQ(m_host.ReadInt32(m_vi, 0).value_or(-1), 7);
    Go();
    EXPECT_EQ(m_host.State("run end state", m_vi.host).value_or(0), kIdleState);
    EXPECT_EQ(m_host.ReadInt32(m_vi, 1).value_or(-1), 28);
}

}  // namespace

// A host admitted to the child, without a VI.
class HostPrefsEndToEndTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_zbrt.Start()) << "no listener line; the child's last output:\n" << m_zbrt.Console();
        ASSERT_TRUE(m_client.Connect(kLoopback, m_zbrt.port, kWaitMs));
        bool confirmed = false;
        ASSERT_TRUE(m_host.Admit("", &confirmed)) << m_host.FailedStep();
    }
    void TearDown() override {
        if (HasFailure())
            ADD_FAILURE() << "the child's last output:\n" << m_zbrt.Console();
        EXPECT_EQ(m_zbrt.Stop(), 0) << m_zbrt.Console();
        zbrt_exit::ExpectCleanExit(m_zbrt.Console(), true);
    }

    // The value field of the token in the target's preference record: its
    // bytes, or nothing when the record lacks it or is unanswered.
    std::optional<wire::Bytes> SentValue(int32_t token) {
        wire::HTPHeader ask;
        ask.opCode = kOpGetCfgInfo;
        std::optional<wire::HTPMessage> const m = m_client.Await(kOpGetCfgInfoAck, m_client.SendNext(ask), kWaitMs);
        if (!m || m->header.error != 0)
            return std::nullopt;
        wire::Reader r(m->tail);
        if (r.U32() != 1 || r.U32() != 1)
            return std::nullopt;
        uint32_t const items = r.U32();
        r.U32();
        for (uint32_t i = 0; i < items && r.Ok(); ++i) {
            int32_t const found = r.I32();
            wire::Bytes const value = r.Raw(r.U32());
            r.Raw(r.U32());
            if (found == token)
                return value;
        }
        return std::nullopt;
    }
    void SendRecord(wire::Bytes const& body) {
        wire::HTPHeader set;
        set.opCode = kOpSendCfgInfo;
        m_client.SendNext(set, body);
    }

    ZbrtHost m_zbrt;
    wire::HTPClient m_client;
    wire::HTPHostSession m_host{m_client, kWaitMs};
};

wire::Bytes Words(std::initializer_list<int32_t> words) {
    wire::Bytes out;
    for (int32_t w : words)
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> shift));
    return out;
}

// The host sets the VI server's port by the record and reads it back in the
// target's answer; a record cut short and a list of error texts change
// nothing the host reads and leave the target answering.
TEST_F(HostPrefsEndToEndTest, APortSetByTheHostIsTheOneItReadsBack) {
    std::optional<wire::Bytes> const before = SentValue(207);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->size(), 4u);
    // One kind-1 section: token 207, the value 4567, no default; no name.
    wire::Bytes const record = Words({1, 1, 1, 16, 207, 4, 4567, 0, 4, 0, 0, 0, 0});
    SendRecord(wire::Bytes(record.begin(), record.begin() + 20));
    EXPECT_EQ(SentValue(207), before);
    SendRecord(record);
    EXPECT_EQ(SentValue(207), Words({4567}));
    wire::HTPHeader texts;
    texts.opCode = kOpDownloadErrorList;
    wire::Bytes list = Words({1, 56, 6});
    for (char c : std::string("%s%n%p"))
        list.push_back(static_cast<uint8_t>(c));
    m_client.SendNext(texts, list);
    m_client.SendNext(texts, Words({9}));
    EXPECT_EQ(SentValue(207), Words({4567}));
}
