/*
 * Makes, lists, moves, copies and deletes folders and files for the folder primitives. The
 * exported functions check their paths, directly or through a helper, and pass the work on: FPMove
 * and FPCopy share Transfer, both deletes end in DeleteTree, and FPListFolder goes through
 * ListInto. Whole trees are handled by recursion over ListFolderEntries. Symbolic links are not
 * followed when deleting and are refused when copying. Nothing is rolled back, so an error in the
 * middle of a tree leaves the part already done.
 */
#include "execsupp/fileio/FolderPrims.h"

#include <vector>

#include "editor/archive/ArchiveList.h"
#include "execsupp/fileio/DatalogFormat.h"
#include "execsupp/fileio/FileOpen.h"
#include "execsupp/fileio/PascalText.h"
#include "execsupp/fileio/FolderListing.h"
#include "manager/files/FileFolders.h"
#include "manager/files/FileManager.h"
#include "manager/path/AutoPath.h"
#include "manager/text/StringLStr.h"

namespace {

// Used where only the folder field of the information is read afterwards.
constexpr uint32_t kFolderFlagMask = 128;
constexpr uint32_t kDefaultFolderMode = 0777;

bool UsablePath(Path_t** path) { return path && FIsAbsPath(path) && !FIsEmptyPath(path); }

// A null string passes, as it means that none was given.
bool NegativeLength(LStrHandle s) { return s && *s && (*s)->cnt < 0; }

// Gives the AutoPath an empty path of its own, because FPathCpy and FDirName need an existing
// handle to write into.
MgErr NewPath(AutoPath& p) {
    *p.Var() = FEmptyPath(nullptr);
    return p.Get() ? MgErr{mgNoErr} : MgErr{mFullErr};
}

// The names into the array, which is emptied first.
MgErr StoreNames(std::vector<unsigned char const*> const& names, LStrArrayHandle* var) {
    if (!var)
        return mgNoErr;
    LStrArraySetSize(var, 0);
    if (names.empty())
        return mgNoErr;
    if (LStrArraySetSize(var, static_cast<int32_t>(names.size())) != mgNoErr)
        return mFullErr;
    // A failure here leaves the array partly filled. FPListFolder empties it again before
    // returning the error.
    for (size_t i = 0; i < names.size(); ++i)
        if (PToLHStr(names[i], &(**var)->elt[i]) != mgNoErr)
            return mFullErr;
    return mgNoErr;
}

// The members of a VI-library archive, all taken for files.
MgErr ListArchive(Path_t** archive, unsigned char const* pattern, std::vector<FolderEntry>* out) {
    UHandle names = DSNewHClr(sizeof(int32_t));
    if (!names)
        return mFullErr;
    // An archive listing is asked for names only, and ReadListing then marks each one as a file.
    // An argument error is replaced by the archive listing's own code.
    MgErr err = ArchiveListDirByPath(archive, names, nullptr, kArchiveListDirOrder, 0, pattern);
    if (err == mgArgErr)
        err = kFPArchiveListErr;
    if (!err)
        ReadListing(names, nullptr, out);
    DSDisposeHandle(names);
    return err;
}

MgErr ListInto(Path_t** path, LStrHandle pattern, DSTM const* typeMap, int32_t typeIndex,
               LStrArrayHandle* fileNames, LStrArrayHandle* folderNames) {
    if (!path || !FIsAbsPath(path))
        return kFPNotAbsolutePathErr;
    unsigned char pat[256] = {};
    // An empty or null pattern leaves the first byte 0 and turns into a null filter, which lists
    // everything.
    LHStrToPStrCut(pattern, pat);
    unsigned char const* const filter = pat[0] ? pat : nullptr;
    std::vector<FolderEntry> listed;
    // A path to a file is taken for an archive. Anything else, a missing path included, goes to
    // the folder listing, which reports its own error.
    MgErr err = FExists(path) == kFFile ? ListArchive(path, filter, &listed) : ListFolderEntries(path, filter, &listed);
    if (err)
        return err;
    AutoPath child;
    if (typeMap && NewPath(child) != mgNoErr)
        return mFullErr;
    // These point at the names inside listed, so listed must not change or go away before
    // StoreNames has copied them.
    std::vector<unsigned char const*> files;
    std::vector<unsigned char const*> folders;
    for (FolderEntry const& n : listed) {
        if (!n.isFile) {
            folders.push_back(n.name);
            continue;
        }
        // With a type map, only datalog files of the given type stay in the list. Folders were
        // sorted out above and are listed whatever the type.
        if (typeMap) {
            if (FolderEntryPath(path, n.name, child.Get()) != mgNoErr)
                return mFullErr;
            if (!FPIsDatalogOfType(child.Get(), typeMap, typeIndex))
                continue;
        }
        files.push_back(n.name);
    }
    if (MgErr e = StoreNames(files, fileNames))
        return e;
    return StoreNames(folders, folderNames);
}

// Runs use on the path of each listed entry of the folder; its first error.
template <class Use>
MgErr EachEntry(Path_t** folder, std::vector<FolderEntry> const& listed, Use const& use) {
    AutoPath child;
    if (NewPath(child) != mgNoErr)
        return mFullErr;
    // The callback sees one path that is overwritten for the next entry, so it must not keep it.
    for (FolderEntry const& n : listed) {
        if (FolderEntryPath(folder, n.name, child.Get()) != mgNoErr)
            return mFullErr;
        if (MgErr err = use(child.Get()))
            return err;
    }
    return mgNoErr;
}

// Delete ------------------------------------------------------------------------------------

MgErr DeleteTree(Path_t** path, bool recursive) {
    // The link test comes first because a link to a folder could otherwise be walked, and the
    // contents of the folder it points to deleted. A link goes to FRemove like a file.
    if (FIsLink(path) || FExists(path) != kFDirectory)
        return FRemove(path);
    std::vector<FolderEntry> listed;
    MgErr err = ListFolderEntries(path, nullptr, &listed);
    // A folder that may not be listed can still be empty and removable, so the removal is tried
    // and its result stands.
    if (err == fNoPerm)
        return FRemove(path);
    if (err)
        return err;
    if (!listed.empty() && !recursive)
        return kFPFolderNotEmptyErr;
    // Contents go before their folder: for a/b/c the order is c, b, a. The first failure stops the
    // walk and keeps the folders above it.
    if (MgErr e = EachEntry(path, listed, [recursive](Path_t** child) { return DeleteTree(child, recursive); }))
        return e;
    return FRemove(path);
}

// Move and copy -----------------------------------------------------------------------------

// 53 when the path is or holds a symbolic link.
MgErr RefuseLinks(Path_t** path) {
    if (FIsLink(path))
        return mgNotSupported;
    if (FExists(path) != kFDirectory)
        return mgNoErr;
    std::vector<FolderEntry> listed;
    if (MgErr err = ListFolderEntries(path, nullptr, &listed))
        return err;
    return EachEntry(path, listed, RefuseLinks);
}

// The folder (made with the source's mode, or accepted when replacing) and
// every entry below it.
MgErr CopyTree(Path_t** from, Path_t** to, bool replace) {
    if (FIsLink(from))
        return mgNotSupported;
    FileInfo64 info{};
    if (MgErr err = FGetInfoEx(from, &info, 0xEFFFFFFF))
        return err;
    // A link at the target counts as a file even when it points to a folder. With replace it is
    // removed and a real folder made in its place, so nothing is written through the link.
    bool const linkAtTarget = FIsLink(to);
    int32_t const there = linkAtTarget ? kFFile : FExists(to);
    if (there != kFNothing && !replace)
        return fDupPath;
    if (there == kFFile)
        if (MgErr err = FRemove(to))
            return err;
    // An existing folder is kept and merged into: entries that only the target has survive the
    // copy.
    if (there != kFDirectory) {
        if (MgErr err = FNewDir(to, static_cast<int32_t>(info.permissions)))
            return err;
        // On Unix the mode given at creation is narrowed by the process's umask, so it is set
        // again on the finished folder. The result is not checked, and the copy goes on without
        // it.
        FSetAccessRights(to, nullptr, nullptr, &info.permissions);
    }
    std::vector<FolderEntry> listed;
    if (MgErr err = ListFolderEntries(from, nullptr, &listed))
        return err;
    AutoPath source;
    AutoPath target;
    if (NewPath(source) != mgNoErr || NewPath(target) != mgNoErr)
        return mFullErr;
    for (FolderEntry const& n : listed) {
        if (FolderEntryPath(from, n.name, source.Get()) != mgNoErr || FolderEntryPath(to, n.name, target.Get()) != mgNoErr)
            return mFullErr;
        if (FIsLink(source.Get()))
            return mgNotSupported;
        MgErr err = mgNoErr;
        if (!n.isFile) {
            err = CopyTree(source.Get(), target.Get(), replace);
        } else {
            // Whatever stands where a file should go is removed first, a folder with all its
            // contents. Without replace the target is left to FCopy.
            if (replace && (FIsLink(target.Get()) || FExists(target.Get()) != kFNothing))
                err = DeleteTree(target.Get(), true);
            if (!err)
                err = FCopy(source.Get(), target.Get());
        }
        if (err)
            return err;
    }
    return mgNoErr;
}

// Whether the target's folder is the source folder or lies below it, by the
// names they resolve to.
bool TargetWithin(Path_t** source, Path_t** target) {
    // The target itself may not exist yet and then has no resolved name, so its parent folder is
    // compared. With source /a/b and target /a/b/c/d the parent /a/b/c is deeper than the source,
    // 3 names against 2, and counts as inside when the comparison gives 2 + 1 = 3, a difference
    // only past the source's last name.
    AutoPath parent;
    AutoPath ra;
    AutoPath rb;
    if (NewPath(parent) != mgNoErr || FDirName(target, parent.Get()) != mgNoErr ||
        FGetCanonicalPath(source, ra.Var()) != mgNoErr || FGetCanonicalPath(parent.Get(), rb.Var()) != mgNoErr)
        return false;
    int32_t const cmp = FPathCmp(ra.Get(), rb.Get());
    return cmp == 0 || (FDepth(rb.Get()) > FDepth(ra.Get()) && cmp == FDepth(ra.Get()) + 1);
}

// Something, a dangling link included, is at the path.
bool Occupied(Path_t** path) { return FIsLink(path) || FExists(path) != kFNothing; }

// Chooses the target: the destination, or the source's name inside an
// existing destination folder.
MgErr ChooseTarget(Path_t** from, Path_t** to, bool replace, Path_t** target) {
    // The target starts as the destination. It is only changed below when the destination is an
    // existing folder.
    if (FPathCpy(target, to) != mgNoErr)
        return mFullErr;
    // Nothing is there, so the destination is the new name itself, and its parent must exist and
    // be a folder.
    if (!Occupied(to)) {
        AutoPath parent;
        if (NewPath(parent) != mgNoErr || FDirName(to, parent.Get()) != mgNoErr)
            return mFullErr;
        FileInfo64 info{};
        if (MgErr err = FGetInfoEx(parent.Get(), &info, kFolderFlagMask))
            return err;
        return info.folder ? MgErr{mgNoErr} : MgErr{mgArgErr};
    }
    // A link is treated as the thing to be replaced, even if it points to a folder.
    if (FIsLink(to) || FExists(to) == kFFile)
        return replace ? MgErr{mgNoErr} : MgErr{fDupPath};
    unsigned char name[256];
    // Copying /x/data to the existing folder /y gives the target /y/data, which is then checked
    // for a duplicate in its turn.
    if (FNamePtr(from, name) != mgNoErr || FAppendName(target, name) != mgNoErr)
        return mFullErr;
    return !Occupied(target) || replace ? MgErr{mgNoErr} : MgErr{fDupPath};
}

MgErr Transfer(Path_t** from, Path_t** to, bool replace, bool move, Path_t** target) {
    if (!UsablePath(from) || !to || !FIsAbsPath(to))
        return kFPNotAbsolutePathErr;
    // A link can be moved by renaming but not copied. Its information is not asked for, so
    // info.folder stays false for it and the folder branches below are skipped.
    bool const sourceIsLink = FIsLink(from);
    if (sourceIsLink && !move)
        return mgNotSupported;
    FileInfo64 info{};
    if (!sourceIsLink)
        if (MgErr err = FGetInfoEx(from, &info, kFolderFlagMask))
            return err;
    // Equal paths can still differ in the spelling of the last name, for instance in letter case.
    // A move then is a plain rename, while a copy or an identical name is a duplicate.
    if (FPathEqual(from, to)) {
        if (FPathCpy(target, to) != mgNoErr)
            return mFullErr;
        if (!move || PStrCmp(FLastNamePtr(from), FLastNamePtr(to)) == 0)
            return fDupPath;
        return FRename(from, to);
    }
    // Sets the target that the checks below depend on, so it has to come before them.
    if (MgErr err = ChooseTarget(from, to, replace, target))
        return err;
    // A target at the source itself would be deleted before it is read, one
    // inside it copied into itself without end.
    if (FPathEqual(from, target))
        return fDupPath;
    if (info.folder && TargetWithin(from, target))
        return mgArgErr;
    // Renaming avoids copying the data. It is tried when the target is free, or for a link in
    // either case. A failure is not reported, since a rename cannot cross file systems; files and
    // folders then fall through to the slower ways below.
    if (move && (sourceIsLink || !Occupied(target)) && FRename(from, target) == mgNoErr)
        return mgNoErr;
    if (sourceIsLink)
        return mgNotSupported;
    if (info.folder) {
        if (MgErr err = RefuseLinks(from))
            return err;
        if (MgErr err = CopyTree(from, target, replace))
            return err;
        // Only a complete copy lets the source go.
        return move ? DeleteTree(from, true) : MgErr{mgNoErr};
    }
    // Reached for single files only. An old target is cleared, with its contents if it is a
    // folder, before the file is moved or copied there.
    if (replace && Occupied(target))
        if (MgErr err = DeleteTree(target, true))
            return err;
    return move ? FMove(from, target) : FCopy(from, target);
}

MgErr MoveOrCopy(Path_t** from, Path_t** to, Path_t** out, int32_t replace, bool move) {
    AutoPath target;
    MgErr err = NewPath(target);
    if (!err)
        err = Transfer(from, to, replace != 0, move, target.Get());
    // Written after the transfer, which still reads from and to. On failure it becomes "not a
    // path", so a caller cannot take an old value for the result.
    if (out) {
        if (err || FPathCpy(out, target.Get()) != mgNoErr)
            FNotAPath(out);
    }
    return err;
}

}  // namespace

