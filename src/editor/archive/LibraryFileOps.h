// Copying, moving and deleting library members and plain files by path.
#pragma once

#include <cstdint>

#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

// The string list of the messages of member file operations.
inline constexpr int32_t kLibraryMessageList = 14551;

// Messages of ArchiveMemberFileOp: indices into the list.
enum : int32_t {
    kMsgNoSourceName = 1,
    kMsgNoDestName = 2,
    kMsgExtractFailed = 3,
    kMsgNoArchivePath = 4,
    kMsgOpenForWriting = 5,
    kMsgRemoveFailed = 6,
    kMsgDestIsFolder = 22,
    kMsgBadMode = 23,
    kMsgNotAbsolute = 24,
    kMsgDestIsLibrary = 25,
};

enum : int32_t { kMemberRemove = 0, kMemberMoveOut = 1, kMemberCopyOut = 2 };

// Kinds of the paths that copy and move work with.
enum : uint8_t {
    kPathPlainFile = 0,     // a file in an existing folder
    kPathMember = 1,        // a member of an existing file
    kPathNewFolderFile = 2, // a file whose folder does not exist
    kPathNewLibMember = 3,  // a member of a library not made yet
    kPathSameLibMember = 5, // a member of the source's own library
};

// Removes (mode 0), moves out (1) or copies out (2) the member to the
// destination; *message (256 bytes, optional) gets the message's text, empty
// when none. A copy left behind by a failure is removed again.
MgErr ArchiveMemberFileOp(Path_t** memberPath, Path_t** dest, int16_t* pair, unsigned char* message, int32_t mode,
                          uint32_t* type);
// 1 for a source that is neither member nor plain file, or a destination
// that is a folder; both kinds 0 on any error.
MgErr LibraryClassifyPaths(Path_t** source, Path_t** dest, uint8_t* sourceKind, uint8_t* destKind);
MgErr LibraryCopyOrMove(Path_t** source, Path_t** dest, bool move, unsigned char* message);
// Removes the file, or the member when the path names one.
MgErr FRemoveOrArchiveMember(Path_t** path);
