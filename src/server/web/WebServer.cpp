/*
 * Holds the web server's state, reads its configuration and switches it on and off. InitWebServer
 * fills the settings and access lists and, if enabled, goes through WebServerSetStatus to TurnOn,
 * which prepares timers and the connection table before it listens. From then on AcceptLoop and
 * ListenCallback hand over to each other: the loop takes connections until the wait goes pending,
 * and the callback starts it again. A nonzero gWeb.listener is what marks the server as running.
 * TurnOff takes things down in an order that keeps new work from arriving while old work ends.
 */
#include "server/web/WebServer.h"

#include <cstring>

#include "editor/appres/AppResServices.h"
#include "editor/base/WebServerStartAlert.h"
#include "editor/events/EventPosting.h"
#include "manager/config/CfgToken.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/diag/DbgSupport.h"
#include "manager/memory/MemoryManager.h"
#include "manager/net/TCPConnections.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringCPStr.h"
#include "server/web/WebConnInfo.h"
#include "server/web/WebFileCache.h"
#include "server/web/WebLog.h"
#include "server/web/WebPanelImages.h"
#include "server/web/WebTexts.h"

static const char _rcsid_[] = "";

WebServerConfig gWeb;
// Result of the last InitWebServer. While it is nonzero, WebServerSetStatus returns it and does
// nothing else.
MgErr gWebServerInitErr = mgNoErr;
// The port to ask for at the next start; the one actually bound is kept in gWeb.portInUse.
uint16_t gInUseWebServerPort = 80;
uint32_t gWebServerListenAddress = 0;

