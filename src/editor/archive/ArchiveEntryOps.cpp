#include "editor/archive/ArchiveEntryOps.h"

#include "editor/archive/ArchiveAdd.h"
#include "editor/archive/ArchiveCache.h"
#include "editor/archive/ArchiveData.h"
#include "editor/archive/ArchiveDirEdit.h"
#include "editor/archive/ArchiveMembers.h"
#include "editor/archive/ArchivePalette.h"
#include "editor/archive/ArchivePaletteEdit.h"
#include "manager/format/ZBExcept.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/resfile/RsrcErrors.h"

namespace {

// The data resource types in the order a rename looks for them.
constexpr uint32_t kRenamedDataTypes[] = {kUncompDataType, kZCompDataType, kCompDataType};

// Gives the member's data resource the new name.
MgErr RenameDataResource(RsrcFile_t* ref, int32_t id, ConstPStr name) {
    for (uint32_t type : kRenamedDataTypes) {
        UHandle h = nullptr;
        if (RGet(ref, type, id, &h) != mgNoErr || !h)
            continue;
        if (MgErr err = RRemove(h, ref))
            return err;
        MgErr const err = RAdd(h, ref, type, id, name);
        if (err)
            DSDisposeHandle(h);
        return err;
    }
    return mgNoErr;
}

// The palette record of the new name: the old one renamed, or a new one.
MgErr RenamePaletteRecord(RsrcFile_t* ref, uint32_t type, int32_t id, ConstPStr oldName, ConstPStr newName) {
    if (MgErr err = RmvPALMEntry(ref, newName))
        return err;
    int32_t exists = 0;
    if (MgErr err = ExistsPALMEntry(ref, oldName, type, &exists))
        return err;
    return exists ? RenamePALMEntry(ref, type, oldName, newName) : AddPALMEntry(ref, id, type, newName);
}

}  // namespace

MgErr ArchiveSetEntryFlags(RsrcFile_t* ref, ConstPStr name, uint32_t set, uint32_t clear) {
    UHandle directory = nullptr;
    uint32_t entry = 0;
    if (MgErr err = FindEntryOffset(ref, name, fnfErr, true, &directory, &entry))
        return err;
    PutEntryWord(directory, entry, kADEntryFlags, (EntryWordAt(directory, entry, kADEntryFlags) | set) & ~clear);
    return RChanged(directory);
}

MgErr ArchiveRenameEntry(RsrcFile_t* ref, ConstPStr oldName, ConstPStr newName) {
    if (!oldName || !newName)
        return mgArgErr;
    UHandle directory = nullptr;
    uint32_t entry = 0;
    if (MgErr err = FindEntryOffset(ref, oldName, fnfErr, true, &directory, &entry))
        return err;
    if (PStrCaseCmp(oldName, newName) != 0 && ScanDirectory(directory, newName).match >= 0)
        return fDupPath;
    uint32_t const type = EntryWordAt(directory, entry, kADEntryType);
    int32_t const id = static_cast<int32_t>(EntryWordAt(directory, entry, kADEntryId));
    bool const isVI = IsVIFileType(type);
    // The palette record goes first: a step this system cannot make changes nothing.
    if (isVI) {
        if (MgErr err = RenamePaletteRecord(ref, type, id, oldName, newName))
            return err;
    }
    if (MgErr err = RenameEntry(directory, entry, newName))
        return err;
    if (MgErr err = RenameDataResource(ref, id, newName))
        return err;
    return RChanged(directory);
}

MgErr ArchiveRenameMember(Path_t** oldPath, Path_t** newPath) {
    OwnedPathHandle archivePath;
    unsigned char oldName[256] = {};
    unsigned char newName[256] = {};
    if (MgErr err = ArchiveSplitPath(oldPath, &archivePath.p, oldName))
        return err;
    if (MgErr err = FNamePtr(newPath, newName))
        return err;
    RsrcFile_t* ref = nullptr;
    if (MgErr err = OpenArchive(archivePath.p, &ref, kArchiveWriteMode))
        return err;
    MgErr const err = ArchiveRenameEntry(ref, oldName, newName);
    CloseArchive(ref);
    return err;
}

extern "C" MgErr ArchiveRemoveFile(RsrcFile_t* ref, ConstPStr name) {
    UHandle directory = nullptr;
    uint32_t entry = 0;
    if (MgErr err = FindEntryOffset(ref, name, rNotFound, true, &directory, &entry))
        return err;
    // Before anything changes: the palette record cannot be removed here.
    if (MgErr err = RmvPALMEntry(ref, name))
        return err;
    int32_t const id = static_cast<int32_t>(EntryWordAt(directory, entry, kADEntryId));
    if (MgErr err = RemoveEntry(directory, entry))
        return err;
    if (MgErr err = ArchiveRemoveMemberResources(ref, id))
        return err;
    return RChanged(directory);
}
