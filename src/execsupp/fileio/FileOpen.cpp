/*
 * Turns paths into file refnums and closes them again. An open runs from the exported function
 * through OpenRefNum to OpenOrCreate, which either opens a bare stream or creates the file with
 * its refnum at once; a bare stream gets its refnum after any datalog check. The exported
 * functions then register FPClose as cleanup, and undo the open if that fails. Inside the helpers,
 * a step that fails before a refnum exists must close the stream itself.
 */
#include "execsupp/fileio/FileOpen.h"

#include <atomic>

#include "exec/dataspace/CleanupTable.h"
#include "exec/dataspace/DataSpaceContext.h"
#include "execsupp/fileio/DatalogConvert.h"
#include "execsupp/fileio/DatalogFormat.h"
#include "execsupp/fileio/PascalText.h"
#include "execsupp/fileio/TypeMapEntry.h"
#include "manager/text/StringLStr.h"

namespace {

std::atomic<FileCloseProc> gCloseProc{nullptr};

MgErr CloseFile(File fd) {
    FileCloseProc const proc = gCloseProc.load();
    return proc ? proc(fd) : FMClose(fd);
}

bool UsablePath(Path_t** path) { return path && FIsAbsPath(path) && !FIsEmptyPath(path); }

// Only mFullErr makes the open fail; any other error from the registration is dropped and the file
// stays open.
MgErr RegisterClose(uint32_t refnum) {
    MgErr const err = RTSetCleanupProc(FPClose, refnum, kCleanupOutermostDS);
    return err == mFullErr ? err : MgErr{mgNoErr};
}

// Creates the file and makes its refnum; the stream is open for reading and
// writing whatever the access, which only the refnum records.
MgErr CreateFileRefNum(Path_t** path, int16_t deny, LStrHandle group, int16_t const* permissions, int32_t replace,
                       int16_t access, TDR const& recordType, uint32_t* refnum) {
    *refnum = 0;
    if (!UsablePath(path))
        return kFPNotAbsolutePathErr;
    if (deny < 0 || deny > 2 || (group && *group && (*group)->cnt < 0))
        return mgArgErr;
    int32_t mode = permissions ? *permissions : FPDefaultPermissions(access);
    unsigned char groupName[256] = {};
    LHStrToPStrCut(group, groupName);
    File fd = nullptr;
    MgErr err = replace ? FCreateAlways(&fd, path, mode, openReadWrite, deny, groupName)
                        : FCreate(&fd, path, mode, openReadWrite, deny, groupName);
    if (err)
        return err;
    uint32_t permissionWord = static_cast<uint32_t>(mode);
    err = FSetAccessRights(path, nullptr, group ? groupName : nullptr, &permissionWord);
    // An empty record type means a plain byte stream, recorded with version 0. Otherwise the
    // datalog's start is written before the refnum is made, so no refnum stands for a datalog
    // without it.
    bool const datalog = !recordType.IsEmpty();
    if (!err && datalog)
        err = DatalogCreate(fd, recordType);
    if (!err)
        err = NewFileRefNum(path, fd, access, datalog ? kDatalogVersion : 0, refnum);
    // Only the stream is closed; the newly created file stays on disk.
    if (err)
        CloseFile(fd);
    return err;
}

// Opens or creates by the open mode. A created file has its refnum at once;
// an opened one only its stream.
MgErr OpenOrCreate(Path_t** path, File* fd, int16_t openMode, int16_t access, int16_t deny, TDR const& recordType,
                   uint32_t* refnum) {
    *fd = nullptr;
    *refnum = 0;
    // Tested before the open mode, so a folder answers kFPIsAFolderErr even when the mode is out
    // of range.
    int32_t const kind = FExists(path);
    if (kind == kFDirectory)
        return kFPIsAFolderErr;
    if (openMode < 0 || openMode > kFPReplaceOrCreate2)
        return mgArgErr;
    bool const exists = kind == kFFile;
    int32_t create = -1;  // 0 new, 1 replacing
    switch (openMode) {
        case kFPOpenExisting:
            return FMOpen(fd, path, access, deny);
        case kFPReplaceExisting:
            if (!exists)
                return fnfErr;
            create = 1;
            break;
        case kFPCreateNew:
            create = 0;
            break;
        case kFPOpenOrCreate:
            if (exists)
                return FMOpen(fd, path, access, deny);
            create = 0;
            break;
        // Modes 4 and 5, the only ones left after the range check: both create, replacing a file
        // that is there.
        default:
            create = 1;
            break;
    }
    MgErr const err = CreateFileRefNum(path, deny, nullptr, nullptr, create, access, recordType, refnum);
    if (!err) {
        FileRefNumUse use(*refnum);
        *fd = use.Descriptor();
    }
    return err;
}

// The refnum of an open or created file, made when only the stream exists;
// an opened datalog is checked against the record type first, and *older
// tells whether its format is older than the current one.
MgErr OpenRefNum(Path_t** path, int16_t openMode, int16_t access, int16_t deny, TDR const& recordType,
                 ZBContext* context, uint32_t* refnum, bool* older) {
    File fd = nullptr;
    *older = false;
    MgErr err = OpenOrCreate(path, &fd, openMode, access, deny, recordType, refnum);
    // Success with the refnum still 0 means an existing file was opened and only the stream
    // exists. A created file skips this block, since its refnum is made and its datalog has just
    // been written with this record type.
    if (!err && !*refnum) {
        uint32_t version = 0;
        if (!recordType.IsEmpty())
            err = DatalogCheckType(fd, recordType, context, &version, older);
        if (!err)
            err = NewFileRefNum(path, fd, access, recordType.IsEmpty() ? 0 : DatalogVersionOf(version), refnum);
        if (err)
            CloseFile(fd);
    }
    return err;
}

}  // namespace

