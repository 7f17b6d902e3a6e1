// An application interface for tests: every answer is a field the test may set, the
// loop's upcalls are counted, and the preference path may be rewritten.
#pragma once

#include <cstring>
#include <functional>
#include <string>

#include "manager/memory/MGAppInterface.h"

// Answers come straight from the public fields, so a test may change them between calls.
class FakeAppInterface : public ZBMGAppInterface {
public:
    uint32_t GetAppVers() override { return appVers; }
    // The pointer leads into the field itself, and assigning to appVersStr may invalidate it. Both
    // version strings share that field.
    char const* GetAppVersStr() override { return appVersStr.c_str(); }
    char const* GetAppVersSimpleStr() override { return appVersStr.c_str(); }
    char const* GetDDEServiceName() override { return ""; }
    char const* GetPrefName() override { return ""; }
    char const* GetAppFileName() override { return appFileName.c_str(); }
    char const* GetAppModDateString() override { return appModDate.c_str(); }
    bool GetIsTopLevel() override { return topLevel; }
    bool GetIsRunTime() override { return runTime; }
    int32_t GetApplicationString(int32_t, unsigned char*, unsigned char const*) override { return applicationString; }
    MgErr EZBCfgInit(char* prefPath) override {
        // Recorded before the buffer may be overwritten, so the test sees the path the caller
        // proposed.
        seenPrefPath = prefPath;
        // An empty prefPathToSet leaves the caller's path alone; otherwise the buffer must have
        // room for the new path and its terminating null.
        if (!prefPathToSet.empty())
            std::strcpy(prefPath, prefPathToSet.c_str());
        return mgNoErr;
    }
    void RZBProcessPendingMsgs() override {
        // Counted before the callback runs, so on the first call the callback already sees 1.
        ++pendingMsgCalls;
        // Calling an empty std::function would throw.
        if (onPendingMsgs)
            onPendingMsgs();
    }
    bool RZBAnyContextHasPendingMsgs() override { return hasPendingMsgs; }
    void WBackground(int32_t flag) override {
        ++backgroundCalls;
        lastBackgroundFlag = flag;
    }
    int32_t WBackgroundImportant() override { return importance; }
    int32_t WGetTrackEvent(WEvent*, int32_t) override { return 0; }
    int32_t MMoveCallback(Wind_t**) override { return 0; }
    bool IsShowHelpEventCallback(WEvent const&) override { return false; }
    UHandle MGetMenuOfWindCallback(Wind_t**) override { return nullptr; }
    void IconMenuGetSearchButtonImage(int32_t*, int32_t*, int32_t*) override {}
    void IconMenuGetSearchButtonString(unsigned char*) override {}

    uint32_t appVers = 0;
    std::string appVersStr;
    std::string appFileName;
    std::string appModDate;
    bool topLevel = true;
    bool runTime = true;
    int32_t applicationString = 0;
    std::string prefPathToSet;
    std::string seenPrefPath;
    int32_t importance = 0;
    bool hasPendingMsgs = false;
    int pendingMsgCalls = 0;
    int backgroundCalls = 0;
    // Starts at -1, so that no call yet can be told from a call with 0.
    int32_t lastBackgroundFlag = -1;
    std::function<void()> onPendingMsgs;
};

// Installs an application interface for a scope.
class ScopedMGApp {
public:
    // The old interface is read before the new one is set. The new one is not owned and must
    // outlive this scope.
    explicit ScopedMGApp(ZBMGAppInterface* app) : m_old(GetMGApp()) { SetMGApp(app); }
    ~ScopedMGApp() { SetMGApp(m_old); }
    ScopedMGApp(ScopedMGApp const&) = delete;
    ScopedMGApp& operator=(ScopedMGApp const&) = delete;

private:
    ZBMGAppInterface* m_old;
};
