#include "server/vis/app/AppServerHooks.h"

namespace {

AppServerHooks gHooks;
uint16_t gStandInWebPort = 80;

}  // namespace

AppServerHooks& GetAppServerHooks() {
    return gHooks;
}

int32_t TSGetServerStatus(ZBContext* context) {
    auto const fn = gHooks.tsGetServerStatus.load(std::memory_order_acquire);
    return fn ? fn(context) : 0;
}

MgErr TSSetServerStatus(ZBContext* context, int32_t on) {
    auto const fn = gHooks.tsSetServerStatus.load(std::memory_order_acquire);
    if (fn)
        return fn(context, on);
    return on ? mgNotSupported : mgNoErr;
}

MgErr TSRestartServer(ZBContext* context) {
    auto const fn = gHooks.tsRestartServer.load(std::memory_order_acquire);
    return fn ? fn(context) : mgNoErr;
}

int32_t TSServerPort(ZBContext* context) {
    auto const fn = gHooks.tsServerPort.load(std::memory_order_acquire);
    return fn ? fn(context) : -1;
}

void TSAccessChanged(ZBContext* context) {
    if (auto const fn = gHooks.tsAccessChanged.load(std::memory_order_acquire))
        fn(context);
}

int32_t WebServerRunning() {
    auto const fn = gHooks.webServerRunning.load(std::memory_order_acquire);
    return fn ? fn() : 0;
}

MgErr WebServerEnable(int32_t on) {
    auto const fn = gHooks.webServerEnable.load(std::memory_order_acquire);
    if (fn)
        return fn(on);
    return on ? mgNotSupported : mgNoErr;
}

uint16_t WebServerPort() {
    auto const fn = gHooks.webServerPort.load(std::memory_order_acquire);
    return fn ? fn() : gStandInWebPort;
}

void WebSetServerPort(uint16_t port) {
    auto const fn = gHooks.webSetServerPort.load(std::memory_order_acquire);
    if (fn)
        fn(port);
    else
        gStandInWebPort = port;
}
