// The engine's own resource file "rtapp.rsc" in the resource folder and, for
// a built application, the start-up application's bound resource file.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class RFReader;
struct Path_t;
struct RsrcFile_t;

inline constexpr int32_t kMaxRsrcFiles = 6;
inline constexpr char kAppResFileName[] = "rtapp.rsc";
inline constexpr int32_t kStartupAppPathToken = 242;

// Entry 0 is the application resource file; the table ends at the first 0.
extern RsrcFile_t* gRsrcFiles[kMaxRsrcFiles];

struct AppResState {
    RsrcFile_t* appFile = nullptr;
    RFReader* appReader = nullptr;
    RsrcFile_t* startupFile = nullptr;
    Path_t** startupPath = nullptr;
    RFReader* startupReader = nullptr;
};
extern AppResState gAppRes;

// The resource folder + "rtapp.rsc" into the path.
MgErr AppResourcePath(Path_t** path);
// *opened becomes 1 only on full success.
MgErr OpenAppResourceFiles(RsrcFile_t** table, int32_t* opened);
void CloseAppResourceFiles();

// The open application resource file, or null.
RsrcFile_t* AppResFile();
// Closes the application resource file when it is open and forgets it: the
// close's error, 0 when none was open. The bound file stays open.
MgErr ReleaseAppResFile();
