#include "server/web/WebServerServices.h"

#include "editor/StartupStepHooks.h"
#include "editor/base/MainEventServices.h"
#include "server/vis/AppServerHooks.h"
#include "server/web/WebServer.h"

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
}