namespace {

constexpr char kSource[] = "server/webserver";

// Configuration tokens of the image defaults and of POST.
enum : int32_t { kImageTypeToken = 216, kDepthToken = 217, kQualityToken = 218, kCompressionToken = 219,
                 kRefreshToken = 220, kLifespanToken = 221, kFullToken = 222 };

// A Pascal string of the key text.
struct Key {
    unsigned char text[256];
    // The text may have at most 255 characters, the most that the length byte and the 256-byte
    // array can hold. "WebServer.Port" is stored as 14 followed by its 14 characters.
    explicit Key(char const* key) {
        size_t const n = std::strlen(key);
        text[0] = static_cast<unsigned char>(n);
        std::memcpy(text + 1, key, n);
    }
    // Copies the length byte and the characters it counts.
    explicit Key(ConstPStr key) { std::memcpy(text, key, static_cast<size_t>(key[0]) + 1); }
};

// Gives the default when the lookup fails. The value's range isn't checked here; InitWebServer
// does that for the port and the timeout.
int32_t ReadLong(Key const& key, int32_t def) {
    int32_t value = def;
    return CfgGetDefault(kCfgLong, key.text, &value) == mgNoErr ? value : def;
}
int32_t ReadBool(Key const& key, int32_t def) {
    int32_t value = def;
    // A configured value is reduced to 0 or 1, while the default is returned as given.
    return CfgGetDefault(kCfgBoolean, key.text, &value) == mgNoErr ? (value != 0) : def;
}
std::string ReadPStr(Key const& key, std::string const& def) {
    // 256 bytes hold the longest Pascal string, a length byte and 255 characters. If the handle
    // can't be allocated, the default is returned.
    UHandle h = DSNewHClr(256);
    std::string out = def;
    if (h && CfgGetDefault(kCfgPStr, key.text, h) == mgNoErr) {
        unsigned char const* p = reinterpret_cast<unsigned char const*>(*h);
        out.assign(reinterpret_cast<char const*>(p + 1), p[0]);
    }
    if (h)
        DSDisposeHandle(h);
    return out;
}
std::vector<std::string> ReadList(Key const& key, std::vector<std::string> def) {
    CPStrHandle h = nullptr;
    if (CPStrSetEmptyStrings(&h, 0) != mgNoErr)
        return def;
    // A configured list replaces the default completely, even when it is empty; the two are never
    // merged.
    if (CfgGetDefault(kCfgStrList, key.text, h) == mgNoErr) {
        def.clear();
        for (int32_t i = 0; i < (*h)->cnt; ++i) {
            unsigned char const* s = CPStrIndex(h, i);
            def.emplace_back(reinterpret_cast<char const*>(s + 1), s[0]);
        }
    }
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
    return def;
}
// A path under the application directory, else the configured one.
Path_t** ReadPath(Key const& key, std::string const& defaultName) {
    Path_t** path = nullptr;
    // The configured path wins if it can be read and is absolute. Otherwise it is dropped and
    // defaultName is appended to the application directory. The caller owns the result and must be
    // ready for null.
    if (CfgGetDefault(kCfgPath, key.text, &path) == mgNoErr && path && FIsAbsPath(path))
        return path;
    FDestroyPath(&path);
    path = FEmptyPath(nullptr);
    if (!path || ZembrolDir(path) != mgNoErr || FAppendCStrName(path, defaultName.c_str()) != mgNoErr)
        FDestroyPath(&path);
    return path;
}

// A CPStr list of the texts; null when memory is short.
CPStrHandle TextList(std::vector<std::string> const& texts) {
    CPStrHandle h = nullptr;
    if (CPStrSetEmptyStrings(&h, 0) != mgNoErr)
        return nullptr;
    for (std::string const& t : texts) {
        unsigned char p[256];
        // A Pascal string holds 255 characters at most, so a 300-character entry keeps its first
        // 255.
        size_t const n = t.size() < 255 ? t.size() : 255;
        p[0] = static_cast<unsigned char>(n);
        std::memcpy(p + 1, t.data(), n);
        if (CPStrInsertEfficient(h, p, (*h)->cnt, 0) != mgNoErr) {
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
            return nullptr;
        }
    }
    return h;
}

int32_t ListenCallback(NCEvt* evt, MagicCookie_t listener);

// Serves each connection the wait gives at once until it is pending; failed
// accepts that leave the listener listening are passed over. 0, or the
// error that ended the wait.
MgErr AcceptLoop() {
    // The listener is read again on each round, so the loop ends if serving a connection has led
    // to its being closed.
    while (gWeb.listener) {
        MagicCookie_t conn = 0;
        NetAddr peer;
        std::memset(&peer, 0, sizeof peer);
        MgErr const err = NCWaitOnListenPastAcceptErrors(gWeb.listener, -1, ListenCallback, 0, &conn, &peer);
        // The wait is now pending and ListenCallback takes over, so this counts as success.
        if (err == ncInProgress)
            return mgNoErr;
        if (err != mgNoErr)
            return err;
        WebServerNewConn(peer.ip, conn, peer.port);
    }
    return mgNoErr;
}

// Finishes one pending accept and, while the listener is still usable, goes back into AcceptLoop
// to wait for the next. Without that step the server would accept nothing more after the first
// pending wait.
int32_t ListenCallback(NCEvt* evt, MagicCookie_t) {
    if (evt->what != kNCEvtAccept) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "TSListenCallback: unexpected event " << evt->what;
        return 1;
    }
    MgErr err = evt->result;
    if (err == mgNoErr)
        WebServerNewConn(evt->u.accept.remote.ip, evt->u.accept.conn, evt->u.accept.remote.port);
    else if (NCListenerSurvives(err))
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "ListenCallback: an accept failed with err " << err << "; waiting on";
    if (NCListenerSurvives(err))
        err = AcceptLoop();
    // Reached with the event's own error or with the one that ended AcceptLoop. During
    // CloseListener the failure is expected, so it is neither reported nor followed by a second
    // close.
    if (err != mgNoErr && !gWeb.closingListener && gWeb.listener) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "TCP VI Server listener has closed with err " << err << ".";
        MagicCookie_t const listener = gWeb.listener;
        // Cleared before NCClose, so code that runs during the close already sees the server as
        // off.
        gWeb.listener = 0;
        NCClose(listener);
    }
    return 0;
}

// Frees whatever exists, each handler before the occurrence it is attached to. Every field is
// tested and then zeroed, so this works after a half-finished StartTimers and can be repeated.
void StopTimers() {
    if (gWeb.purgeHandler)
        DeallocOccurHdlr(gWeb.purgeHandler);
    gWeb.purgeHandler = 0;
    if (gWeb.purgeOccurrence)
        DeallocOccur(gWeb.purgeOccurrence);
    gWeb.purgeOccurrence = 0;
    if (gWeb.pushHandler)
        DeallocOccurHdlr(gWeb.pushHandler);
    gWeb.pushHandler = 0;
    if (gWeb.pushOccurrence)
        DeallocOccur(gWeb.pushOccurrence);
    gWeb.pushOccurrence = 0;
    PurgeImageCache(0);
}

