// The application as the base layer sees it: one object, handed to the
// manager initialisation and kept by the memory manager (SetMGApp/GetMGApp),
// whose virtual operations the base layer calls back. The slot order is
// fixed: external code built against the engine calls through it.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

struct WEvent;
struct Wind_t;

class ZBMGAppInterface {
public:
    virtual ~ZBMGAppInterface() = default;

    virtual uint32_t GetAppVers() = 0;
    virtual char const* GetAppVersStr() = 0;
    virtual char const* GetAppVersSimpleStr() = 0;
    virtual char const* GetDDEServiceName() = 0;
    virtual char const* GetPrefName() = 0;
    virtual char const* GetAppFileName() = 0;
    virtual char const* GetAppModDateString() = 0;
    virtual bool GetIsTopLevel() = 0;
    virtual bool GetIsRunTime() = 0;
    virtual int32_t GetApplicationString(int32_t which, unsigned char* out, unsigned char const* fallback) = 0;
    // Receives the configuration's preference-path buffer (1024 characters) and may rewrite it.
    virtual MgErr EZBCfgInit(char* prefPath) = 0;
    // Once a pass of the user-interface loop, after the occurrence handlers.
    virtual void RZBProcessPendingMsgs() = 0;
    virtual bool RZBAnyContextHasPendingMsgs() = 0;
    // The background work of a loop pass; flag is 0 or 1.
    virtual void WBackground(int32_t flag) = 0;
    // 0 nothing urgent, 1 urgent, 2 work that must run at once.
    virtual int32_t WBackgroundImportant() = 0;
    virtual int32_t WGetTrackEvent(WEvent* event, int32_t arg) = 0;
    virtual int32_t MMoveCallback(Wind_t** window) = 0;
    virtual bool IsShowHelpEventCallback(WEvent const& event) = 0;
    virtual UHandle MGetMenuOfWindCallback(Wind_t** window) = 0;
    virtual void IconMenuGetSearchButtonImage(int32_t* a, int32_t* b, int32_t* c) = 0;
    virtual void IconMenuGetSearchButtonString(unsigned char* text) = 0;
};
