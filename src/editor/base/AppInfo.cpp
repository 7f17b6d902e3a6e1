/*
 * Keeps the single application record and the start-up state flags, and passes the record's text
 * in and out through plain functions. The getters return pointers into the record itself, so a
 * later setter call changes the text that an earlier caller still holds.
 */
#include "editor/base/AppInfo.h"

#include <cstring>

std::atomic<int32_t> gAppInitialized{0};
std::atomic<MgErr> gAppInitializeErr{0};
std::atomic<int32_t> gZBReady{0};

// ZB_VERSION_TEXT: the project version, from the build.
char const* const gZBVersionStr = ZB_VERSION_TEXT;
char const* const gZBVersionSimpleStr = ZB_VERSION_TEXT;

namespace {

AppInfo gAppInfo;

template <size_t N>
void SetField(char (&field)[N], char const* text) {
    std::strncpy(field, text ? text : "", N - 1);
    // strncpy writes no terminator when the text fills all N - 1 bytes, so the last byte is set
    // here: a 300-byte name in a 256-byte field keeps its first 255 bytes.
    field[N - 1] = 0;
}

}  // namespace

AppInfo* GetAppInfo() {
    return &gAppInfo;
}

void AppInfoSetAppFileName(char const* text) {
    SetField(gAppInfo.appFileName, text);
}

void AppInfoSetPrefName(char const* text) {
    SetField(gAppInfo.prefName, text);
}

void AppInfoSetDDEServiceName(char const* text) {
    SetField(gAppInfo.ddeServiceName, text);
}

void AppInfoSetAppModDateString(char const* text) {
    SetField(gAppInfo.appModDateString, text);
}

char const* AppInfoGetAppFileName() {
    return gAppInfo.appFileName;
}

char const* AppInfoGetPrefName() {
    return gAppInfo.prefName;
}

char const* AppInfoGetDDEServiceName() {
    return gAppInfo.ddeServiceName;
}

char const* AppInfoGetAppModDateString() {
    return gAppInfo.appModDateString;
}

int32_t AppInfoIsTopLevel() {
    return gAppInfo.isTopLevel;
}

bool AppInfoIsHostedClient(AppInfo const* info) {
    return info && !info->isTopLevel;
}
