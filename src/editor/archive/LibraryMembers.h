// Library members by path: `Libraryn`, the one entry through which VIs and
// external code read, list, copy, move and delete the members of VI
// libraries, with the member information and the listing behind it.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

struct RsrcFile_t;

// The information of operations 0 (get) and 1 (set); the two string handles
// are the caller's.
struct LibMemberInfo {
    uint32_t creationTime;
    uint32_t modificationTime;
    LStrHandle type;
    LStrHandle creator;
    uint32_t version;
    int32_t size;
    int32_t topLevel;
};

// One member of the listing of operation 5; the handles are new and the
// caller's. The listing is an int32 count followed by the records.
struct LibListEntry {
    LStrHandle name;
    uint32_t creationTime;
    uint32_t modificationTime;
    LStrHandle type;
    LStrHandle creator;
    uint32_t version;
};
static_assert(sizeof(void*) != 4 || sizeof(LibListEntry) == 24);

enum : int32_t {
    kLibraryGetInfo = 0,
    kLibrarySetInfo = 1,
    kLibraryCopy = 2,
    kLibraryMove = 3,
    kLibraryDelete = 4,
    kLibraryList = 5,
};

// The version word as stored, or byte-reversed when only that form is
// plausible (major version 1 to 16, stage nibble 2, 4, 6 or 8).
uint32_t NormalizeVersionWord(uint32_t version);

// Gets (or, opening the archive for writing, sets) the member's information.
MgErr LibraryMemberInfo(Path_t** memberPath, LibMemberInfo* info, bool set);
// Fills the information from the member's entry of the open archive and, with
// set, writes the times and the top-level flag back into it. 7 when absent.
MgErr ArchiveMemberInfo(RsrcFile_t* ref, ConstPStr name, LibMemberInfo* info, bool set);
// The members of the archive in directory order into the list handle.
MgErr LibraryListMembers(Path_t** archivePath, UHandle list);

extern "C" {

// Runs the operation; its error goes to *errOut and *errFlag, the text of its
// message (string list 14551 of the engine's resources) to message. A relative
// path is 1 and leaves the message alone. The result is 2 when memory ran
// out, else 0.
MgErr Libraryn(int32_t op, Path_t** path, Path_t** secondPath, LibMemberInfo* info, UHandle list,
               uint8_t* errFlag, MgErr* errOut, LStrHandle message);

}  // extern "C"
