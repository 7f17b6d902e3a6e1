#include "server/web/WebServerServices.h"

#include "editor/StartupStepHooks.h"
#include "editor/appres/PrefServerHooks.h"
#include "editor/base/WebServerStartAlert.h"
#include "editor/base/MainEventServices.h"
#include "manager/path/PathManager.h"
#include "manager/text/ZbString.h"
#include "server/panel/RemotePanelVIs.h"
#include "server/vis/app/AppServerHooks.h"
#include "server/web/WebCGIVIs.h"
#include "server/web/WebFPPHandOver.h"
#include "server/web/WebLog.h"
#include "server/web/WebPanelImages.h"
#include "server/web/WebServer.h"
#include "vi/VirtualInstrument.h"

namespace {

// The VI a snapshot or monitor names, with its qualified name and a copy
// of its path.
int32_t FindPanelVI(unsigned char const* name, Path_t*** path, unsigned char* found) {
    VirtualInstrument* const vi = FindVIForRemotePanelName(name);
    if (!vi)
        return 0;
    PStrCpy(found, vi->Identity().GetQualifiedPName());
    *path = vi->Identity().GetPath();
    if (*path && FPathToPath(path) != mgNoErr)
        *path = nullptr;
    return 1;
}

}  // namespace

void InstallWebServerServices() {
    StartupStepHooks& steps = GetStartupStepHooks();
    steps.initWebServer = InitWebServer;
    steps.releaseWebServer = UninitWebServer;
    GetMainEventServices().stopWebServer = WebServerQuit;
    AppServerHooks& app = GetAppServerHooks();
    app.webServerRunning.store([] { return static_cast<int32_t>(gWeb.listener != 0); }, std::memory_order_release);
    app.webServerEnable.store(WebServerSetStatus, std::memory_order_release);
    app.webServerPort.store(WebServerPortInUse, std::memory_order_release);
    app.webSetServerPort.store(SetWebServerPortInUse, std::memory_order_release);
    app.getWebServerStatus.store(GetWebServerStatus, std::memory_order_release);
    app.webServerSetRootPath.store(WebServerSetRootPath, std::memory_order_release);
    app.getWebServerLogStatus.store(GetWebServerLogStatus, std::memory_order_release);
    app.webServerSetLogging.store(WebServerSetLogging, std::memory_order_release);
    app.webServerSetLogPath.store(WebServerSetLogPath, std::memory_order_release);
    app.webServerTimeout.store(WebServerTimeout, std::memory_order_release);
    app.webServerSetTimeout.store(WebServerSetTimeout, std::memory_order_release);
    app.webServerAccessText.store(WebServerAccessText, std::memory_order_release);
    app.webServerSetAccessText.store(WebServerSetAccessText, std::memory_order_release);
    GetWebPanelHooks().findPanelVI.store(FindPanelVI, std::memory_order_release);
    WebHandOverHooks& handOver = GetWebHandOverHooks();
    handOver.isCGI.store(WebCallIsCGI, std::memory_order_release);
    handOver.cgiBridge.store(WebCallCGIBridge, std::memory_order_release);
    handOver.httpServerRunning.store(WebHTTPServerRunning, std::memory_order_release);
    PrefServerHooks& prefs = GetPrefServerHooks();
    prefs.webServerRunning.store(app.webServerRunning.load(), std::memory_order_release);
    prefs.webServerSetStatus.store(WebServerSetStatus, std::memory_order_release);
    prefs.webSetServerPort.store(SetWebServerPortInUse, std::memory_order_release);
    prefs.webServerSetRootPath.store(WebServerSetRootPath, std::memory_order_release);
    prefs.webServerSetLogPath.store(WebServerSetLogPath, std::memory_order_release);
    prefs.webServerSetLogging.store(WebServerSetLogging, std::memory_order_release);
    prefs.webServerSetAccessText.store(WebServerSetAccessText, std::memory_order_release);
    prefs.failedToStartWebServerDialog.store(FailedToStartWebServerDialog, std::memory_order_release);
}