MgErr StartTimers() {
    gWeb.pushOccurrence = AllocOccur();
    gWeb.pushHandler = gWeb.pushOccurrence ? AllocOccurHdlr(gWeb.pushOccurrence, UpdateServerPushAnimationsCallback, 0)
                                           : 0;
    gWeb.purgeOccurrence = AllocOccur();
    gWeb.purgeHandler = gWeb.purgeOccurrence ? AllocOccurHdlr(gWeb.purgeOccurrence, PurgeImageCacheCallback, 0)
                                             : 0;
    // A handler stays 0 when its occurrence couldn't be allocated, so testing the two handlers
    // covers all four allocations.
    if (!gWeb.pushHandler || !gWeb.purgeHandler) {
        StopTimers();
        return mFullErr;
    }
    return mgNoErr;
}

// Clears the listener and raises closingListener before NCClose, so that a ListenCallback caused
// by the close doesn't treat it as a failure. The flag is dropped afterwards for the next start.
void CloseListener() {
    MagicCookie_t const listener = gWeb.listener;
    gWeb.listener = 0;
    gWeb.closingListener = 1;
    if (listener)
        NCClose(listener);
    gWeb.closingListener = 0;
}

// Has the signature WPostUserProc asks for; the error code travels in the first argument.
int32_t ShowStartFailure(intptr_t err, intptr_t, intptr_t, intptr_t) {
    FailedToStartWebServerDialog(static_cast<MgErr>(err));
    return 0;
}

MgErr TurnOn() {
    MgErr err = StartTimers();
    // The connection table must exist before AcceptLoop runs, as that may serve waiting
    // connections at once.
    if (err == mgNoErr && gWeb.connections.Create() != mgNoErr)
        err = mFullErr;
    if (err == mgNoErr) {
        NetAddr params;
        NCListenParamsInit(&params, gInUseWebServerPort);
        params.ip = gWebServerListenAddress;
        // Goes in as the wanted port and comes back as the bound one, which is recorded while
        // gInUseWebServerPort keeps the request.
        uint16_t port = gInUseWebServerPort;
        err = NCCreateListener2(&params, &gWeb.listener, 0, &port);
        if (err == mgNoErr) {
            gWeb.portInUse = port;
            WebServerCompileTcpAccess();
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "Web Listener Created on Port " << port;
            err = AcceptLoop();
        }
    }
    // Undoes the steps that succeeded. Each cleanup copes with a step that was never reached, so
    // one block serves a failure at any point.
    if (err != mgNoErr) {
        CloseListener();
        if (gWeb.connections.IsValid())
            gWeb.connections.Dispose();
        StopTimers();
    }
    WebServerLog(kWebLogDetail, nullptr, "Turning on server. err=%ld", static_cast<long>(err));
    // The dialog is posted instead of being opened here, so the caller gets its error without
    // waiting for the user.
    if (err != mgNoErr)
        WPostUserProc(ShowStartFailure, 0, 0, err, 0, 0, 0, 0, nullptr);
    return err;
}

void TurnOff() {
    WebServerLog(kWebLogDetail, nullptr, "Turning off server.");
    // Timers stop first so that their callbacks don't run on connections being closed, and the
    // listener goes next so that no new ones arrive. The table is disposed after the connections
    // have been closed, and the log is flushed last to include what the shutdown wrote.
    StopTimers();
    CloseListener();
    WebServerCloseAllConns();
    WebServerClearPushList();
    if (gWeb.connections.IsValid())
        gWeb.connections.Dispose();
    WebFileCacheClear();
    WebServerFlushLog();
}

}  // namespace

// Turns the settings' text into the compiled list. If memory runs out while the text list is
// built, gWeb.tcpAccess keeps its earlier contents.
MgErr WebServerCompileTcpAccess() {
    CPStrHandle const text = TextList(gWeb.settings.tcpAccessText);
    if (!text)
        return mFullErr;
    MgErr const err = ZBSSpecifyTcpAccess(&gWeb.tcpAccess, text);
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return err;
}

MgErr WebServerCompileViAccess() {
    CPStrHandle const text = TextList(gWeb.settings.viAccessText);
    if (!text)
        return mFullErr;
    MgErr const err = ZBSSpecifyVIAccess(&gWeb.viAccess, text);
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return err;
}

MgErr WebServerAccessText(int32_t viList, int32_t defaultList, CPStrHandle* out) {
    // Must outlive the reference below, which may refer to it. It is the same default that
    // InitWebServer uses for both lists.
    std::vector<std::string> const def{"+*"};
    std::vector<std::string> const& text =
        defaultList ? def : (viList ? gWeb.settings.viAccessText : gWeb.settings.tcpAccessText);
    *out = TextList(text);
    return *out ? mgNoErr : mFullErr;
}

