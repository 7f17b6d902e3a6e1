// zbrt with its web server on: a child process over a fresh sandbox root
// serves a file of its web root over HTTP/1.0 on the port the system chose
// (read from its debug log), logs the request and stops on SIGTERM. A child
// that outlives its time limit is killed and the test fails.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/ZbrtChild.h"
#include "app/ZbrtExitChecks.h"
#include "wire/FPPClient.h"
#include "wire/HttpClient.h"

namespace fs = std::filesystem;

namespace ZB_FILE_LOCAL {

using Clock = std::chrono::steady_clock;
constexpr auto kStartLimit = std::chrono::seconds(30);
constexpr auto kStopLimit = std::chrono::seconds(10);
constexpr char kListening[] = "Web Listener Created on Port ";

std::string ReadFile(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class WebServerEndToEndTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zbweb-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        for (char const* dir : {"/c/ql-rt/system", "/c/tmp", "/c/www/docs", "/home", "/tmpdir"})
            fs::create_directories(Engine(dir));
        fs::copy_file(fs::path(ZB_FIXTURE_DIR) / "rtapp.rsc", Engine("/c/ql-rt/system/rtapp.rsc"));
        std::ofstream(Engine("/c/www/hello.txt")) << "hello from zbrt";
        std::ofstream(Engine("/c/ql-rt.ini"))
            << "[zbrt]\ndebugging=True\nDPrintfLogging=True\nWebServer.Enabled=True\nWebServer.Port=0\n"
               "RT_FPProtocol.Port=0\n"
               "WebServer.RootPath=\"/c/www\"\nWebServer.LogEnabled=True\nWebServer.LogPath=\"/c/tmp/web.log\"\n";
    }
    void TearDown() override {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    fs::path Engine(char const* path) const { return m_root / (path + 1); }

    void Start() {
        m_pid = zbrt_child::Spawn(m_root);
    }
    // The port of the engine's listener once its debug log names it; 0 when
    // the engine does not start listening in time.
    uint16_t ListeningPort() {
        auto const deadline = Clock::now() + kStartLimit;
        while (Clock::now() < deadline) {
            std::error_code ec;
            for (auto const& entry : fs::directory_iterator(Engine("/c/tmp"), ec)) {
                std::string const log = ReadFile(entry.path());
                size_t const at = log.find(kListening);
                if (at != std::string::npos && log.find('\n', at) != std::string::npos)
                    return static_cast<uint16_t>(std::atoi(log.c_str() + at + sizeof kListening - 1));
            }
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }
    // The exit status after SIGTERM; -1 when killed or signalled.
    int Stop() {
        kill(m_pid, SIGTERM);
        auto const deadline = Clock::now() + kStopLimit;
        int raw = 0;
        while (Clock::now() < deadline) {
            if (waitpid(m_pid, &raw, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    std::string Console() const {
        return "--- stdout\n" + ReadFile(m_root / "stdout.txt") + "--- stderr\n" + ReadFile(m_root / "stderr.txt");
    }

    fs::path m_root;
    pid_t m_pid = -1;
};

TEST_F(WebServerEndToEndTest, ServesAFileOfItsRootAndLogsIt) {
    Start();
    ASSERT_GT(m_pid, 0);
    uint16_t const port = ListeningPort();
    ASSERT_NE(port, 0) << Console();
    wire::HttpReply const file = wire::ParseHttpReply(
        wire::HttpExchange(0x7F000001, port, "GET /hello.txt HTTP/1.0\r\n\r\n", 20000).bytes);
    EXPECT_EQ(file.statusLine, "HTTP/1.0 200 OK");
    EXPECT_EQ(file.body, "hello from zbrt");
    EXPECT_EQ(wire::ParseHttpReply(wire::HttpExchange(0x7F000001, port, "GET /docs HTTP/1.0\r\n\r\n", 20000).bytes)
                  .Header("Location"),
              "/docs/");
    EXPECT_EQ(wire::HttpExchange(0x7F000001, port, "GET /../ql-rt.ini\r\n", 20000).bytes.find("[zbrt]"),
              std::string::npos);
    EXPECT_EQ(Stop(), 0) << Console();
    zbrt_exit::ExpectCleanExit(Console(), true);
    std::string const log = ReadFile(Engine("/c/tmp/web.log"));
    EXPECT_NE(log.find("\"GET /hello.txt HTTP/1.0\" 200 "), std::string::npos) << log;
}

// The web server hands "FPP" over to the front-panel protocol: the client
// is answered its open and acknowledged every five messages.
TEST_F(WebServerEndToEndTest, FPPRequestBecomesAFrontPanelConnection) {
    Start();
    ASSERT_GT(m_pid, 0);
    uint16_t const port = ListeningPort();
    ASSERT_NE(port, 0) << Console();
    {
        wire::FPPClient client;
        ASSERT_TRUE(client.Open(0x7F000001, port, 20000)) << Console();
        ASSERT_TRUE(client.SendOpen("e2e"));
        wire::FPPFrame const* const reply = client.AwaitOp(wire::kFPPOpServerOpenReply, 20000);
        ASSERT_NE(reply, nullptr) << Console();
        EXPECT_EQ(reply->Error(), 0);
        for (uint32_t i = 1; i <= 5; ++i)
            client.Send(13, {i});
        wire::FPPFrame const* const ack = client.AwaitOp(wire::kFPPOpAckWindow, 20000);
        ASSERT_NE(ack, nullptr) << Console();
        EXPECT_EQ(ack->RefSeqNo(), 5u);
    }
    // The engine closes the connection the client left before it stops.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Stop(), 0) << Console();
    zbrt_exit::ExpectCleanExit(Console(), true);
}

}  // namespace ZB_FILE_LOCAL
