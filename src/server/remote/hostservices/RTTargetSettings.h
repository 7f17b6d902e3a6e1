// What the target keeps between starts: the path of the start-up
// application and its folder (written with their defaults when missing),
// the application's own settings file, and what the target asks of the
// host once it is established.
#pragma once

#include <cstdint>

#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"

class RTProtocol;
class ZBContext;

inline constexpr int32_t kRTStartupAppPathToken = 242;
inline constexpr int32_t kRTStartupAppFolderToken = 244;
inline constexpr int32_t kRTStartupFlagToken = 245;
inline constexpr char kRTApplicationPathKey[] = "RTTarget.ApplicationPath";
inline constexpr char kRTLaunchAppAtBootKey[] = "RTTarget.LaunchAppAtBoot";
inline constexpr char kRTStartupAppName[] = "startup.rte";
inline constexpr char kRTAppSettingsSection[] = "Zembrol";

// The start-up application's path key (the application folder joined with
// "startup.rte" when missing) and, when its token names one, the folder key
// (an empty path when missing), both written back and taken into the
// settings record; the folder is made with its parents. The result of
// reading token 245's Boolean when that token names a key, else the first
// failed read's.
MgErr InitRTTargetPaths();

// The section "Zembrol" of the application file's ".ini" (its extension
// replaced, or appended) as the context's in-memory settings, each only
// where the context has no value of its own. A missing or unreadable file
// is no error.
MgErr LoadAppIniSettings(ZBContext* context);

// Makes the application's folder the working folder and puts it and its
// "data" folder first on the library search list ("PATH", host folders
// joined with ":").
void SetAppSearchPath();

// The application path text FAppCStr answers: with start-up applications
// allowed and "RTTarget.LaunchAppAtBoot" on, the start-up application's
// ("RTTarget.ApplicationPath") when that file exists and its text fits;
// else the application record's file.
MgErr GetStartupAppPath(char* buf, int32_t size);

// With "RTDownloadErrors" on: kOpRequestErrorList with the strings of
// "RTDownloadErrorList" queued for the protocol's host. 0.
MgErr RequestErrorList(RTProtocol* protocol);

// The folder downloads are placed in, refreshed at each call (not to be
// disposed); null when it cannot be had.
Path_t** RTConfiguredVIPath();

// The engine's start-up: the target settings steps (the path defaults and
// the settings file), the error-list request and the
// embedded path's answer and the application path text.
void InstallTargetSettingsServices();
