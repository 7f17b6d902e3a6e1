/*
 * Rewrites an older datalog record by record into a temporary file beside it, renames that over
 * the original and reopens the result under the same refnum. DatalogConvert runs the stages in
 * order: CreateBeside makes the file, WriteConverted fills and closes it, Rename swaps it in. A
 * stage runs only if the one before succeeded, and a failure up to the rename removes the
 * temporary file. Conversions share two atomics, a counter for file names and a replaceable rename
 * procedure.
 */
#include "execsupp/fileio/DatalogConvert.h"

#include <atomic>
#include <cstdio>

#include "data/flatten/FlattenVersion.h"
#include "execsupp/fileio/DatalogFormat.h"
#include "execsupp/fileio/DatalogRecords.h"
#include "execsupp/fileio/FileRefNums.h"
#include "manager/files/FileFolders.h"
#include "manager/format/ZBExcept.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformTasks.h"

namespace {

// Names tried for the new file before giving up.
constexpr int32_t kTempNameTries = 16;

std::atomic<uint32_t> gConversions{0};
std::atomic<DatalogRenameProc> gRenameProc{nullptr};

// Replaces the file at to, in one step.
MgErr RenameOver(Path_t** from, Path_t** to) {
    char source[1024], target[1024];
    if (MgErr const err = FPathToFileSystemCStr(from, source))
        return err;
    if (MgErr const err = FPathToFileSystemCStr(to, target))
        return err;
    int const failed = PlatformRename(source, target);
    return failed ? MapOSError(failed) : MgErr{mgNoErr};
}

// Loads the procedure once, so the null test and the call see the same pointer even if another
// thread stores a new one in between.
MgErr Rename(Path_t** from, Path_t** to) {
    DatalogRenameProc const proc = gRenameProc.load();
    return proc ? proc(from, to) : RenameOver(from, to);
}

// A path of the folder and a new file there, open for reading and writing.
MgErr CreateBeside(Path_t** original, Path_t*** temp, File* fd) {
    Path_t** folder = FEmptyPath(nullptr);
    if (!folder)
        return mFullErr;
    MgErr err = FDirName(original, folder);
    for (int32_t i = 0; !err && i < kTempNameTries; ++i) {
        char name[64];
        // The name carries its length in front: text from name[1] on, length in name[0]. Process
        // 0x1a2b on its first try gives "tmp1a2b-1.log" and a length of 13.
        int const n = std::snprintf(name + 1, sizeof name - 1, "tmp%x-%x.log",
                                    static_cast<unsigned>(PlatformProcessId()), gConversions.fetch_add(1) + 1);
        name[0] = static_cast<char>(n);
        Path_t** p = nullptr;
        err = FPathCopyOrDestroy(folder, &p);
        if (!err)
            err = FAppendName(p, reinterpret_cast<unsigned char const*>(name));
        if (!err)
            err = FCreatePrivate(fd, p);
        if (!err) {
            *temp = p;
            break;
        }
        FDestroyPath(&p);
        // Only a name already taken leads to another try. The last try keeps fDupPath, so sixteen
        // clashes in a row end in that error and not in success without a file.
        if (err == fDupPath && i + 1 < kTempNameTries)
            err = mgNoErr;
    }
    FDestroyPath(&folder);
    return err;
}

// Every record of the old datalog appended to the new one.
MgErr CopyRecords(Datalog const& old, Datalog& fresh) {
    DatalogDatum datum(old.type);
    MgErr err = datum.Error();
    for (int32_t i = 0; !err && i < old.header.count; ++i) {
        err = DatalogReadRecord(old, i, old.type, datum.get());
        if (!err)
            err = DatalogWriteDatum(fresh, old.type, datum.get());
        if (!err)
            err = datum.Reset();
    }
    return err;
}

// The permission bits of the old file, which the new one takes over.
MgErr SamePermissions(File old, File fd) {
    PlatformFileStatus status;
    int failed = PlatformFileGetStatus(old, &status);
    if (!failed)
        failed = PlatformFileSetAccess(fd, status.permissions, nullptr);
    return failed ? MapOSError(failed) : MgErr{mgNoErr};
}

// The new file at temp, written whole and closed.
MgErr WriteConverted(Datalog const& old, File fd) {
    Datalog fresh;
    MgErr err = SamePermissions(old.fd, fd);
    if (!err)
        err = DatalogCreate(fd, old.type);
    // Loading the header and type just written fills fresh with the new file's own data offset,
    // size and record version, which can differ from those in old.
    if (!err)
        err = DatalogLoad(fd, old.context, false, &fresh);
    if (!err)
        err = CopyRecords(old, fresh);
    if (!err)
        err = FFlush(fd);
    // The file is closed on every path. A close error counts when nothing failed earlier, so a
    // file that did not close properly is not renamed over the original.
    MgErr const closed = FMClose(fd);
    return err ? err : closed;
}

}  // namespace

MgErr DatalogConvert(uint32_t refnum, int16_t access, int16_t deny, ZBContext* context) {
    FileRefNumUse use(refnum);
    if (!use.Live())
        return mgArgErr;
    FileRefNumInfo& info = use.Info();
    Datalog old;
    if (MgErr const err = DatalogLoad(info.descriptor, context, false, &old))
        return err;
    if (old.header.version >= gZBVersion)
        return kDatalogTooNewErr;
    Path_t** temp = nullptr;
    File fd = nullptr;
    MgErr err = CreateBeside(info.path, &temp, &fd);
    if (!err)
        err = WriteConverted(old, fd);
    if (!err)
        err = Rename(temp, info.path);
    if (err) {
        if (temp)
            FRemove(temp);
        FDestroyPath(&temp);
        return err;
    }
    FDestroyPath(&temp);
    FMClose(info.descriptor);
    info.descriptor = nullptr;
    // Opening with truncation here would empty the file just converted, so that mode becomes plain
    // write-only; info.access still records the mode asked for.
    int32_t const reopen = access == openWriteOnlyTruncate ? int32_t{openWriteOnly} : int32_t{access};
    if ((err = FMOpen(&fd, info.path, reopen, deny)) != mgNoErr)
        return err;
    info.descriptor = fd;
    info.access = static_cast<uint16_t>(access);
    info.datalogVersion = kDatalogVersion;
    info.recordIndex = 0;
    return mgNoErr;
}

void SetDatalogRenameProcForTest(DatalogRenameProc proc) { gRenameProc.store(proc); }
