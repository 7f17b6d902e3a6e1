// The configuration pass, turning the server on and off, the MIME list and
// the entries the application properties reach the server through.
#include <functional>
#include <type_traits>

#include "editor/StartupStepHooks.h"
#include "editor/base/MainEventServices.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "server/vis/StrArrayTestSupport.h"
#include "server/vis/app/AppProperties.h"
#include "server/vis/app/AppServerHooks.h"
#include "server/web/WebFiles.h"
#include "server/web/WebPanelImages.h"
#include "server/web/WebServerServices.h"
#include "server/web/WebServerTestSupport.h"
#include "support/TestConfig.h"

namespace ZB_FILE_LOCAL {

// SetUp of WebServerTest has already turned the server on, with its root at /c/www and its log
// off, so each test starts from a listening server. Tests that need the state the configuration
// pass alone leaves behind call Reinit first.
class WebServerConfigTest : public WebServerTest {
protected:
    // The configuration pass again, the server off.
    void Reinit() {
        // The same order as LoopbackWebServer::Stop: the server is turned off before its state is
        // taken down, and only then configured anew.
        WebServerQuit();
        UninitWebServer();
        ASSERT_EQ(InitWebServer(), mgNoErr);
    }
};

// The application properties' hooks as this test found them.
class SavedAppServerHooks {
public:
    // Each slot is named by hand; one that is not listed here is not put back by this object.
    SavedAppServerHooks() {
        AppServerHooks& h = GetAppServerHooks();
        Save(h.webServerRunning);
        Save(h.webServerEnable);
        Save(h.webServerPort);
        Save(h.webSetServerPort);
        Save(h.getWebServerStatus);
        Save(h.webServerSetRootPath);
        Save(h.getWebServerLogStatus);
        Save(h.webServerSetLogging);
        Save(h.webServerSetLogPath);
        Save(h.webServerTimeout);
        Save(h.webServerSetTimeout);
        Save(h.webServerAccessText);
        Save(h.webServerSetAccessText);
    }
    // Runs when the test body ends, also after a failed ASSERT, and so before TearDown stops the
    // server.
    ~SavedAppServerHooks() {
        for (auto const& restore : m_restore)
            restore();
    }
    SavedAppServerHooks(SavedAppServerHooks const&) = delete;
    SavedAppServerHooks& operator=(SavedAppServerHooks const&) = delete;

private:
    // The slots hold functions of different types, so each restore step is wrapped as a plain
    // void() closure that one vector can keep.
    template <class Fn>
    void Save(HookSlot<Fn>& slot) {
        Fn const saved = slot.load();
        // The value is captured by copy, as it was before the test changed it. The slot is
        // captured by reference and must outlive this object.
        m_restore.push_back([&slot, saved] { slot.store(saved); });
    }
    std::vector<std::function<void()>> m_restore;
};

// A failed read gives the single name "absent", which shows up plainly when compared with the
// expected path.
std::vector<std::string> StoredPathNames(char const* key) {
    Path_t** p = nullptr;
    std::vector<std::string> out{"absent"};
    if (CfgGetDefault(kCfgPath, CfgKey(key).text, &p) == mgNoErr)
        out = Names(p);
    // The names have been copied into strings by now, so the path can go whichever way the read
    // went.
    FDestroyPath(&p);
    return out;
}

// Gives -1 when the read fails, so a stored -1 could not be told from a missing entry; the tests
// here expect 1 and 30.
int32_t StoredWord(int32_t type, char const* key) {
    int32_t v = -1;
    return CfgGetDefault(type, CfgKey(key).text, &v) == mgNoErr ? v : -1;
}

TEST_F(WebServerConfigTest, DefaultsOfTheConfigurationPass) {
    Reinit();
    WebServerSettings const& s = gWeb.settings;
    // The pass only configures: nothing listens until the status is set to 1.
    EXPECT_EQ(gWeb.listener, 0u);
    // Start of the fixture had set port 0, so 80 shows that the pass put the port back.
    EXPECT_EQ(gInUseWebServerPort, 80);
    // Held in milliseconds, while the timeout property and the stored entry count in seconds.
    EXPECT_EQ(s.timeoutMs, 60000);
    EXPECT_EQ(s.maxHeaderBytes, 8192);
    EXPECT_EQ(s.maxBodyBytes, 1 << 20);
    EXPECT_EQ(s.maxConnections, 64);
    EXPECT_EQ(s.tcpAccessText, std::vector<std::string>{"+*"});
    EXPECT_EQ(s.viAccessText, std::vector<std::string>{"+*"});
    EXPECT_EQ(s.directoryIndex, "index.html");
    EXPECT_EQ(s.imgType, kWebImageJPEG);
    EXPECT_EQ(s.depth, 0);
    EXPECT_EQ(s.quality, 80);
    EXPECT_EQ(s.compression, -1);
    EXPECT_EQ(s.refreshMs, 2000);
    EXPECT_EQ(s.lifespan, 60);
    EXPECT_EQ(s.full, 0);
    EXPECT_EQ(s.postEnabled, 0);
    // rfind with position 0 can match only at the very start, so this checks the prefix and leaves
    // the text after the slash open.
    EXPECT_EQ(gWeb.serverName.rfind("Zembrol/", 0), 0u);
    EXPECT_EQ(gWebServerInitErr, mgNoErr);
}

TEST_F(WebServerConfigTest, TcpListStaysEmptyUntilTheServerIsTurnedOn) {
    Reinit();
    // The text list already holds "+*", but its compiled form does not exist yet, and a null list
    // refuses even loopback.
    EXPECT_EQ(gWeb.tcpAccess, nullptr);
    EXPECT_FALSE(ZBSTcpAccessAllowed(gWeb.tcpAccess, kLoopback, 1));
    OwnedPath root = Owned(0, {"c", "www"});
    ASSERT_EQ(WebServerSetRootPath(root.get()), mgNoErr);
    // With 0 the system chooses a free port instead of the 80 the pass has set; gWeb.portInUse
    // then tells which one.
    SetWebServerPortInUse(0);
    ASSERT_EQ(WebServerSetStatus(1), mgNoErr);
    ASSERT_NE(gWeb.tcpAccess, nullptr);
    EXPECT_TRUE(ZBSTcpAccessAllowed(gWeb.tcpAccess, kLoopback, 1));
    // Not allowed to take control of a panel: "+*", not "c+*".
    EXPECT_FALSE(ZBSTcpControlAllowed(gWeb.tcpAccess, kLoopback, 1));
    // Get connects to m_port, which still holds the port of the listener that Reinit closed.
    m_port = gWeb.portInUse;
    WriteRoot("x.txt", "x");
    EXPECT_EQ(Get("/x.txt").body, "x");
}

TEST_F(WebServerConfigTest, PortInUseLeavesTheServerOff) {
    // Another listener on a port of its own: the server's former port may be
    // taken by anyone once it is let go.
    NetAddr params;
    NCListenParamsInit(&params, 0);
    // The same address the fixture's server listens on, so that the two listeners collide on the
    // port.
    params.ip = kLoopback;
    WebServerSetStatus(0);
    MagicCookie_t other = 0;
    uint16_t port = 0;
    ASSERT_EQ(NCCreateListener2(&params, &other, 0, &port), mgNoErr);
    SetWebServerPortInUse(port);
    // The failure is shown by the user-interface thread.
    ASSERT_EQ(WEventQueueInit(1), mgNoErr);
    ASSERT_EQ(WMgrInit(0, nullptr), mgNoErr);
    // Static, so that the lambda below can count without a capture; it is reset by hand because it
    // outlives a repeated run of the test.
    static int alerts = 0;
    alerts = 0;
    MainEventServices const events = GetMainEventServices();
    GetMainEventServices().oneButtonAlert = [](unsigned char const*) { ++alerts; };
    // The error comes back at once, while the alert is only queued: the count is still 0 below and
    // reaches 1 once events are dispatched.
    EXPECT_EQ(WebServerSetStatus(1), ncAddrInUseErr);
    // A failed start leaves nothing half made: no listener, no push handler and no connection set.
    EXPECT_EQ(gWeb.listener, 0u);
    EXPECT_EQ(gWeb.pushHandler, 0u);
    EXPECT_FALSE(gWeb.connections.IsValid());
    EXPECT_EQ(alerts, 0);
    // The condition also does the work: each round dispatches the queued events and then looks at
    // the count.
    EXPECT_TRUE(Pump([] {
        WDispatchQueuedEvents();
        return alerts == 1;
    }));
    GetMainEventServices() = events;
    // Taken down in the reverse order of the set-up: windows, window manager, event queue.
    WMgrCloseAppWindows();
    WMgrUninit();
    WEventQueueInit(0);
    NCClose(other);
}

TEST_F(WebServerConfigTest, ConfiguredMimeTypesComeFirst) {
    EXPECT_EQ(WebServerMimeTypeForName("A.TXT"), "text/plain");
    // Only the part after the last dot counts, and "gz" has no entry, so the fallback type is
    // given. Case does not matter, as "A.TXT" shows, and a name without a dot is itself taken as
    // the extension, as "png" shows.
    EXPECT_EQ(WebServerMimeTypeForName("archive.tar.gz"), "application/binary");
    EXPECT_EQ(WebServerMimeTypeForName("png"), "image/png");
    EXPECT_EQ(WebServerMimeType(nullptr), "application/binary");
    // Placed at the front, the new entry wins over the text/plain found for the same extension
    // above. The fixture's Stop puts the old settings back, which drops it again.
    gWeb.settings.mimeTypes.insert(gWeb.settings.mimeTypes.begin(), {"txt", "text/x-mine"});
    EXPECT_EQ(WebServerMimeTypeForName("a.txt"), "text/x-mine");
}

TEST_F(WebServerConfigTest, ApplicationPropertiesReachTheServer) {
    SavedAppServerHooks saved;
    // SavedAppServerHooks covers the application hooks alone; the start-up steps and the stop
    // entry, which the installation also sets, are kept separately.
    StartupStepHooks const steps = GetStartupStepHooks();
    auto const stop = GetMainEventServices().stopWebServer;
    InstallWebServerServices();
    EXPECT_EQ(WebServerRunning(), 1);
    EXPECT_EQ(WebServerEnable(0), mgNoErr);
    EXPECT_EQ(WebServerRunning(), 0);
    // Set while the server is off; the next start then takes a port of the system's choice.
    WebSetServerPort(0);
    EXPECT_EQ(WebServerPort(), 0);
    EXPECT_EQ(WebServerEnable(1), mgNoErr);
    EXPECT_EQ(WebServerRunning(), 1);
    EXPECT_EQ(GetStartupStepHooks().initWebServer, &InitWebServer);
    EXPECT_EQ(GetMainEventServices().stopWebServer, &WebServerQuit);
    GetStartupStepHooks() = steps;
    GetMainEventServices().stopWebServer = stop;
}

// Snapshots look their VIs up as remote panels do; a VI that is not there
// gives no path.
TEST_F(WebServerConfigTest, SnapshotsFindTheirVIsAsRemotePanelsDo) {
    SavedAppServerHooks saved;
    StartupStepHooks const steps = GetStartupStepHooks();
    auto const stop = GetMainEventServices().stopWebServer;
    // This slot belongs to the web panel hooks, so it too needs saving by hand.
    auto const find = GetWebPanelHooks().findPanelVI.load();
    InstallWebServerServices();
    auto const installed = GetWebPanelHooks().findPanelVI.load();
    ASSERT_NE(installed, nullptr);
    Path_t** path = nullptr;
    // Room for a length byte and the 255 characters it can count at most.
    unsigned char found[256] = {};
    // The name is a Pascal string: 0x0b is 11, the length of "Missing.vi/" with its slash.
    EXPECT_EQ(installed(reinterpret_cast<unsigned char const*>("\x0b" "Missing.vi/"), &path, found), 0);
    EXPECT_EQ(path, nullptr);
    GetWebPanelHooks().findPanelVI.store(find);
    GetStartupStepHooks() = steps;
    GetMainEventServices().stopWebServer = stop;
}

TEST_F(WebServerConfigTest, StatusAndLogQueriesCopyTheirPaths) {
    Path_t** root = nullptr;
    int32_t running = 0;
    ASSERT_EQ(GetWebServerStatus(&root, &running), mgNoErr);
    EXPECT_EQ(running, 1);
    EXPECT_EQ(Names(root), (std::vector<std::string>{"c", "www"}));
    // A different handle with the same names: the caller owns a copy, and destroying it leaves the
    // server's root alone.
    EXPECT_NE(root, WebServerRootPath());
    FDestroyPath(&root);
    Path_t** log = nullptr;
    // Starts at 1, so that the 0 expected below must have been written by the query. The path is
    // reported even though logging is off.
    int32_t on = 1;
    ASSERT_EQ(GetWebServerLogStatus(&log, &on), mgNoErr);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(Names(log), (std::vector<std::string>{"c", "tmp", "web.log"}));
    FDestroyPath(&log);
}

TEST_F(WebServerConfigTest, ChangingTheLogPathMovesTheLog) {
    ASSERT_EQ(WebServerSetLogging(1), mgNoErr);
    // No such file exists under the root, but the 404 leaves the log line that is looked for.
    Get("/one");
    OwnedPath other = Owned(0, {"c", "tmp", "other.log"});
    ASSERT_EQ(WebServerSetLogPath(other.get()), mgNoErr);
    EXPECT_EQ(WebServerLoggingOn(), 1);
    Get("/two");
    // The logs are read only after every connection record is gone.
    ASSERT_TRUE(AllClosed());
    EXPECT_NE(Log().find("\"GET /one HTTP/1.0\" 404"), std::string::npos);
    EXPECT_EQ(Log().find("/two"), std::string::npos);
    EXPECT_NE(m_box.Read("/c/tmp/other.log").find("\"GET /two HTTP/1.0\" 404"), std::string::npos);
}

TEST_F(WebServerConfigTest, TheWebPropertiesReachTheRealServer) {
    TestConfig config;
    SavedAppServerHooks saved;
    StartupStepHooks const steps = GetStartupStepHooks();
    auto const stop = GetMainEventServices().stopWebServer;
    InstallWebServerServices();
    // Passes the address of the lambda's own copy, which lives as long as the call. The argument's
    // type must fit the selector: a byte for 50, an int32_t for 49, a path for 47 and 51.
    auto set = [](uint32_t sel, auto value) { return AppSetAttribute(nullptr, sel, &value, nullptr); };

    // The log is switched on, then reopened on a new path.
    EXPECT_EQ(set(50, uint8_t{1}), mgNoErr);
    EXPECT_EQ(WebServerLoggingOn(), 1);
    EXPECT_EQ(StoredWord(kCfgBoolean, "WebServer.LogEnabled"), 1);
    Get("/one");
    OwnedPath other = Owned(0, {"c", "tmp", "other.log"});
    EXPECT_EQ(set(51, other.get()), mgNoErr);
    Path_t** got = nullptr;
    ASSERT_EQ(AppGetAttribute(nullptr, 51, &got, nullptr), mgNoErr);
    EXPECT_EQ(Names(got), (std::vector<std::string>{"c", "tmp", "other.log"}));
    FDestroyPath(&got);
    // A property is both applied to the running server and written to the configuration, so each
    // is checked.
    EXPECT_EQ(StoredPathNames("WebServer.LogPath"), (std::vector<std::string>{"c", "tmp", "other.log"}));
    EXPECT_EQ(WebServerLoggingOn(), 1);
    Get("/two");
    ASSERT_TRUE(AllClosed());
    EXPECT_NE(Log().find("\"GET /one HTTP/1.0\" 404"), std::string::npos);
    EXPECT_EQ(Log().find("/two"), std::string::npos);
    EXPECT_NE(m_box.Read("/c/tmp/other.log").find("\"GET /two HTTP/1.0\" 404"), std::string::npos);

    // The root directory.
    std::filesystem::create_directories(m_box.Host("/c/site"));
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before it is requested.
    std::ofstream(m_box.Host("/c/site/s.txt"), std::ios::binary) << "site";
    OwnedPath site = Owned(0, {"c", "site"});
    EXPECT_EQ(set(47, site.get()), mgNoErr);
    EXPECT_EQ(Names(WebServerRootPath()), (std::vector<std::string>{"c", "site"}));
    EXPECT_EQ(StoredPathNames("WebServer.RootPath"), (std::vector<std::string>{"c", "site"}));
    EXPECT_EQ(Get("/s.txt").body, "site");

    // The timeout, in the range the start-up accepts.
    EXPECT_EQ(set(49, int32_t{0}), mgArgErr);
    // One second more than a day of 86400 seconds. A refused value leaves the earlier timeout in
    // force.
    EXPECT_EQ(set(49, int32_t{86401}), mgArgErr);
    EXPECT_EQ(gWeb.settings.timeoutMs, 60000);
    EXPECT_EQ(set(49, int32_t{30}), mgNoErr);
    // 30 seconds times 1000; the property and the stored entry stay at 30.
    EXPECT_EQ(gWeb.settings.timeoutMs, 30000);
    int32_t seconds = 0;
    EXPECT_EQ(AppGetAttribute(nullptr, 49, &seconds, nullptr), mgNoErr);
    EXPECT_EQ(seconds, 30);
    EXPECT_EQ(StoredWord(kCfgLong, "WebServer.Timeout"), 30);

    // The access lists, compiled at once while the server runs.
    StrArray tcp({"+10.0.0.1"});
    EXPECT_EQ(AppSetAttribute(nullptr, 52, &tcp.h, nullptr), mgNoErr);
    EXPECT_EQ(gWeb.settings.tcpAccessText, tcp.Items());
    EXPECT_FALSE(ZBSTcpAccessAllowed(gWeb.tcpAccess, kLoopback, 1));
    StrArray any({"+*"});
    EXPECT_EQ(AppSetAttribute(nullptr, 52, &any.h, nullptr), mgNoErr);
    EXPECT_TRUE(ZBSTcpAccessAllowed(gWeb.tcpAccess, kLoopback, 1));
    StrArray vi({"+*", "-secret.vi"});
    EXPECT_EQ(AppSetAttribute(nullptr, 53, &vi.h, nullptr), mgNoErr);
    StrArray gotVI;
    ASSERT_EQ(AppGetAttribute(nullptr, 53, &gotVI.h, nullptr), mgNoErr);
    EXPECT_EQ(gotVI.Items(), vi.Items());
    EXPECT_EQ(gWeb.settings.viAccessText, vi.Items());

    GetStartupStepHooks() = steps;
    GetMainEventServices().stopWebServer = stop;
}

}  // namespace ZB_FILE_LOCAL
