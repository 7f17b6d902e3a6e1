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
        std::filesystem::create_directories(m_box.Host("/c/www"));
        std::filesystem::create_directories(m_box.Host("/c/tmp"));
        m_savedSettings = gWeb.settings;
        ASSERT_EQ(InitWebServer(), mgNoErr);
        OwnedPath root = Owned(0, {"c", "www"});
        OwnedPath log = Owned(0, {"c", "tmp", "web.log"});
        ASSERT_EQ(WebServerSetRootPath(root.get()), mgNoErr);
        ASSERT_EQ(WebServerSetLogPath(log.get()), mgNoErr);
        gWeb.settings.tcpAccessText = {"+*"};
        m_savedListen = gWebServerListenAddress;
        gWebServerListenAddress = kLoopback;
        SetWebServerPortInUse(0);
        Start();
    }
    void TearDown() override {
        WebServerQuit();
        UninitWebServer();
        gWeb.settings = m_savedSettings;
        gWebServerListenAddress = m_savedListen;
        NCUninit();
        PlatformSetNameService(nullptr);
        EndOccurrences();
    }

    // Compiles the lists from their texts and turns the server on.
    void Start() {
        ASSERT_EQ(WebServerCompileTcpAccess(), mgNoErr);
        ASSERT_EQ(WebServerCompileViAccess(), mgNoErr);
        ASSERT_EQ(WebServerSetStatus(1), mgNoErr);
        m_port = gWeb.portInUse;
        ASSERT_NE(m_port, 0);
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
    uint32_t m_savedListen = 0;
    WebServerSettings m_savedSettings;
};
