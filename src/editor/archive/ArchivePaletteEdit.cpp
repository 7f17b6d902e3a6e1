/*
 * Edits an archive's palette lists inside their resource handles and marks a handle changed only
 * after a real edit. The records and the names are parallel lists: the first name belongs to the
 * first record, and so on, so finding a member's record means walking both together. Renaming
 * touches the name list alone, while adding and removing just return mgNotSupported.
 */
#include "editor/archive/ArchivePaletteEdit.h"

#include <cstring>

#include "editor/archive/ArchiveDirectory.h"
#include "editor/archive/ArchivePalette.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/text/SharedRoutines.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "editor/archive/ArchivePaletteEdit";

uint32_t SizeOf(UHandle h) {
    return h && *h ? static_cast<uint32_t>(DSGetHandleSize(h)) : 0;
}

// The offset of the member's record: the first whose marker is -1 and whose
// name in the list of names is the name; 0 when none.
uint32_t FindMemberRecord(UHandle records, UHandle names, ConstPStr name) {
    uint32_t const size = SizeOf(records);
    if (size < kPLM2HeaderSize)
        return 0;
    uint8_t const* data = *records;
    int32_t remaining = GetAWord(data + 2);
    uint32_t at = kPLM2HeaderSize;
    uint32_t found = 0;
    // Each name visited stands for the record at the current offset. Returning true stops the
    // walk, either on a hit or when the record count or the bytes run out. The offset 0 can mean
    // "none" because records start after the 4-byte header.
    ForEachCPStrName(*names, SizeOf(names), [&](ConstPStr listed) {
        // The offset never passes the size, so the unsigned difference cannot wrap. Nine bytes
        // must be left before the name's length byte at 8 may be read.
        if (remaining-- <= 0 || size - at < kPLM2RecordName + 1)
            return true;
        // Name lengths 4 and 5 both give a record of 14 bytes, because of the rounding to even.
        uint32_t const length = PLM2RecordLength(data[at + kPLM2RecordName]);
        if (size - at < length)
            return true;
        if (GetALong(data + at + kPLM2RecordMarker) == kPLM2MemberMarker && PStrCaseCmp(listed, name) == 0) {
            found = at;
            return true;
        }
        at += length;
        return false;
    });
    return found;
}

MgErr SetPalmFlags(RsrcFile_t* ref, uint32_t fileType, ConstPStr name, uint8_t set, uint8_t clear, int8_t* oldFlags) {
    int32_t const id = PaletteIdForType(fileType);
    UHandle records = nullptr;
    UHandle names = nullptr;
    if (MgErr err = RGet(ref, kPaletteRecordsType, id, &records))
        return err;
    if (MgErr err = ArchiveGetPaletteNames(ref, id, &names))
        return err;
    uint32_t const at = name ? FindMemberRecord(records, names, name) : 0;
    // No record, or a null name, ends without error and leaves *oldFlags as the caller set it.
    if (at == 0)
        return mgNoErr;
    uint8_t& flags = (*records)[at + kPLM2RecordFlags];
    if (oldFlags)
        *oldFlags = static_cast<int8_t>(flags);
    // A bit in both masks ends up cleared: flags 1 with set 6 and clear 3 become 7, then 4.
    uint8_t const now = static_cast<uint8_t>((flags | set) & ~clear);
    if (now == flags)
        return mgNoErr;
    flags = now;
    return RChanged(records);
}

}  // namespace

MgErr ArchiveSetEntryPalmFlags(RsrcFile_t* ref, uint32_t fileType, ConstPStr name, uint8_t set, uint8_t clear,
                               int8_t* oldFlags) {
    // Set before the lookup, so that every early return in SetPalmFlags leaves 0 here.
    if (oldFlags)
        *oldFlags = 0;
    MgErr const err = SetPalmFlags(ref, fileType, name, set, clear, oldFlags);
    if (err)
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "ArchiveSetEntryPalmFlags got error " << err;
    return err;
}

extern "C" MgErr RenamePALMEntry(RsrcFile_t* ref, uint32_t fileType, ConstPStr oldName, ConstPStr newName) {
    if (fileType != kVIFileType && fileType != kCtlFileType) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
            << "invalid fileType: " << static_cast<int32_t>(fileType) << " passed to RenamePALMEntry";
        return mgArgErr;
    }
    if (!oldName || !newName)
        return mgArgErr;
    UHandle names = nullptr;
    if (MgErr err = ArchiveGetPaletteNames(ref, PaletteIdForType(fileType), &names))
        return err;
    uint32_t const size = SizeOf(names);
    uint8_t const* found =
        ForEachCPStrName(*names, size, [&](ConstPStr listed) { return PStrCaseCmp(listed, oldName) == 0; });
    if (!found)
        return mgArgErr;
    // The same position as a writable pointer into the handle, which the replacement needs.
    uint8_t* at = *names + (found - *names);
    // Length bytes are included: "abc" to "abcde" exchanges 4 bytes for 6. Handle and position go
    // by address because resizing can move the block, so the copy below uses the updated position
    // and not the earlier pointer. The list's count stays valid, as the number of strings is the
    // same.
    if (MgErr err = HandleReplaceBytes(&names, &at, 1u + found[0], 1u + newName[0]))
        return err;
    std::memcpy(at, newName, 1u + newName[0]);
    return RChanged(names);
}

extern "C" MgErr AddPALMEntry(RsrcFile_t*, int32_t, uint32_t, ConstPStr) {
    return mgNotSupported;
}

extern "C" MgErr RmvPALMEntry(RsrcFile_t*, ConstPStr) {
    return mgNotSupported;
}
