#include "context/dirchain/TargetsDir.h"

#include <cstdint>

#include "context/dirchain/DirChain.h"
#include "context/dirchain/ShellServices.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/files/FileManager.h"
#include "manager/files/SpecialFolders.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/text/ZbString.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "context/TargetsDir";
constexpr unsigned char kTargetsName[] = "\x07" "Targets";

Path_t** gTargetsDir = nullptr;

void TargetsDirKey(unsigned char* key) {
    auto const appResFile = GetShellServices().appResFile;
    if (appResFile && RGetIndString(appResFile(), key, kTargetsDirKeyList, 1) == mgNoErr && key[0] != 0)
        return;
    PStrCpy(key, kTargetsDirDefaultKey);
}

// The folder from the application's folder and what reading the key gave.
// Errors of joining the paths come back as kept; the others are reported.
MgErr BuildTargetsPath(Path_t** folder, MgErr readErr, Path_t** configured, bool* report) {
    *report = false;
    if (readErr == kCfgNoValueErr)
        return FAppendName(folder, kTargetsName);
    if (readErr == mgNoErr && FIsAPathOfType(configured, fRelPath))
        return FAddPath(folder, configured, folder);
    *report = true;
    if (readErr != mgNoErr)
        return readErr;
    if (!FIsAPath(configured))
        return kTargetsDirNotAPathErr;
    return FPathCpy(folder, configured);
}

}  // namespace

MgErr InitTargetDir() {
    CfgAccess* cfg = CfgGlobalAccess();
    if (cfg)
        cfg->AddRef();
    const MgErr err = InitTargetDirWithCfg(cfg);
    if (cfg)
        cfg->RemoveRef();
    return err;
}

MgErr InitTargetDirWithCfg(CfgAccess* cfg) {
    unsigned char key[256];
    TargetsDirKey(key);
    AutoPath folder(FEmptyPath(nullptr));
    if (!folder.Get())
        return mFullErr;
    if (MgErr err = FAppPath(folder.Get()))
        return err;
    AutoPath configured;
    const MgErr readErr = cfg ? cfg->CfgGetDefault(kCfgPath, key, configured.Var()) : MgErr{kCfgNoAccessErr};
    bool report = false;
    MgErr err = BuildTargetsPath(folder.Get(), readErr, configured.Get(), &report);
    if (err != mgNoErr && !report)
        return err;
    if (err == mgNoErr && !FIsAPath(folder.Get()))
        err = kTargetsDirNotAPathErr;
    if (err != mgNoErr) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn)
            << "InitTargetDir: Failed to build path to Targets folder. err = 0x"
            << DbgFmtNum(static_cast<unsigned long>(static_cast<uint32_t>(err)), "%lx");
        return err;
    }
    FDestroyPath(&gTargetsDir);
    gTargetsDir = folder.Get();
    *folder.Var() = nullptr;
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "Targets" << " = " << gTargetsDir;
    if (FExists(gTargetsDir) == kFNothing)
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << gTargetsDir << " does not exist!";
    return mgNoErr;
}

MgErr UninitTargetDir() {
    FDestroyPath(&gTargetsDir);
    return mgNoErr;
}

MgErr GetTargetsDir(Path_t** path) {
    return FPathCpy(path, gTargetsDir);
}

MgErr InitDirChains() {
    return InitTargetDir();
}

MgErr UninitDirChains() {
    DisposeGlobalEmptyLibChain();
    return UninitTargetDir();
}
