// The application's client of the window manager: made at the start event,
// registered with the window manager while it lives, and gone at shutdown.
#pragma once

#include <cstdint>
#include <set>

#include "manager/app/WindowManager.h"
#include "manager/report/MgErr.h"

class WMClientApp {
public:
    virtual ~WMClientApp() = default;
};

class ZBWindowMgr final : public WMClientApp {
public:
    // Registers itself as the window manager's client.
    ZBWindowMgr();
    // Unregisters from the window manager it registered with.
    ~ZBWindowMgr() override;
    ZBWindowMgr(ZBWindowMgr const&) = delete;
    ZBWindowMgr& operator=(ZBWindowMgr const&) = delete;

    WMgrCore* Registration() const { return m_registration; }
    std::set<Wind_t**>& Windows() { return m_windows; }

private:
    WMgrCore* m_registration = nullptr;
    std::set<Wind_t**> m_windows;
};

extern ZBWindowMgr* gZBWM;

// Makes gZBWM when there is none; 2 when it cannot be made.
MgErr ZBWindowMgrInit();
// Clears gZBWM and deletes the client.
void ZBWindowMgrUninit();