// The entries are copied, so text remains the caller's; a null text stands for an empty list. The
// new text is stored before compiling and stays stored if the compile fails.
MgErr WebServerSetAccessText(int32_t viList, CPStrHandle text) {
    std::vector<std::string> entries;
    for (int32_t i = 0; text && i < (*text)->cnt; ++i) {
        unsigned char const* s = CPStrIndex(text, i);
        entries.emplace_back(reinterpret_cast<char const*>(s + 1), s[0]);
    }
    if (viList) {
        gWeb.settings.viAccessText = std::move(entries);
        return WebServerCompileViAccess();
    }
    gWeb.settings.tcpAccessText = std::move(entries);
    return gWeb.listener ? WebServerCompileTcpAccess() : mgNoErr;
}

int32_t WebServerTimeout() {
    return gWeb.settings.timeoutMs / 1000;
}

MgErr WebServerSetTimeout(int32_t seconds) {
    // The upper limit also keeps the product in range: 86400 * 1000 is 86,400,000, well within an
    // int32_t.
    if (seconds <= 0 || seconds > 86400)
        return mgArgErr;
    gWeb.settings.timeoutMs = seconds * 1000;
    return mgNoErr;
}

// Asking for the state the server is already in does nothing and returns mgNoErr. The result of
// each start attempt is also kept in gWeb.lastStartError.
MgErr WebServerSetStatus(int32_t on) {
    if (gWebServerInitErr)
        return gWebServerInitErr;
    if (on && !gWeb.listener)
        return gWeb.lastStartError = TurnOn();
    if (!on && gWeb.listener)
        TurnOff();
    return mgNoErr;
}

// Reads all settings afresh, then applies the log and root paths, and opens the listener as its
// last step. Any error before that is recorded and everything is torn down again.
MgErr InitWebServer() {
    WebServerSettings& s = gWeb.settings;
    s = WebServerSettings{};
    s.enabled = ReadBool(Key("WebServer.Enabled"), 0);
    s.logEnabled = ReadBool(Key("WebServer.LogEnabled"), 0);
    Path_t** logPath = ReadPath(Key("WebServer.LogPath"), WebNamesItem(2));
    Path_t** rootPath = ReadPath(Key("WebServer.RootPath"), WebNamesItem(3));
    int32_t const port = ReadLong(Key("WebServer.Port"), 80);
    // Values outside 0 to 65535 fall back to 80, so 70000 gives 80 instead of being cut to 16
    // bits.
    gInUseWebServerPort = static_cast<uint16_t>(port >= 0 && port <= 0xFFFF ? port : 80);
    int32_t const timeout = ReadLong(Key("WebServer.Timeout"), 60);
    // 1 to 86400 seconds are taken and stored in milliseconds; anything else, such as 0 or 90000,
    // becomes 60000.
    s.timeoutMs = timeout > 0 && timeout <= 86400 ? timeout * 1000 : 60000;
    s.maxHeaderBytes = ReadLong(Key("WebServer.MaxHeaderBytes"), 8192);
    s.maxBodyBytes = ReadLong(Key("WebServer.MaxBodyBytes"), 1 << 20);
    s.maxConnections = ReadLong(Key("WebServer.MaxConnections"), 64);
    s.tcpAccessText = ReadList(Key("WebServer.TcpAccess"), {"+*"});
    s.viAccessText = ReadList(Key("WebServer.ViAccess"), {"+*"});
    // A disabled server gets an empty compiled list here, since TurnOn compiles the text when it
    // starts. The VI list has no such later step and is compiled in either case.
    MgErr err = s.enabled ? WebServerCompileTcpAccess() : ZBSSpecifyTcpAccess(&gWeb.tcpAccess, nullptr);
    if (err == mgNoErr)
        err = WebServerCompileViAccess();
    gWeb.serverName = std::string("Zembrol/") + DbgAppVersionText();
    std::string const type = ReadPStr(Key(CfgToken(kImageTypeToken)), "");
    // Setting bit 0x20 makes ASCII capitals small, so "PNG" and "png" both match. Any other text,
    // including a missing setting, selects JPEG.
    s.imgType = (type.size() == 3 && (type[0] | 0x20) == 'p' && (type[1] | 0x20) == 'n' && (type[2] | 0x20) == 'g')
                    ? kWebImagePNG
                    : kWebImageJPEG;
    s.depth = ReadLong(Key(CfgToken(kDepthToken)), 0);
    s.quality = ReadLong(Key(CfgToken(kQualityToken)), 80);
    s.compression = ReadLong(Key(CfgToken(kCompressionToken)), -1);
    s.refreshMs = ReadLong(Key(CfgToken(kRefreshToken)), 2000);
    s.lifespan = ReadLong(Key(CfgToken(kLifespanToken)), 60);
    s.full = ReadBool(Key(CfgToken(kFullToken)), 0);
    s.postEnabled = gZBConfigSettings.token358 != 0;
    s.directoryIndex = ReadPStr(Key("WebServer.DirectoryIndex"), WebNamesItem(1));
    s.mimeTypes = ReadList(Key("WebServer.MimeTypes"), {});
    // The list holds pairs, so a last extension without a type is dropped; otherwise the built-in
    // entries added next would be paired off by one. Configured pairs come first, so a search from
    // the front meets them before the built-in ones.
    if (s.mimeTypes.size() % 2)
        s.mimeTypes.pop_back();
    for (std::string const& m : WebBuiltInMimeTypes())
        s.mimeTypes.push_back(m);
    gWeb.logDetails = ReadBool(Key("WebServer.logDetails"), 0);
    gWeb.openConnections = gWeb.acceptedConnections = gWeb.imagesRequested = gWeb.imagesCached = 0;
    if (err == mgNoErr && logPath)
        err = WebServerSetLogPath(logPath);
    // Detailed logging switches logging on even when LogEnabled is 0. The log path is set before
    // this, so logging starts with its destination known.
    if (err == mgNoErr && (s.logEnabled || gWeb.logDetails))
        WebServerSetLogging(1);
    if (err == mgNoErr && rootPath)
        err = WebServerSetRootPath(rootPath);
    // Both local paths are freed here whether or not the steps above succeeded.
    FDestroyPath(&logPath);
    FDestroyPath(&rootPath);
    // Must be set before WebServerSetStatus is called below, because that function refuses to
    // start while an old error stands.
    gWebServerInitErr = err;
    if (err != mgNoErr) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "web Server: can't start listener; err=" << err;
        UninitWebServer();
        return err;
    }
    if (s.enabled)
        WebServerSetStatus(1);
    return mgNoErr;
}

