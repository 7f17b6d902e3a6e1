// The application interface that the base layer calls up through, answered
// from the application record: its names, a run-time engine at top level,
// no application strings, and the background work of each loop pass.
#pragma once

#include "manager/memory/MGAppInterface.h"

class ShellAppInterface final : public ZBMGAppInterface {
public:
    uint32_t GetAppVers() override;
    char const* GetAppVersStr() override;
    char const* GetAppVersSimpleStr() override;
    char const* GetDDEServiceName() override;
    char const* GetPrefName() override;
    char const* GetAppFileName() override;
    char const* GetAppModDateString() override;
    bool GetIsTopLevel() override;
    bool GetIsRunTime() override;
    int32_t GetApplicationString(int32_t which, unsigned char* out, unsigned char const* fallback) override;
    MgErr EZBCfgInit(char* prefPath) override;
    void RZBProcessPendingMsgs() override;
    bool RZBAnyContextHasPendingMsgs() override;
    void WBackground(int32_t important) override;
    int32_t WBackgroundImportant() override;
    int32_t WGetTrackEvent(WEvent* event, int32_t arg) override;
    int32_t MMoveCallback(Wind_t** window) override;
    bool IsShowHelpEventCallback(WEvent const& event) override;
    UHandle MGetMenuOfWindCallback(Wind_t** window) override;
    void IconMenuGetSearchButtonImage(int32_t* a, int32_t* b, int32_t* c) override;
    void IconMenuGetSearchButtonString(unsigned char* text) override;
};

// The one instance, handed to the base initialisation.
ShellAppInterface* ZBMGAppInterfaceGet();
