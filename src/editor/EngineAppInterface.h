// The application as the base layer sees it, as far as the shell is built:
// the engine's application file "/c/ql-rt/zbrt", its version, a run-time
// application without windows or pending host messages.
#pragma once

#include "manager/memory/MGAppInterface.h"

inline constexpr char kEngineAppFile[] = "/c/ql-rt/zbrt";

// Gives fixed answers to the base layer; the version text is the one thing that varies between
// objects.
class EngineAppInterface : public ZBMGAppInterface {
public:
    // Keeps the pointer and not a copy, so the text must outlive this object and the pointers its
    // getters hand out.
    explicit EngineAppInterface(char const* versionText) : m_version(versionText) {}

    // The numeric version is 0 whatever the text says; the version is told by the two string
    // getters below.
    uint32_t GetAppVers() override { return 0; }
    char const* GetAppVersStr() override { return m_version; }
    char const* GetAppVersSimpleStr() override { return m_version; }
    // Empty texts are returned as "" and not null, so a caller can read them without a null test.
    char const* GetDDEServiceName() override { return ""; }
    char const* GetPrefName() override { return ""; }
    char const* GetAppFileName() override { return kEngineAppFile; }
    char const* GetAppModDateString() override { return ""; }
    bool GetIsTopLevel() override { return true; }
    bool GetIsRunTime() override { return true; }
    // Returns 0 and leaves the buffer unwritten, so a caller must not read a string from it.
    int32_t GetApplicationString(int32_t, unsigned char*, unsigned char const*) override { return 0; }
    MgErr EZBCfgInit(char*) override { return mgNoErr; }
    void RZBProcessPendingMsgs() override {}
    bool RZBAnyContextHasPendingMsgs() override { return false; }
    void WBackground(int32_t) override {}
    int32_t WBackgroundImportant() override { return 0; }
    int32_t WGetTrackEvent(WEvent*, int32_t) override { return 0; }
    int32_t MMoveCallback(Wind_t**) override { return 0; }
    bool IsShowHelpEventCallback(WEvent const&) override { return false; }
    UHandle MGetMenuOfWindCallback(Wind_t**) override { return nullptr; }
    // The three numbers are not set, nor is the buffer of the next method; they hold what the
    // caller put there.
    void IconMenuGetSearchButtonImage(int32_t*, int32_t*, int32_t*) override {}
    void IconMenuGetSearchButtonString(unsigned char*) override {}

private:
    char const* m_version;
};
