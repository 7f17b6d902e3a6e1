/*
 * Chooses, from what stands on disk at both paths, whether a copy or move adds a file to an
 * archive, extracts a member or renames one. Extraction and deletion share MemberFileOp, which
 * gives failures as a message index that ArchiveMemberFileOp turns into text. Moves across the
 * archive boundary copy first and remove the source last, so a failed copy leaves the source
 * alone.
 */
#include "editor/archive/LibraryFileOps.h"

#include "editor/appres/AppResFiles.h"
#include "editor/archive/ArchiveAdd.h"
#include "editor/archive/ArchiveCache.h"
#include "editor/archive/ArchiveDirectory.h"
#include "editor/archive/ArchiveEntryOps.h"
#include "editor/archive/ArchiveMembers.h"
#include "manager/files/FileFolders.h"
#include "manager/files/FileManager.h"
#include "manager/files/SpecialFolders.h"
#include "manager/resfile/ResourceManager.h"

namespace {

constexpr int32_t kDefaultFolderPermissions = 0777;

// The new path goes into the caller's handle before it is filled, so it has an owner even when
// FDirName fails.
MgErr ParentOf(Path_t** path, OwnedPathHandle* parent) {
    if (!(parent->p = FEmptyPath(nullptr)))
        return mFullErr;
    return FDirName(path, parent->p);
}

// The member removed from its archive, opened for writing through the cache.
MgErr RemoveFromArchive(Path_t** memberPath, int32_t* message) {
    OwnedPathHandle archivePath;
    unsigned char name[256] = {};
    if (MgErr err = ArchiveSplitPath(memberPath, &archivePath.p, name)) {
        // Running out of memory sets no message: the index stays 0 and the text comes out empty.
        if (err != mFullErr)
            *message = kMsgNoArchivePath;
        return err;
    }
    RsrcFile_t* ref = nullptr;
    if (MgErr err = OpenArchive(archivePath.p, &ref, kArchiveWriteMode)) {
        *message = kMsgOpenForWriting;
        return err;
    }
    MgErr err = ArchiveRemoveFile(ref, name);
    if (err)
        *message = kMsgRemoveFailed;
    // The archive is closed after a failed removal too. The removal's error takes precedence; a
    // failure of the close alone is returned without a message.
    MgErr const closed = CloseArchive(ref);
    return err ? err : closed;
}

// Checks the arguments before any archive is opened, then extracts, removes or does both in that
// order. Each refusal sets its own message index.
MgErr MemberFileOp(Path_t** memberPath, Path_t** dest, int16_t* pair, int32_t mode, uint32_t* type,
                   int32_t* message) {
    if (mode < kMemberRemove || mode > kMemberCopyOut) {
        *message = kMsgBadMode;
        return mgArgErr;
    }
    if (!FIsAbsPath(memberPath)) {
        *message = kMsgNotAbsolute;
        return mgArgErr;
    }
    // Only the two modes that write a file need a destination; removal ignores dest, which may
    // then be null.
    bool const out = mode != kMemberRemove;
    if (out) {
        if (!dest || !FIsAbsPath(dest)) {
            *message = kMsgNotAbsolute;
            return mgArgErr;
        }
        if (FExists(dest) == kFDirectory) {
            *message = kMsgDestIsFolder;
            return mgArgErr;
        }
        if (FIsArchive(dest, nullptr)) {
            *message = kMsgDestIsLibrary;
            return mgArgErr;
        }
    }
    unsigned char name[256] = {};
    if (MgErr err = FNamePtr(memberPath, name)) {
        *message = kMsgNoSourceName;
        return err;
    }
    if (!out) {
        if (type)
            *type = 0;
        // Removal extracts nothing, so the optional outputs get fixed values instead of keeping
        // what the caller had in them.
        if (pair)
            pair[0] = pair[1] = -1;
        return RemoveFromArchive(memberPath, message);
    }
    unsigned char destName[256] = {};
    if (MgErr err = FNamePtr(dest, destName)) {
        *message = kMsgNoDestName;
        return err;
    }
    if (MgErr err = ArchiveResolvePath(memberPath, dest, nullptr, type, pair)) {
        *message = kMsgExtractFailed;
        return err;
    }
    if (mode == kMemberCopyOut)
        return mgNoErr;
    // A move out reaches this point with the copy already written, so the member is deleted only
    // once its data exists elsewhere.
    MgErr const err = RemoveFromArchive(memberPath, message);
    // The member stays where it was: so does nothing else.
    if (err)
        FRemove(dest);
    return err;
}

void MessageText(int32_t index, unsigned char* message) {
    // Emptied first, so index 0 or a missing resource file still yields a valid string of length
    // 0.
    message[0] = 0;
    RsrcFile_t* file = AppResFile();
    if (index && file)
        RGetIndString(file, message, kLibraryMessageList, index);
}

bool IsMemberKind(uint8_t kind) {
    return kind == kPathMember || kind == kPathNewLibMember || kind == kPathSameLibMember;
}

}  // namespace