// Stops the server before freeing the paths and access lists, which running connections could
// still need.
void UninitWebServer() {
    WebServerSetStatus(0);
    WebServerSetLogging(0);
    FDestroyPath(&gWeb.logPath);
    FDestroyPath(&gWeb.rootPath);
    ZBSSpecifyTcpAccess(&gWeb.tcpAccess, nullptr);
    ZBSSpecifyVIAccess(&gWeb.viAccess, nullptr);
    gWeb.settings.tcpAccessText.clear();
    gWeb.settings.viAccessText.clear();
    gWeb.settings.mimeTypes.clear();
}

// Stops serving and logging but keeps settings, paths and access lists, unlike UninitWebServer.
void WebServerQuit() {
    WebServerSetStatus(0);
    WebServerSetLogging(0);
}

// Either pointer may be null. running is filled in even when the call returns mgArgErr because no
// root path is set.
MgErr GetWebServerStatus(Path_t*** rootPathCopy, int32_t* running) {
    if (running)
        *running = gWeb.listener != 0;
    if (!rootPathCopy)
        return mgNoErr;
    *rootPathCopy = gWeb.rootPath;
    // FPathToPath works in place: the caller's variable first holds the server's own path and is
    // then replaced by the copy, which the caller must dispose.
    return gWeb.rootPath ? FPathToPath(rootPathCopy) : mgArgErr;
}

MgErr GetWebServerLogStatus(Path_t*** logPathCopy, int32_t* loggingOn) {
    if (loggingOn)
        *loggingOn = gWeb.loggingOn;
    if (!logPathCopy)
        return mgNoErr;
    *logPathCopy = gWeb.logPath;
    // The same in-place copy as for the root path; without a log path the caller gets null and
    // mgArgErr.
    return gWeb.logPath ? FPathToPath(logPathCopy) : mgArgErr;
}

int32_t WebServerLoggingOn() {
    return gWeb.loggingOn;
}
int32_t WebServerLogFileOpen() {
    return gWeb.logFile != nullptr;
}
File WebServerLogFile() {
    return gWeb.logFile;
}
Path_t** WebServerRootPath() {
    return gWeb.rootPath;
}
// Returns the requested port, also while the server is off; WebServerBoundPort tells what is
// really in use.
uint16_t WebServerPortInUse() {
    return gInUseWebServerPort;
}
uint16_t WebServerBoundPort() {
    return gWeb.listener ? gWeb.portInUse : 0;
}
// Takes effect at the next start; a listener that is already open keeps its port.
void SetWebServerPortInUse(uint16_t port) {
    gInUseWebServerPort = port;
}
