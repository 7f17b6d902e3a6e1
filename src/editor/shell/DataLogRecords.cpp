#include "editor/shell/DataLogRecords.h"

#include <new>

#include "context/dirchain/ShellServices.h"
#include "editor/vistate/VIExecStates.h"
#include "linker/vihooks/VILifeHooks.h"
#include "manager/files/FileFolders.h"
#include "manager/files/FileManager.h"
#include "manager/files/SpecialFolders.h"
#include "manager/format/PrintfEntry.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResourceManager.h"
#include "typedesc/builtin/TDTable.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

HookSlot<DataLogFileDialogFn> gDataLogFileDialog("DataLogRecords.fileDialogPrompt");

namespace {

constexpr char kFile[] = "editor/DataLogRecords";
constexpr int32_t kDataLogTypeEntry = 51;
constexpr int32_t kDataLogStrings = 701;
constexpr int32_t kPromptString = 6;
constexpr uint32_t kWriteOptions = 74;
constexpr uint32_t kReadOptions = 330;
constexpr uint32_t kExtraOption = 0x400;
constexpr uint32_t kModMask = 0x10001000;
constexpr int32_t kExistsFile = 1;
constexpr int32_t kExistsFolder = 2;
constexpr MgErr kNotFound = 7;

DataLogRec* RecordOf(DataLogRecHandle h) {
    return h && *h ? *h : nullptr;
}

// Whether the user must be asked: 0 no, 1 yes, or an error.
MgErr NeedsAsking(Path_t** path, int32_t alwaysAsk, int32_t forReading, bool* ask) {
    *ask = true;
    if (FIsAPath(path) && !alwaysAsk) {
        Path_t** folder = FNotAPath(nullptr);
        if (!folder)
            return mFullErr;
        MgErr const err = FDirName(path, folder);
        *ask = err || FExists(folder) != kExistsFolder;
        FDestroyPath(&folder);
        if (err)
            return err;
    }
    if (!*ask && forReading)
        *ask = FExists(path) != kExistsFile;
    return mgNoErr;
}

MgErr AskForPath(StandardVI* vi, DataLogRec* rec, int32_t forReading, int32_t extraOption) {
    Path_t** start = rec->path;
    MgErr err = FPathToPath(&start);
    if (err)
        return err;
    unsigned char name[256] = {};
    if (FIsAPath(rec->path)) {
        FNamePtr(rec->path, name);
        err = FDirName(rec->path, start);
    }
    unsigned char prompt[256] = {};
    if (!err) {
        RsrcFile_t* const file = ShellAppResFile();
        unsigned char format[256] = {};
        if (file && RGetIndString(file, format, kDataLogStrings, kPromptString) == mgNoErr)
            PPrintfp(prompt, format, vi->Identity().GetQualifiedPName());
    }
    uint32_t const options = (forReading ? kReadOptions : kWriteOptions) | (extraOption ? kExtraOption : 0);
    Path_t** chosen = nullptr;
    if (!err) {
        auto const dialog = gDataLogFileDialog.load();
        chosen = FNotAPath(nullptr);
        err = !chosen ? MgErr{mFullErr}
                      : dialog ? dialog(start, options, forReading ? 132 : -1, prompt, name, chosen) : cancelErr;
    }
    if (!err && FPathCmp(chosen, rec->path) != 0) {
        FileInfo64 info{};
        MgErr const look = FGetInfoEx(chosen, &info, 0xEFFFFFFF);
        if (look && look != kNotFound)
            err = look;
        else if (!look && (info.folder || (info.type != kDataLogFileType && HasRezExt(chosen) != kDataLogFileType)))
            err = 10;  // no alert can be answered here: the file is not taken
        if (!err && !(err = FPathCpy(rec->path, chosen)))
            vistate::SetDocMod(vi, nullptr, kModMask);
    }
    FDestroyPath(&chosen);
    FDestroyPath(&start);
    return err;
}

}  // namespace

DataLogRecHandle CreateDataLogRec() {
    auto const h = reinterpret_cast<DataLogRecHandle>(DSNewHClr(sizeof(DataLogRec)));
    if (!h)
        return nullptr;
    DataLogRec* const rec = new (*h) DataLogRec{FNotAPath(nullptr), 0, TDR(), DSNewHandle(0), 0, 0, DSNewHandle(0)};
    if (!rec->path || !rec->handle1 || !rec->handle2) {
        DisposeDataLogRec(h);
        return nullptr;
    }
    rec->refnumType = GetBuiltInTD(kDataLogTypeEntry);
    return h;
}

void DisposeDataLogRec(DataLogRecHandle h) {
    DataLogRec* const rec = RecordOf(h);
    if (!rec) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "DisposeDataLogRec: bad data-log record handle";
        return;
    }
    FDestroyPath(&rec->path);
    if (rec->handle1)
        DSDisposeHandle(rec->handle1);
    if (rec->handle2)
        DSDisposeHandle(rec->handle2);
    rec->~DataLogRec();
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

MgErr CheckDatalogPath(StandardVI* vi, int32_t alwaysAsk, int32_t forReading, int32_t extraOption, int32_t mayAsk) {
    DataLogRec* const rec = vi ? RecordOf(static_cast<DataLogRecHandle>(vi->GetDatalogRec())) : nullptr;
    MgErr err = 1;
    if (rec && rec->path) {
        bool ask = true;
        err = NeedsAsking(rec->path, alwaysAsk, forReading, &ask);
        if (!err && ask)
            err = mayAsk ? AskForPath(vi, rec, forReading, extraOption) : MgErr{kNotFound};
    }
    if (err)
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "Error " << err << " in CheckDatalogPath.";
    return err;
}

MgErr VIDataLog(StandardVI*, int32_t) {
    return mgNoErr;
}

void InstallDataLogRecords() {
    GetVILifeHooks().createDatalogRec.store([] { return static_cast<void*>(CreateDataLogRec()); });
    GetVILifeHooks().releaseDatalogRec.store(
        [](void* rec) { DisposeDataLogRec(static_cast<DataLogRecHandle>(rec)); });
}
