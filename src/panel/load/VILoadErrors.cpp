/*
 * Decides from a file's version number whether this engine loads it, and maps load errors to the
 * MgErr codes that callers get. A version above the engine's is settled by the file itself through
 * its 'vers' 4 resource, a lower one by fixed limits. The two globals are defined here, but
 * neither function reads or sets them.
 */
#include "panel/load/VILoadErrors.h"

#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/report/FourCharCode.h"
#include "manager/resfile/ResourceManager.h"

static const char _rcsid_[] = "";

int32_t gZBLoadErrorCode = 0;
int32_t gZBLoadSilentExit = 0;

namespace {

// The first word of 'vers' 4, the oldest engine that may load the file.
bool OldestLoaderAllowsUs(RsrcFile_t* file) {
    UHandle vers = nullptr;
    if (!file || RGet(file, FourCharCode("vers"), 4, &vers) != mgNoErr || !vers || !*vers)
        return false;
    if (DSGetHandleSize(vers) < 4)
        return false;
    uint8_t const* b = *vers;
    // Built from four bytes, most significant first, whatever the host's byte order: 07 14 80 03
    // gives 0x07148003.
    uint32_t const oldest = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    return oldest <= kZBEngineVersion;
}

}  // namespace

MgErr LoadErrorToMgErr(int32_t loadError) {
    switch (loadError) {
    case kLoadErrNone:
        return mgNoErr;
    case kLoadErrOther:
        return 2;
    case kLoadErrTooNew:
        return 1125;
    case kLoadErrNotVI:
        return 1126;
    default:
        return 1124;
    }
}

int32_t CheckVIFileVersion(uint32_t version, RsrcFile_t* file, int32_t* compatible) {
    if (!compatible) {
        DebugStream("panel/LoadInstrument", __LINE__, _rcsid_, kDWarn) << "Bad Argument";
        return 1;
    }
    *compatible = 0;
    if (version > kZBEngineVersion) {
        if (!OldestLoaderAllowsUs(file))
            return kLoadErrTooNew;
        *compatible = 1;
        return kLoadErrNone;
    }
    // Tested before the lower limit, so this range is refused as old format even where it lies
    // above kZBOldestCompatibleVersion.
    if (version >= 0x07148003 && version <= 0x07998008)
        return kLoadErrOldFormat;
    if (version >= kZBOldestCompatibleVersion) {
        *compatible = 1;
        return kLoadErrNone;
    }
    return kLoadErrNotVI;
}