extern "C" MgErr FPNewFolder(Path_t** path, LStrHandle group, uint16_t const* mode) {
    if (!UsablePath(path))
        return kFPNotAbsolutePathErr;
    if (NegativeLength(group))
        return mgArgErr;
    // Without a mode the folder is requested with octal 777, access for everyone.
    uint32_t permissions = mode ? *mode : kDefaultFolderMode;
    if (MgErr err = FNewDir(path, static_cast<int32_t>(permissions)))
        return err;
    if (!group)
        return mgNoErr;
    unsigned char groupName[256];
    LHStrToPStrCut(group, groupName);
    // The group can only be set on a folder that exists. If this fails the error is returned, but
    // the new folder stays.
    return FSetAccessRights(path, nullptr, groupName, &permissions);
}

extern "C" MgErr FPCreateFolder(Path_t** path) {
    if (!UsablePath(path))
        return kFPNotAbsolutePathErr;
    // Checked up front so that an existing folder is an error and not taken for one just made.
    // Missing parents are made by the call below.
    if (FExists(path) == kFDirectory)
        return fDupPath;
    return FNewDirWithParents(path);
}

extern "C" MgErr FPListFolder(Path_t** path, LStrHandle pattern, DSTM const* typeMap, int32_t typeIndex,
                              LStrArrayHandle* fileNames, LStrArrayHandle* folderNames) {
    MgErr const err = ListInto(path, pattern, typeMap, typeIndex, fileNames, folderNames);
    // Both arrays are emptied on an error, even if the file names were already stored when the
    // folder names failed.
    if (err) {
        if (fileNames)
            LStrArraySetSize(fileNames, 0);
        if (folderNames)
            LStrArraySetSize(folderNames, 0);
    }
    return err;
}

extern "C" MgErr FPMove(Path_t** from, Path_t** to, Path_t** out, int32_t replace) {
    return MoveOrCopy(from, to, out, replace, true);
}

extern "C" MgErr FPCopy(Path_t** from, Path_t** to, Path_t** out, int32_t replace) {
    return MoveOrCopy(from, to, out, replace, false);
}

extern "C" MgErr FPDelete(Path_t** path) {
    // With recursive at 0 a folder that still has entries is refused with kFPFolderNotEmptyErr,
    // and a file or an empty folder is removed.
    return FPDeleteWithContents(path, 0);
}

extern "C" MgErr FPDeleteWithContents(Path_t** path, int32_t recursive) {
    // Null, relative and empty paths are turned away here, as DeleteTree does no such check
    // itself.
    if (!UsablePath(path))
        return kFPNotAbsolutePathErr;
    return DeleteTree(path, recursive != 0);
}
