// The application record: the application file, the names the base layer
// asks for and whether the engine is the top-level application, with the
// process-wide state of the start-up. One record, made at load and never
// freed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "manager/report/MgErr.h"

// The application file the launcher passes when it is given none: an engine
// path under the host root, which need not exist.
inline constexpr char kEngineAppFile[] = "/c/ql-rt/zbrt";

struct AppInfo {
    static constexpr size_t kAppFileNameSize = 1024;
    static constexpr size_t kNameSize = 256;

    char appFileName[kAppFileNameSize] = {};
    char prefName[kNameSize] = {};
    char ddeServiceName[kNameSize] = {};
    int32_t isTopLevel = 1;
    char appModDateString[kNameSize] = {};
};

AppInfo* GetAppInfo();

// Each setter copies the text, cut to the field; a null text empties it.
void AppInfoSetAppFileName(char const* text);
void AppInfoSetPrefName(char const* text);
void AppInfoSetDDEServiceName(char const* text);
void AppInfoSetAppModDateString(char const* text);
char const* AppInfoGetAppFileName();
char const* AppInfoGetPrefName();
char const* AppInfoGetDDEServiceName();
char const* AppInfoGetAppModDateString();
int32_t AppInfoIsTopLevel();
// The engine runs as a library inside another program: never, it is the
// top-level application.
bool AppInfoIsHostedClient(AppInfo const* info);

// 1 once the start event has been handled, 0 again after the shutdown event.
extern std::atomic<int32_t> gAppInitialized;
// The first nonzero start-up error.
extern std::atomic<MgErr> gAppInitializeErr;
// 1 while the engine is started and its start-up VIs launched.
extern std::atomic<int32_t> gZBReady;

// The engine's version text and its short form.
extern char const* const gZBVersionStr;
extern char const* const gZBVersionSimpleStr;
