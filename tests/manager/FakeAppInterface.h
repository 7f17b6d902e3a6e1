// An application interface for tests: a run-time application that names its
// file and may rewrite the preference path.
#pragma once

#include <cstring>
#include <string>

#include "manager/MGAppInterface.h"

// Answers most queries with a fixed zero, empty string or null; a test steers the rest through the
// public fields, which are read again at each call and can be changed after the object is
// installed.
class FakeAppInterface final : public ZBMGAppInterface {
public:
    uint32_t GetAppVers() override { return 0; }
    char const* GetAppVersStr() override { return ""; }
    char const* GetAppVersSimpleStr() override { return ""; }
    char const* GetDDEServiceName() override { return ""; }
    char const* GetPrefName() override { return ""; }
    // The pointer goes into appFileName, so it is good only until that string is changed or the
    // object is destroyed.
    char const* GetAppFileName() override { return appFileName.c_str(); }
    char const* GetAppModDateString() override { return ""; }
    bool GetIsTopLevel() override { return true; }
    bool GetIsRunTime() override { return runTime; }
    int32_t GetApplicationString(int32_t, unsigned char*, unsigned char const*) override { return 0; }
    // The incoming path is saved before it is overwritten, so seenPrefPath holds what the caller
    // passed even when prefPathToSet replaces it. An empty prefPathToSet leaves the buffer as it
    // came. The caller's buffer must have room for the new text and its terminating zero.
    MgErr EZBCfgInit(char* prefPath) override {
        seenPrefPath = prefPath;
        if (!prefPathToSet.empty())
            std::strcpy(prefPath, prefPathToSet.c_str());
        return mgNoErr;
    }
    void RZBProcessPendingMsgs() override {}
    bool RZBAnyContextHasPendingMsgs() override { return false; }
    void WBackground(int32_t) override {}
    int32_t WBackgroundImportant() override { return 0; }
    int32_t WGetTrackEvent(WEvent*, int32_t) override { return 0; }
    int32_t MMoveCallback(Wind_t**) override { return 0; }
    bool IsShowHelpEventCallback(WEvent const&) override { return false; }
    UHandle MGetMenuOfWindCallback(Wind_t**) override { return nullptr; }
    void IconMenuGetSearchButtonImage(int32_t*, int32_t*, int32_t*) override {}
    void IconMenuGetSearchButtonString(unsigned char*) override {}

    std::string appFileName;
    bool runTime = true;
    std::string prefPathToSet;
    std::string seenPrefPath;
};

// Installs an application interface for a scope.
class ScopedMGApp {
public:
    // The old interface is read in the initialiser, before the body installs the new one. The
    // scope does not own app, which must outlive it; nested scopes restore in reverse order.
    explicit ScopedMGApp(ZBMGAppInterface* app) : m_old(GetMGApp()) { SetMGApp(app); }
    ~ScopedMGApp() { SetMGApp(m_old); }
    ScopedMGApp(ScopedMGApp const&) = delete;
    ScopedMGApp& operator=(ScopedMGApp const&) = delete;

private:
    ZBMGAppInterface* m_old;
};
