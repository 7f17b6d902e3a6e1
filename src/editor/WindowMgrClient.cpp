#include "editor/WindowMgrClient.h"

#include <new>
#include <utility>

ZBWindowMgr* gZBWM = nullptr;

ZBWindowMgr::ZBWindowMgr() : m_registration(WMSetClientApp(this)) {}

ZBWindowMgr::~ZBWindowMgr() {
    WMClearClientApp(m_registration);
    m_windows.clear();
}

MgErr ZBWindowMgrInit() {
    if (!gZBWM)
        gZBWM = new (std::nothrow) ZBWindowMgr;
    return gZBWM ? mgNoErr : mFullErr;
}

void ZBWindowMgrUninit() {
    delete std::exchange(gZBWM, nullptr);
}
