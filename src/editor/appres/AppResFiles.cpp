#include "editor/appres/AppResFiles.h"

#include <new>

#include "editor/appres/BuiltAppTrailer.h"
#include "manager/config/CfgToken.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/files/SpecialFolders.h"
#include "manager/path/PathManager.h"
#include "manager/resfile/EngineRsrcFile.h"
#include "manager/resfile/RFReadWrite.h"
#include "manager/resfile/ResourceManager.h"

RsrcFile_t* gRsrcFiles[kMaxRsrcFiles] = {};
AppResState gAppRes;

namespace {

constexpr MgErr kNotAResFileErr = 13;
constexpr MgErr kNoPathErr = 2;
constexpr MgErr kFileThere = 1;  // FDirExistsErr: a file, not a folder

struct PathVar {
    Path_t** p = nullptr;
    ~PathVar() { FDestroyPath(&p); }
};

// The file of token 242, when it names an existing file: 0, 13 (not a
// resource file) or the error of opening it.
MgErr OpenStartupAppFile() {
    PathVar path;
    path.p = FEmptyPath(nullptr);
    if (!path.p)
        return kNoPathErr;
    if (CfgGetDefault(kCfgPath, CfgToken(kStartupAppPathToken), &path.p) != mgNoErr || !path.p ||
        FDirExistsErr(path.p) != kFileThere)
        return mgNoErr;
    RsrcFile_t* file = nullptr;
    MgErr const err = ROpenFile(path.p, 1, &file, nullptr, nullptr);
    if (err)
        return err == kNotAResFileErr ? mgNoErr : err;
    gAppRes.startupFile = file;
    gAppRes.startupPath = path.p;
    path.p = nullptr;
    return mgNoErr;
}

RFReader* ReaderOver(RsrcFile_t* file) {
    return file ? new (std::nothrow) RFReader(RsrcRefnumValue(file)) : nullptr;
}

}  // namespace

MgErr AppResourcePath(Path_t** path) {
    if (MgErr err = FResDir(path))
        return err;
    return FAppendCStrName(path, kAppResFileName);
}

MgErr OpenAppResourceFiles(RsrcFile_t** table, int32_t* opened) {
    PathVar path;
    path.p = FEmptyPath(nullptr);
    if (!path.p)
        return kNoPathErr;
    MgErr err = AppResourcePath(path.p);
    if (!err)
        err = ROpenFile(path.p, 1, &table[0], nullptr, nullptr);
    if (err) {
        table[0] = nullptr;
        return err;
    }
    gAppRes.appFile = table[0];
    if (HasBoundResourceFile())
        err = OpenStartupAppFile();
    if (!err && opened)
        *opened = 1;
    gAppRes.appReader = ReaderOver(gAppRes.appFile);
    gAppRes.startupReader = ReaderOver(gAppRes.startupFile);
    return err;
}

void CloseAppResourceFiles() {
    delete gAppRes.appReader;
    gAppRes.appReader = nullptr;
    delete gAppRes.startupReader;
    gAppRes.startupReader = nullptr;
    for (RsrcFile_t*& file : gRsrcFiles) {
        if (!file)
            break;
        RCloseFile(file);
        if (gAppRes.startupFile == file)
            gAppRes.startupFile = nullptr;
        file = nullptr;
    }
    if (gAppRes.startupFile)
        RCloseFile(gAppRes.startupFile);
    gAppRes.appFile = nullptr;
    gAppRes.startupFile = nullptr;
    FDestroyPath(&gAppRes.startupPath);
}

MgErr ReleaseAppResFile() {
    RsrcFile_t* const file = gAppRes.appFile;
    if (!file)
        return mgNoErr;
    if (GetEngineRsrcFile() == file)
        SetEngineRsrcFile(nullptr);
    delete gAppRes.appReader;
    gAppRes.appReader = nullptr;
    gAppRes.appFile = nullptr;
    // The table's first entry; the bound file, when there is one, stays open.
    if (gRsrcFiles[0] == file)
        gRsrcFiles[0] = nullptr;
    return RCloseFile(file);
}

RsrcFile_t* AppResFile() {
    return gAppRes.appFile;
}
