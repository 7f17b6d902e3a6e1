// The loader's own error codes, the MgErr a caller gets for each, and the
// check of a VI file's version against the versions this engine loads.
#pragma once

#include <cstdint>

#include "manager/report/EngineVersion.h"
#include "manager/report/MgErr.h"

struct RsrcFile_t;

// The load error of the load under way, and whether it reports silently.
// Each LoadInstrument saves both on entry and restores them on exit.
extern "C" int32_t gZBLoadErrorCode;
extern "C" int32_t gZBLoadSilentExit;


enum VILoadError : int32_t {
    kLoadErrNone = 0,
    kLoadErrNoCode = 1,
    kLoadErrMakeVI = 8,
    kLoadErrTooNew = 9,
    kLoadErrNotVI = 10,
    kLoadErrConPane = 12,
    kLoadErrTypeMap = 14,
    kLoadErrDataSpace = 15,
    kLoadErrDSLinks = 16,
    kLoadErrVILinks = 17,
    kLoadErrProcessor = 22,
    kLoadErrOther = 23,
    kLoadErrOldFormat = 36,
};

extern "C" {

// 0 for 0; 2 for 23; 1125 for 9; 1126 for 10; 1124 for any other.
MgErr LoadErrorToMgErr(int32_t loadError);

// 0 when the version loads (*compatible 1), else 9, 10 or 36 (*compatible
// 0). A version above this engine's loads when the file's 'vers' 4 names
// this engine's version or an older one as the oldest that may load it. A
// null out-slot reports "Bad Argument" and gives 1.
int32_t CheckVIFileVersion(uint32_t version, RsrcFile_t* file, int32_t* compatible);

}  // extern "C"
