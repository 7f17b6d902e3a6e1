#include "editor/appres/AppResServices.h"

#include "context/app/ContextServices.h"
#include "context/dirchain/ShellServices.h"
#include "data/core/FlatSize.h"
#include "data/measure/MDTTypeNames.h"
#include "editor/appres/AppResFiles.h"
#include "editor/appres/BuiltAppTrailer.h"
#include "editor/appres/DSStats.h"
#include "editor/appres/PseudoPathTable.h"
#include "editor/appres/VersionCheck.h"
#include "linker/vihooks/VILifeHooks.h"
#include "manager/config/CfgToken.h"
#include "manager/config/CfgTokenKeys.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/files/SpecialFolders.h"
#include "manager/path/PathManager.h"
#include "manager/resfile/EngineRsrcFile.h"
#include "manager/resfile/ResourceManager.h"
#include "objmgr/core/ObjMgrServices.h"

namespace {

// The base names of untitled VIs, by VI type.
constexpr int32_t kUntitledNameList = 301;

// The object managers' pseudo paths resolve through no chain.
MgErr ResolveObjMgrPseudoPath(Path_t** path) {
    return ShellResolvePseudoPath(path, nullptr);
}

}  // namespace

bool OpenAppResources() {
    int32_t opened = 0;
    if (OpenAppResourceFiles(gRsrcFiles, &opened) != mgNoErr && !AppResFile())
        return false;
    SetEngineRsrcFile(AppResFile());
    return true;
}

MgErr InitAppResources() {
    return OpenAppResources() ? CheckResourceFileVersion() : MgErr{mgNoErr};
}

void UnInitAppResources() {
    SetEngineRsrcFile(nullptr);
    CloseAppResourceFiles();
}

void AppResUntitledBaseName(int32_t index, PStr out) {
    out[0] = 0;
    if (RsrcFile_t* const file = AppResFile())
        RGetIndString(file, out, kUntitledNameList, index);
}

MgErr ZembrolDir(Path_t** path) {
    Path_t** const dir = gZBConfigSettings.libDir;
    return dir ? FPathCpy(path, dir) : FAppPath(path);
}

int32_t AppResTokenKey(int32_t token, PStr key) {
    key[0] = 0;
    RsrcFile_t* const file = AppResFile();
    if (!file)
        return 0;
    if (RGetIndString(file, key, kCfgTokenKeyList, token) != mgNoErr || key[0] == 0)
        return 1;
    return 0;
}

void InstallAppResServices() {
    SetCfgTokenKeyProc(AppResTokenKey);
    SetMDTResFile(AppResFile);
    SetComputeDSStatsProc(ShellComputeDSStats);
    GetShellServices().appResFile = AppResFile;
    GetShellServices().libDir = ZembrolDir;
    GetShellServices().resolvePseudoPath = ShellResolvePseudoPath;
    GetShellServices().encodePseudoPath = ShellEncodePseudoPath;
    GetObjMgrServices().appResFile = AppResFile;
    GetObjMgrServices().resolvePseudoPath = ResolveObjMgrPseudoPath;
    GetContextServices().builtAppForcesActive = BuiltAppForcesActive;
    GetVILifeHooks().untitledBaseName.store(AppResUntitledBaseName);
}

void UninstallAppResServices() {
    SetCfgTokenKeyProc(nullptr);
    SetMDTResFile(nullptr);
    SetComputeDSStatsProc(nullptr);
    GetShellServices().appResFile = nullptr;
    GetShellServices().libDir = nullptr;
    GetShellServices().resolvePseudoPath = nullptr;
    GetShellServices().encodePseudoPath = nullptr;
    GetObjMgrServices().appResFile = nullptr;
    GetObjMgrServices().resolvePseudoPath = nullptr;
    GetContextServices().builtAppForcesActive = nullptr;
    GetVILifeHooks().untitledBaseName.store(nullptr);
}
