/*
 * Carries out the library operations that Libraryn receives by number. RunOp passes each to the
 * member information, the listing or the copy, move and delete code; the first two open the
 * archive, work on its directory and close it again. Strings travel as long string handles that
 * end up with the caller. Libraryn holds the archive cache around the whole call, and reports
 * errors through its output parameters rather than its result.
 */
#include "editor/archive/LibraryMembers.h"

#include <cstring>
#include <vector>

#include "editor/archive/ArchiveCache.h"
#include "editor/archive/ArchiveData.h"
#include "editor/archive/ArchiveDirEdit.h"
#include "editor/archive/ArchiveEntryOps.h"
#include "editor/archive/ArchiveMembers.h"
#include "editor/archive/LibraryFileOps.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/resfile/RsrcErrors.h"
#include "manager/text/StringLStr.h"

namespace {

constexpr int32_t kReadOnly = 1;
// A 4-byte count and four characters.
constexpr uint32_t kCodeStringRoom = 8;
constexpr uint32_t kListCountSize = sizeof(int32_t);
// The member's size: a 'UCRF' by its length, the others by their first word.
constexpr uint32_t kSizedDataTypes[] = {kUncompDataType, kZCompDataType, kCompDataType};

// Tests the major version in the top byte and the stage in bits 12 to 15; the other bits are not
// looked at.
bool Plausible(uint32_t version) {
    uint32_t const major = version >> 24;
    uint32_t const stage = (version >> 12) & 0xF;
    return major >= 1 && major <= 16 && (stage == 2 || stage == 4 || stage == 6 || stage == 8);
}

// The four characters of the code as a long string in the handle.
MgErr PutCode(LStrHandle h, uint32_t code) {
    // A null handle means that the caller does not want this string.
    if (!h)
        return mgNoErr;
    if (MgErr err = DSSetHandleSize(reinterpret_cast<UHandle>(h), kCodeStringRoom))
        return err;
    (*h)->cnt = 4;
    // The highest byte comes first: 0x41424344 becomes "ABCD" whatever the machine's byte order.
    for (int i = 0; i < 4; ++i)
        (*h)->str[i] = static_cast<unsigned char>(code >> (24 - 8 * i));
    return mgNoErr;
}

void Empty(LStrHandle h) {
    if (h && DSSetHandleSize(reinterpret_cast<UHandle>(h), kListCountSize) == mgNoErr)
        (*h)->cnt = 0;
}

// Tries the data types in turn until one has a resource with this id. When none has, the error of
// the last try is returned.
MgErr MemberSize(RsrcFile_t* ref, int32_t id, int32_t* size) {
    MgErr err = rNotFound;
    for (uint32_t type : kSizedDataTypes) {
        UHandle h = nullptr;
        err = RGet(ref, type, id, &h);
        if (err || !h)
            continue;
        int32_t const length = DSGetHandleSize(h);
        if (type == kUncompDataType)
            *size = length;
        else
            *size = length >= 4 ? GetALong(*h) : 0;
        return mgNoErr;
    }
    // A lookup can succeed and still give no handle; that too must end as an error, since *size
    // was not set.
    return err ? err : rNotFound;
}

void SetListCount(UHandle list, int32_t count) {
    std::memcpy(*list, &count, sizeof count);
}

// When PutCode fails the handle stays in *out, so the caller has to dispose of it; FillEntry does
// so through DisposeEntry.
MgErr NewCodeString(uint32_t code, LStrHandle* out) {
    *out = reinterpret_cast<LStrHandle>(DSNewHandle(kCodeStringRoom));
    return *out ? PutCode(*out, code) : MgErr{mFullErr};
}

void DisposeEntry(LibListEntry const& e) {
    for (LStrHandle h : {e.name, e.type, e.creator})
        DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

// Clearing the record first lets the failure path tell made strings from null ones. After a
// failure its handles are already disposed of and must not be used, and every cause is returned as
// mFullErr.
MgErr FillEntry(uint8_t const* entry, LibListEntry* out) {
    *out = LibListEntry{};
    out->creationTime = ADEntryWord(entry, kADEntryCreateTime);
    out->modificationTime = ADEntryWord(entry, kADEntryModTime);
    out->version = NormalizeVersionWord(ADEntryWord(entry, kADEntryVersion));
    MgErr err = PToLHStr(ADEntryName(entry), &out->name);
    if (!err)
        err = NewCodeString(ADEntryWord(entry, kADEntryType), &out->type);
    // The creator is the same constant for each member, not a field of the entry.
    if (!err)
        err = NewCodeString(kArchiveCreator, &out->creator);
    if (err) {
        DisposeEntry(*out);
        return mFullErr;
    }
    return mgNoErr;
}

MgErr ListDirectory(RsrcFile_t* ref, UHandle list) {
    UHandle directory = nullptr;
    if (MgErr err = ArchiveGetDirectory(ref, &directory))
        return err;
    ADirView const view(directory);
    std::vector<uint8_t const*> entries;
    // The callback accepts no entry, so Find runs through the directory and the list can be sized
    // once.
    view.Find([&](uint8_t const* entry) {
        entries.push_back(entry);
        return false;
    });
    uint32_t const count = static_cast<uint32_t>(entries.size());
    // With 24-byte records, three members take 4 + 3 * 24 = 76 bytes, and the last record starts
    // at 4 + 2 * 24 = 52.
    if (DSSetHandleSize(list, kListCountSize + count * sizeof(LibListEntry)))
        return mFullErr;
    std::memset(*list, 0, kListCountSize + count * sizeof(LibListEntry));
    SetListCount(list, static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        LibListEntry record;
        if (FillEntry(entries[i], &record) == mgNoErr) {
            // Copied as bytes because the records follow a 4-byte count and may be misaligned for
            // their pointers.
            std::memcpy(*list + kListCountSize + i * sizeof record, &record, sizeof record);
            continue;
        }
        // Undoes the records before this one; FillEntry has already freed its own. The list then
        // shrinks to a count of 0, so no freed handle stays reachable through it.
        for (uint32_t j = 0; j < i; ++j) {
            std::memcpy(&record, *list + kListCountSize + j * sizeof record, sizeof record);
            DisposeEntry(record);
        }
        DSSetHandleSize(list, kListCountSize);
        SetListCount(list, 0);
        return mFullErr;
    }
    return mgNoErr;
}

// An argument that the operation needs but did not get gives mgArgErr before any archive is
// touched.
MgErr RunOp(int32_t op, Path_t** path, Path_t** secondPath, LibMemberInfo* info, UHandle list,
            unsigned char* message) {
    switch (op) {
        case kLibraryGetInfo:
        case kLibrarySetInfo:
            return info ? LibraryMemberInfo(path, info, op == kLibrarySetInfo) : MgErr{mgArgErr};
        case kLibraryCopy:
        case kLibraryMove:
            return secondPath ? LibraryCopyOrMove(path, secondPath, op == kLibraryMove, message) : MgErr{mgArgErr};
        case kLibraryDelete: {
            uint32_t type = 0;
            return ArchiveMemberFileOp(path, nullptr, nullptr, message, kMemberRemove, &type);
        }
        case kLibraryList:
            return list ? LibraryListMembers(path, list) : MgErr{mgArgErr};
        default:
            return mgArgErr;
    }
}

}  // namespace

// A word plausible as it stands is never reversed. For example 0x0080000A has major 0 and fails,
// while its reverse 0x0A008000 has major 10 and stage 8 and is returned. If neither form passes,
// the stored word comes back unchanged.
uint32_t NormalizeVersionWord(uint32_t version) {
    if (Plausible(version))
        return version;
    uint32_t reversed = version;
    RevBL(&reversed);
    return Plausible(reversed) ? reversed : version;
}

MgErr ArchiveMemberInfo(RsrcFile_t* ref, ConstPStr name, LibMemberInfo* info, bool set) {
    UHandle directory = nullptr;
    uint32_t entry = 0;
    if (MgErr err = FindEntryOffset(ref, name, fnfErr, set, &directory, &entry))
        return err;
    // The type, creator, version and size are filled in for a set as well; a set takes only the
    // times and the top-level flag from info.
    MgErr err = PutCode(info->type, EntryWordAt(directory, entry, kADEntryType));
    if (!err)
        err = PutCode(info->creator, kArchiveCreator);
    if (err)
        return err;
    info->version = NormalizeVersionWord(EntryWordAt(directory, entry, kADEntryVersion));
    int32_t const id = static_cast<int32_t>(EntryWordAt(directory, entry, kADEntryId));
    if (MgErr sizeErr = MemberSize(ref, id, &info->size)) {
        // Without a size the information is incomplete, so the strings already filled are emptied
        // again.
        Empty(info->type);
        Empty(info->creator);
        return sizeErr;
    }
    uint32_t const flags = EntryWordAt(directory, entry, kADEntryFlags);
    if (!set) {
        info->creationTime = EntryWordAt(directory, entry, kADEntryCreateTime);
        info->modificationTime = EntryWordAt(directory, entry, kADEntryModTime);
        info->topLevel = (flags & kADTopLevel) ? 1 : 0;
        return mgNoErr;
    }
    // Writing starts only after every lookup has succeeded, so an earlier error leaves the entry
    // as it was.
    PutEntryWord(directory, entry, kADEntryCreateTime, info->creationTime);
    PutEntryWord(directory, entry, kADEntryModTime, info->modificationTime);
    // Only the top-level bit changes; the entry's other flags are kept.
    PutEntryWord(directory, entry, kADEntryFlags, info->topLevel ? flags | kADTopLevel : flags & ~kADTopLevel);
    return RChanged(directory);
}

MgErr LibraryMemberInfo(Path_t** memberPath, LibMemberInfo* info, bool set) {
    OwnedPathHandle archivePath;
    unsigned char name[256] = {};
    if (MgErr err = ArchiveSplitPath(memberPath, &archivePath.p, name))
        return err;
    RsrcFile_t* ref = nullptr;
    if (MgErr err = OpenArchive(archivePath.p, &ref, set ? kArchiveWriteMode : kReadOnly))
        return err;
    MgErr const err = ArchiveMemberInfo(ref, name, info, set);
    CloseArchive(ref);
    return err;
}

MgErr LibraryListMembers(Path_t** archivePath, UHandle list) {
    RsrcFile_t* ref = nullptr;
    if (MgErr err = OpenArchive(archivePath, &ref, kReadOnly))
        return err;
    MgErr const err = ListDirectory(ref, list);
    CloseArchive(ref);
    return err;
}

extern "C" MgErr Libraryn(int32_t op, Path_t** path, Path_t** secondPath, LibMemberInfo* info, UHandle list,
                          uint8_t* errFlag, MgErr* errOut, LStrHandle message) {
    // Paired with the release at the end. There must be no return in between, or the cache would
    // stay held.
    ArchiveCacheHold();
    // Reset for each operation, so a failure never leaves an earlier listing in the caller's
    // handle.
    if (list && DSSetHandleSize(list, kListCountSize) == mgNoErr)
        SetListCount(list, 0);
    MgErr err = mgArgErr;
    if (FIsAbsPath(path)) {
        unsigned char text[256] = {};
        err = RunOp(op, path, secondPath, info, list, text);
        // Turns the length-prefixed text into a long string: the length byte, at most 255, becomes
        // the 4-byte count.
        if (message && DSSetHandleSize(reinterpret_cast<UHandle>(message), kListCountSize + text[0]) == mgNoErr) {
            (*message)->cnt = text[0];
            std::memcpy((*message)->str, text + 1, text[0]);
        }
    }
    if (errOut)
        *errOut = err;
    if (errFlag)
        *errFlag = err != mgNoErr;
    ArchiveCacheRelease();
    // Only lack of memory shows in the result; a caller must read errOut or errFlag to learn of
    // other errors.
    return err == mFullErr ? mFullErr : mgNoErr;
}
