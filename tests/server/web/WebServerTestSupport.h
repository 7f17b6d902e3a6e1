// The engine's web server over loopback in a fresh host root: the socket
// layer with this test's thread as the user-interface thread, the root
// "/c/www" and the log "/c/tmp/web.log", a listener on a port the system
// chooses. Raw clients run on their own threads while this thread serves.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "manager/net/TCPConnections.h"
#include "manager/threads/OccurrenceManager.h"
#include "platform/HostRootSandbox.h"
#include "server/web/WebConnInfo.h"
#include "server/web/WebLog.h"
#include "server/web/WebServer.h"
#include "support/HookSlotsRestored.h"
#include "support/PathTestSupport.h"
#include "support/SocketTestSupport.h"
#include "support/TestThreads.h"
#include "wire/HttpClient.h"

inline constexpr int kHttpWaitMs = 20000;

// The web server itself, for a fixture whose socket layer and occurrences
// are up: root "/c/www" and log "/c/tmp/web.log" of the host root, every
// peer admitted, listening on loopback on a port the system chooses. Start
// and TurnOn assert: call them under ASSERT_NO_FATAL_FAILURE.
class LoopbackWebServer {
public:
    void Start(HostRootSandbox const& box) {
        std::filesystem::create_directories(box.Host("/c/www"));
        std::filesystem::create_directories(box.Host("/c/tmp"));
        m_savedSettings = gWeb.settings;
        m_savedListen = gWebServerListenAddress;
        m_started = true;
        ASSERT_EQ(InitWebServer(), mgNoErr);
        OwnedPath root = Owned(0, {"c", "www"});
        OwnedPath log = Owned(0, {"c", "tmp", "web.log"});
        ASSERT_EQ(WebServerSetRootPath(root.get()), mgNoErr);
        ASSERT_EQ(WebServerSetLogPath(log.get()), mgNoErr);
        gWeb.settings.tcpAccessText = {"+*"};
        gWebServerListenAddress = kLoopback;
        SetWebServerPortInUse(0);
        TurnOn();
    }
    void Stop() {
        if (!m_started)
            return;
        WebServerQuit();
        UninitWebServer();
        gWeb.settings = m_savedSettings;
        gWebServerListenAddress = m_savedListen;
        m_started = false;
    }
    // Compiles the lists from their texts and turns the server on.
    void TurnOn() {
        ASSERT_EQ(WebServerCompileTcpAccess(), mgNoErr);
        ASSERT_EQ(WebServerCompileViAccess(), mgNoErr);
        ASSERT_EQ(WebServerSetStatus(1), mgNoErr);
        ASSERT_NE(gWeb.portInUse, 0);
    }
    uint16_t Port() const { return gWeb.portInUse; }

private:
    bool m_started = false;
    uint32_t m_savedListen = 0;
    WebServerSettings m_savedSettings;
};

class WebServerTest : public testing::Test {
protected:
    // The hooks as the test found them, put back after it.
    HookSlotsRestored const m_hooks;

    void SetUp() override {
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        ASSERT_EQ(InitOccurrences(), mgNoErr);
        PlatformSetNameService(TestNameService::Service());
        NCPreInit();
        ASSERT_EQ(NCInit(), mgNoErr);
        ASSERT_NO_FATAL_FAILURE(m_web.Start(m_box));
        m_port = m_web.Port();
    }
    void TearDown() override {
        m_web.Stop();
        NCUninit();
        PlatformSetNameService(nullptr);
        EndOccurrences();
    }

    // Compiles the lists from their texts and turns the server on.
    void Start() {
        ASSERT_NO_FATAL_FAILURE(m_web.TurnOn());
        m_port = m_web.Port();
    }

    void WriteRoot(std::string const& name, std::string const& bytes) {
        std::filesystem::path const p = m_box.Host("/c/www/" + name);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }

    // Runs the engine's completions until done or the bound.
    static bool Pump(std::function<bool()> const& done, int ms = 60000) {
        return WaitFor(done, std::chrono::milliseconds(ms), OccurProcessCurrentGroup, std::chrono::microseconds(200));
    }
    // Each body on its own thread while this thread serves.
    void RunClients(int n, std::function<void(int)> const& body) {
        std::atomic<int> done{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < n; ++i)
            threads.emplace_back([&, i] {
                body(i);
                ++done;
            });
        EXPECT_TRUE(Pump([&] { return done.load() == n; }));
        for (std::thread& t : threads)
            t.join();
    }
    wire::HttpExchangeResult Exchange(std::string const& request, int byteDelayMs = 0) {
        wire::HttpExchangeResult r;
        RunClients(1, [&](int) { r = wire::HttpExchange(kLoopback, m_port, request, kHttpWaitMs, byteDelayMs); });
        return r;
    }
    wire::HttpReply Get(std::string const& url, std::string const& headers = {}) {
        return wire::ParseHttpReply(Exchange("GET " + url + " HTTP/1.0\r\n" + headers + "\r\n").bytes);
    }
    // Until every record is gone.
    bool AllClosed() {
        return Pump([] { return gWeb.openConnections == 0; }, kHttpWaitMs);
    }
    std::string Log() const { return m_box.Read("/c/tmp/web.log"); }

    HostRootSandbox m_box;
    uint16_t m_port = 0;

private:
    LoopbackWebServer m_web;
};
