/*
 * The constructor clears gLoadState before it enters the proxy loop, and the destructor leaves the
 * loop before it puts the saved pointer back.
 */
#include "server/cintf/ProxyRootLoop.h"

#include "linker/base/LoadState.h"
#include "manager/app/WindowManager.h"

ProxyRootLoop::ProxyRootLoop(bool loadOnly) : m_loop(!loadOnly), m_load(gLoadState) {
    gLoadState = nullptr;
    if (m_loop)
        WProxyRootLoop(1, &m_nesting, &m_track, 0, nullptr);
}

ProxyRootLoop::~ProxyRootLoop() {
    if (m_loop)
        WProxyRootLoop(0, &m_nesting, &m_track, 0, nullptr);
    gLoadState = m_load;
}
