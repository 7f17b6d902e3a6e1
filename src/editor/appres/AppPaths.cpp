#include "editor/appres/AppPaths.h"

#include "manager/config/CfgToken.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/files/SpecialFolders.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "editor/AppPaths";
constexpr unsigned char kLibDirKey[] = "\006libdir";
constexpr unsigned char kQLRtName[] = "\005ql-rt";
constexpr unsigned char kStatusFileName[] = "\014ZBStatus.txt";

using PathField = Path_t** zbConfigRec::*;

// A folder below the Zembrol folder; token 0 for one without a key.
struct SubFolder {
    PathField field;
    int32_t token;
    unsigned char const* name;
};

const SubFolder kSubFolders[] = {
    {&zbConfigRec::helpDir, 0, reinterpret_cast<unsigned char const*>("\004help")},
    {&zbConfigRec::projectDir, 0, reinterpret_cast<unsigned char const*>("\007project")},
    {&zbConfigRec::templatesDir, 0, reinterpret_cast<unsigned char const*>("\011templates")},
    {&zbConfigRec::pdaDir, 284, reinterpret_cast<unsigned char const*>("\003PDA")},
    {&zbConfigRec::cCodeGenDir, 465, reinterpret_cast<unsigned char const*>("\010CCodeGen")},
    {&zbConfigRec::rviDir, 345, reinterpret_cast<unsigned char const*>("\003rvi")},
    {&zbConfigRec::examplesDir, 346, reinterpret_cast<unsigned char const*>("\010examples")},
    {&zbConfigRec::userLibDir, 402, reinterpret_cast<unsigned char const*>("\010user.lib")},
};

constexpr int32_t kDefaultDirToken = 2;
constexpr int32_t kDataDirToken = 364;
constexpr int32_t kTempDirToken = 1;

void NoPathMemory() {
    DebugStream(kModule, __LINE__, _rcsid_, kDAbort) << "Could not allocate memory for path";
}

// The settings field: the key's folder over the default, or a copy of it.
void ReadPathSetting(int32_t token, PathField field) {
    if (GetPathPreference(CfgToken(token), &(gZBConfigSettings.*field), gZBConfigDefaults.*field) != mgNoErr)
        NoPathMemory();
}

// A copy of the default in the settings field.
void CopyPathSetting(PathField field) {
    if (FPathCopyOrDestroy(gZBConfigDefaults.*field, &(gZBConfigSettings.*field)) != mgNoErr)
        NoPathMemory();
}

// "/c" + "ql-rt": the engine's folder on the target's disk.
MgErr QLRtFolder(Path_t** path) {
    Path_t** var = path;
    if (MgErr err = FTextToPath("/c", 2, &var))
        return err;
    return FAppendName(path, kQLRtName);
}

MgErr SetEmptyPath(PathField field) {
    for (zbConfigRec* rec : {&gZBConfigDefaults, &gZBConfigSettings}) {
        if (!(rec->*field = FEmptyPath(rec->*field)))
            return mFullErr;
    }
    return mgNoErr;
}

}  // namespace

MgErr GetPathPreference(unsigned char const* key, Path_t*** var, Path_t** fallback) {
    if (!var)
        return mgArgErr;
    AutoPath read(FEmptyPath(nullptr));
    if (!read.Get())
        return mFullErr;
    MgErr const err = CfgGetDefault(kCfgPath, key, read.Var());
    if (err == mgNoErr && FIsAPath(read.Get()))
        return FPathCopyOrDestroy(read.Get(), var);
    if (!fallback)
        return err ? err : MgErr{mgArgErr};
    return FPathCopyOrDestroy(fallback, var);
}

MgErr MakeSubPath(Path_t*** var, Path_t** base, unsigned char const* name) {
    if (!var || !base || !name)
        return mgArgErr;
    if (!*var && !(*var = FEmptyPath(nullptr)))
        return mFullErr;
    if (MgErr err = FPathCpy(*var, base))
        return err;
    return FAppendName(*var, name);
}

MgErr GetZembrolDir(Path_t*** settings, Path_t*** defaults) {
    if (!settings) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "settings required";
        return mgArgErr;
    }
    if (!defaults)
        return mgArgErr;
    if (!*defaults && !(*defaults = FEmptyPath(nullptr)))
        return mFullErr;
    if (MgErr err = FAppPath(*defaults))
        return err;
    return GetPathPreference(kLibDirKey, settings, *defaults);
}

MgErr GetDefaultDirectory(Path_t** path) {
    Path_t** var = path;
    if (FCurrentDirPath(&var) == mgNoErr && !FIsEmptyPath(path))
        return mgNoErr;
    return FTextToPath("/", 1, &var);
}

MgErr InitAppPaths() {
    zbConfigRec& def = gZBConfigDefaults;
    zbConfigRec& cur = gZBConfigSettings;
    if (GetZembrolDir(&cur.libDir, &def.libDir) != mgNoErr && !cur.libDir)
        NoPathMemory();
    for (SubFolder const& sub : kSubFolders) {
        if (MakeSubPath(&(def.*sub.field), cur.libDir ? cur.libDir : def.libDir, sub.name) != mgNoErr)
            NoPathMemory();
        if (sub.token)
            ReadPathSetting(sub.token, sub.field);
        else
            CopyPathSetting(sub.field);
    }

    if (!def.defaultDir && !(def.defaultDir = FEmptyPath(nullptr)))
        NoPathMemory();
    else if (FCurrentDirPath(&def.defaultDir) != mgNoErr)
        GetDefaultDirectory(def.defaultDir);
    ReadPathSetting(kDefaultDirToken, &zbConfigRec::defaultDir);

    if (!def.dataDir && !(def.dataDir = FEmptyPath(nullptr)))
        NoPathMemory();
    MgErr result = def.dataDir ? QLRtFolder(def.dataDir) : MgErr{mFullErr};
    if (result == mgNoErr)
        FAppendCStrName(def.dataDir, "Zembrol Data");
    ReadPathSetting(kDataDirToken, &zbConfigRec::dataDir);

    if (!def.tempDir && !(def.tempDir = FEmptyPath(nullptr)))
        NoPathMemory();
    else
        FTempDirPath(def.tempDir);
    ReadPathSetting(kTempDirToken, &zbConfigRec::tempDir);
    if (!cur.tempDir || FDirExistsErr(cur.tempDir) != mgNoErr)
        result = fnfErr;

    if (MakeSubPath(&def.statusLogPath, cur.tempDir ? cur.tempDir : def.tempDir,
                    kStatusFileName) != mgNoErr)
        NoPathMemory();
    CopyPathSetting(&zbConfigRec::statusLogPath);

    AutoPath shared(FEmptyPath(nullptr));
    bool const haveShared = shared.Get() && QLRtFolder(shared.Get()) == mgNoErr &&
                            FAppendCStrName(shared.Get(), "system") == mgNoErr &&
                            FAppendCStrName(shared.Get(), "shared") == mgNoErr && FDirExistsErr(shared.Get()) == mgNoErr;
    if (haveShared) {
        FPathCopyOrDestroy(shared.Get(), &def.sharedDir);
        CopyPathSetting(&zbConfigRec::sharedDir);
    } else {
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "No QL shared path defined.";
        if (SetEmptyPath(&zbConfigRec::sharedDir) != mgNoErr)
            NoPathMemory();
    }
    if (SetEmptyPath(&zbConfigRec::reservedPath) != mgNoErr)
        NoPathMemory();
    return result;
}