MgErr ArchiveMemberFileOp(Path_t** memberPath, Path_t** dest, int16_t* pair, unsigned char* message, int32_t mode,
                          uint32_t* type) {
    int32_t index = 0;
    MgErr const err = MemberFileOp(memberPath, dest, pair, mode, type, &index);
    if (message)
        MessageText(index, message);
    return err;
}

// A member is known by its parent being a file: for "a.llb/b.vi" the parent is a file and the
// whole path does not exist on disk. Whether the archive really holds that member is not checked
// here. The kinds are gathered in locals and stored at the end, which keeps both outputs 0 on an
// error.
MgErr LibraryClassifyPaths(Path_t** source, Path_t** dest, uint8_t* sourceKind, uint8_t* destKind) {
    *sourceKind = *destKind = kPathPlainFile;
    OwnedPathHandle sourceParent;
    OwnedPathHandle destParent;
    if (MgErr err = ParentOf(source, &sourceParent))
        return err;
    if (MgErr err = ParentOf(dest, &destParent))
        return err;
    int32_t const sourceParentKind = FExists(sourceParent.p);
    int32_t const sourceExists = FExists(source);
    uint8_t s = kPathPlainFile;
    if (sourceParentKind == kFFile && sourceExists == kFNothing)
        s = kPathMember;
    else if (sourceParentKind != kFDirectory || sourceExists != kFFile)
        return mgArgErr;
    uint8_t d = kPathPlainFile;
    switch (FExists(destParent.p)) {
        case kFFile:
            // A plain source has a folder as its parent, so it can never match here and the
            // destination becomes kPathMember.
            d = FPathEqual(destParent.p, sourceParent.p) ? kPathSameLibMember : kPathMember;
            break;
        case kFDirectory:
            if (FExists(dest) == kFDirectory)
                return mgArgErr;
            break;
        default: {
            // The parent is neither file nor folder, so only its name can tell a library to be
            // made from a folder to be made.
            unsigned char name[256] = {};
            FNamePtr(destParent.p, name);
            d = PStrHasRezExt(name) == kArchiveFileType ? kPathNewLibMember : kPathNewFolderFile;
            break;
        }
    }
    *sourceKind = s;
    *destKind = d;
    return mgNoErr;
}

MgErr LibraryCopyOrMove(Path_t** source, Path_t** dest, bool move, unsigned char* message) {
    uint8_t sourceKind = 0;
    uint8_t destKind = 0;
    if (MgErr err = LibraryClassifyPaths(source, dest, &sourceKind, &destKind))
        return err;
    OwnedPathHandle destParent;
    if (destKind == kPathNewFolderFile) {
        // destParent is filled only for a folder made by this call, which is how the cleanup at
        // the end knows that there is something to remove.
        if (MgErr err = ParentOf(dest, &destParent))
            return err;
        if (MgErr err = FNewDir(destParent.p, kDefaultFolderPermissions))
            return err;
    }
    MgErr err = mgNoErr;
    // Both paths are on the same side of the archive boundary. Only a move within one library is
    // done, as a rename; plain file to plain file, a copy within a library and member to another
    // library all give mgArgErr.
    if (IsMemberKind(sourceKind) == IsMemberKind(destKind)) {
        err = move && destKind == kPathSameLibMember ? ArchiveRenameMember(source, dest) : MgErr{mgArgErr};
    } else if (IsMemberKind(destKind)) {
        err = ArchiveAddFileFromPath(dest, source);
        // The source file goes only after the add has succeeded.
        if (!err && move)
            err = FRemove(source);
    } else {
        uint32_t type = 0;
        err = ArchiveMemberFileOp(source, dest, nullptr, message, move ? kMemberMoveOut : kMemberCopyOut, &type);
    }
    // A folder made for the copy goes again with it.
    if (err && destParent.p)
        FRemove(destParent.p);
    return err;
}

MgErr FRemoveOrArchiveMember(Path_t** path) {
    // Plain removal comes first, and its error is the one returned unless the path turns out to
    // name an existing member.
    MgErr const err = FRemove(path);
    if (!err)
        return mgNoErr;
    OwnedPathHandle parent;
    unsigned char name[256] = {};
    // The order matters: the split supplies the parent and name that the two later tests use.
    if (ArchiveSplitPath(path, &parent.p, name) || !FIsArchive(parent.p, nullptr) ||
        FileInArchive(parent.p, name, nullptr) != mgNoErr)
        return err;
    uint32_t type = 0;
    return ArchiveMemberFileOp(path, nullptr, nullptr, nullptr, kMemberRemove, &type);
}
