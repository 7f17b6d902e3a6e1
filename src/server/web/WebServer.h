// The web server's one state object, its settings and its start and stop.
// Everything runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "manager/files/FileManager.h"
#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"
#include "manager/threads/OccurrenceManager.h"
#include "server/base/TcpAccessList.h"
#include "server/base/VIAccessList.h"

struct WebConnInfo;

// Image types of snapshots.
enum : int32_t { kWebImagePNG = 1, kWebImageJPEG = 2 };

struct WebServerSettings {
    int32_t enabled = 0;
    int32_t logEnabled = 0;
    int32_t timeoutMs = 60000;
    int32_t maxHeaderBytes = 8192;
    int32_t maxBodyBytes = 1 << 20;
    int32_t maxConnections = 64;
    int32_t postEnabled = 0;
    int32_t imgType = kWebImageJPEG;
    int32_t depth = 0;
    int32_t quality = 80;
    int32_t compression = -1;
    int32_t refreshMs = 2000;
    int32_t lifespan = 60;
    int32_t full = 0;
    std::vector<std::string> tcpAccessText;
    std::vector<std::string> viAccessText;
    std::string directoryIndex;
    std::vector<std::string> mimeTypes;  // extension, type, extension, type ...
};

struct WebServerConfig {
    int32_t loggingOn = 0;
    Path_t** logPath = nullptr;
    Path_t** rootPath = nullptr;
    int32_t logDetails = 0;
    File logFile = nullptr;
    CookieJar<WebConnInfo*> connections;
    int32_t closingListener = 0;
    MagicCookie_t listener = 0;
    int32_t lastStartError = 0;
    uint16_t portInUse = 0;
    std::string serverName;
    Occurrence pushOccurrence = 0;
    OccHandler pushHandler = 0;
    Occurrence purgeOccurrence = 0;
    OccHandler purgeHandler = 0;
    int32_t openConnections = 0;
    int32_t acceptedConnections = 0;
    int32_t imagesRequested = 0;
    int32_t imagesCached = 0;
    TcpAccessList tcpAccess = nullptr;
    VIAccessList viAccess = nullptr;
    WebServerSettings settings;
};

extern WebServerConfig gWeb;
extern MgErr gWebServerInitErr;
extern uint16_t gInUseWebServerPort;

// Listens on all addresses unless a test narrows it (host order).
extern uint32_t gWebServerListenAddress;

MgErr InitWebServer();
void UninitWebServer();
void WebServerQuit();
MgErr WebServerSetStatus(int32_t on);
// A copy of the root path when rootPathCopy is given.
MgErr GetWebServerStatus(Path_t*** rootPathCopy, int32_t* running);
MgErr GetWebServerLogStatus(Path_t*** logPathCopy, int32_t* loggingOn);
// Compiles the TCP list from its text.
MgErr WebServerCompileTcpAccess();
MgErr WebServerCompileViAccess();
// The text of the TCP (viList 0) or VI access list, or of its default, as a
// new list the caller disposes.
MgErr WebServerAccessText(int32_t viList, int32_t defaultList, CPStrHandle* out);
// Installs validated entries as the list's text and compiles it (the TCP
// list only while the listener is open, as its start compiles it).
MgErr WebServerSetAccessText(int32_t viList, CPStrHandle text);
// The connection timeout in seconds, as "WebServer.Timeout" holds it.
int32_t WebServerTimeout();
// 1 outside 1 to 86400 seconds, the range the start-up accepts.
MgErr WebServerSetTimeout(int32_t seconds);

int32_t WebServerLoggingOn();
int32_t WebServerLogFileOpen();
File WebServerLogFile();
Path_t** WebServerRootPath();
uint16_t WebServerPortInUse();
// The port the listener bound; 0 while the server is off.
uint16_t WebServerBoundPort();
void SetWebServerPortInUse(uint16_t port);