int32_t FPDefaultPermissions(int32_t access) {
    switch (access) {
        case openReadWrite:
            return 0666;
        case openReadOnly:
            return 0444;
        case openWriteOnly:
            return 0222;
        default:
            return 0;
    }
}

void SetFileCloseProcForTest(FileCloseProc proc) { gCloseProc.store(proc); }

extern "C" {

MgErr RTFPOpen(Path_t** path, int16_t openMode, int16_t access, int16_t deny, DSTM const* typeMap,
               int32_t typeIndex, uint32_t* refnum, int32_t convert, DataSpace* ds) {
    uint32_t local = 0;
    uint32_t* const out = refnum ? refnum : &local;
    ZBContext* const context = ds ? DataSpaceContext(ds) : nullptr;
    // Second call of a pair: the refnum is input here, so it must not be zeroed first as below. If
    // converting or registering fails, the file is closed and the refnum cleared.
    if (convert) {
        // The refnum of the earlier answer -1.
        MgErr err = DatalogConvert(*out, access, deny, context);
        if (!err && (err = RegisterClose(*out)) == mgNoErr)
            return mgNoErr;
        FPClose(*out);
        *out = 0;
        return err;
    }
    *out = 0;
    if (!UsablePath(path))
        return kFPNotAbsolutePathErr;
    if (access < 0 || access > 3 || deny < 0 || deny > 2)
        return mgArgErr;
    bool older = false;
    MgErr err = OpenRefNum(path, openMode, access, deny, TypeMapEntry(typeMap, typeIndex), context, out, &older);
    // An older datalog can be read as it is, but not opened for writing. The refnum is left open
    // in *out, with no cleanup registered, for the caller to pass back with convert set; that call
    // registers it.
    if (!err && older && access != openReadOnly)
        return kDatalogMustConvert;
    // Without its cleanup the file could outlive the VI, so a failed registration undoes the open.
    if (!err && (err = RegisterClose(*out)) != mgNoErr) {
        FPClose(*out);
        *out = 0;
    }
    return err;
}

MgErr RTFPNewFile(Path_t** path, int16_t deny, LStrHandle group, int16_t const* permissions, DSTM const* typeMap,
                  int32_t typeIndex, uint32_t* refnum, int32_t replace, int16_t access) {
    uint32_t local = 0;
    uint32_t* const out = refnum ? refnum : &local;
    *out = 0;
    MgErr err =
        CreateFileRefNum(path, deny, group, permissions, replace, access, TypeMapEntry(typeMap, typeIndex), out);
    if (!err && (err = RegisterClose(*out)) != mgNoErr) {
        FPClose(*out);
        *out = 0;
    }
    return err;
}

MgErr FPOpenFilePrim(Path_t** path, int16_t openMode, int16_t access, uint32_t* refnum) {
    uint32_t local = 0;
    uint32_t* const out = refnum ? refnum : &local;
    *out = 0;
    if (!UsablePath(path))
        return kFPNotAbsolutePathErr;
    if (access < 0 || access > 3)
        return mgArgErr;
    bool older = false;
    // With an empty record type the datalog check is skipped, so older stays false and needs no
    // test.
    MgErr err = OpenRefNum(path, openMode, access, denyNeither, TDR(), nullptr, out, &older);
    if (!err && (err = RegisterClose(*out)) != mgNoErr) {
        FPClose(*out);
        *out = 0;
    }
    return err;
}

MgErr RTFPClose(uint32_t refnum) {
    // Removed first, so that the cleanup cannot later call FPClose for a refnum already disposed.
    RTSetCleanupProc(FPClose, refnum, kCleanupRemove);
    return FPClose(refnum);
}

MgErr FPClose(uint32_t refnum) {
    MgErr err = mgNoErr;
    {
        FileRefNumUse use(refnum);
        // Found and not Live: an entry whose stream is already null must still get through to be
        // disposed.
        if (!use.Found())
            return mgArgErr;
        if (File const fd = use.Descriptor())
            err = CloseFile(fd);
        // Cleared before the use ends, so that nobody who finds the refnum before its disposal
        // reaches the closed stream.
        use.Info().descriptor = nullptr;
    }
    DisposeFileRefNum(refnum);
    return err;
}

// The deny mode is given to FMOpen, so changing it means closing the stream and opening the path
// again. The position is saved and restored: a file at byte 120 is again at byte 120 afterwards.
MgErr FPDenyAccess(uint32_t refnum, int16_t deny) {
    if (deny < 0 || deny > 2)
        return mgArgErr;
    MgErr err = mgNoErr;
    bool lost = false;
    {
        FileRefNumUse use(refnum);
        if (!use.Live())
            return mgArgErr;
        FileRefNumInfo& info = use.Info();
        // Checked while the old stream is still open: if the path no longer leads to a file, the
        // call fails and the refnum keeps working.
        if (FExists(info.path) != kFFile)
            return fnfErr;
        int64_t position = 0;
        if ((err = FMTell64(info.descriptor, &position)) != mgNoErr)
            return err;
        CloseFile(info.descriptor);
        info.descriptor = nullptr;
        // Opening again must not empty the file: a truncating access
        // reopens for update.
        int32_t const access = info.access == openWriteOnlyTruncate ? int32_t{openWriteOnly} : int32_t{info.access};
        File fd = nullptr;
        err = FMOpen(&fd, info.path, access, deny);
        if (err) {
            // The old stream is gone and no new one exists, so the refnum is disposed, but only
            // after the block has ended its use. A failed seek, in contrast, returns its error and
            // keeps the refnum.
            lost = true;
        } else {
            info.descriptor = fd;
            err = FMSeek64(fd, position, fStart);
        }
    }
    if (lost)
        DisposeFileRefNum(refnum);
    return err;
}

MgErr FPFlush(uint32_t refnum) {
    FileRefNumUse use(refnum);
    return use.Live() ? FFlush(use.Descriptor()) : MgErr{mgArgErr};
}

}  // extern "C"
