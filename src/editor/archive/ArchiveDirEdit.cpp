#include "editor/archive/ArchiveDirEdit.h"

#include <algorithm>
#include <cstring>

#include "manager/format/ZBExcept.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/resfile/RsrcFormat.h"
#include "manager/text/SharedRoutines.h"

namespace {

constexpr uint32_t kCountOffset = 20;

uint32_t SizeOf(UHandle h) {
    return static_cast<uint32_t>(DSGetHandleSize(h));
}

void PutName(uint8_t* entry, ConstPStr name) {
    uint32_t const padded = ADEntryLength(name[0]) - kADEntryFixedSize;
    std::memset(entry + kADEntryName, 0, padded);
    std::memcpy(entry + kADEntryName, name, 1u + name[0]);
}

// The last entry may lack its padding.
uint32_t EntryEnd(UHandle directory, uint32_t entry, uint32_t size) {
    return std::min(size, entry + ADEntryLength((*directory)[entry + kADEntryName]));
}

}  // namespace

ADirScan ScanDirectory(UHandle directory, ConstPStr name) {
    ADirScan scan;
    ADirView const view(directory);
    uint8_t const* const base = view.Data();
    uint8_t const* found = view.Find([&](uint8_t const* entry) {
        if (name && PStrCaseCmp(ADEntryName(entry), name) == 0)
            return true;
        scan.largestId = std::max(scan.largestId, static_cast<int32_t>(ADEntryWord(entry, kADEntryId)));
        scan.end = static_cast<uint32_t>(entry - base) + ADEntryLength(entry[kADEntryName]);
        ++scan.walked;
        return false;
    });
    if (found)
        scan.match = static_cast<int32_t>(found - base);
    return scan;
}

MgErr ArchiveGetDirectoryToEdit(RsrcFile_t* ref, UHandle* directory) {
    *directory = nullptr;
    int32_t attrs = 0;
    if (MgErr err = RGetFileAttrs(ref, &attrs))
        return err;
    if (attrs & rsrc::kMapReadOnly)
        return fNoPerm;
    return ArchiveGetDirectory(ref, directory);
}

MgErr FindEntryOffset(RsrcFile_t* ref, ConstPStr name, MgErr absentErr, bool toEdit, UHandle* directory,
                      uint32_t* entry) {
    if (MgErr err = toEdit ? ArchiveGetDirectoryToEdit(ref, directory) : ArchiveGetDirectory(ref, directory))
        return err;
    ADirScan const scan = ScanDirectory(*directory, name);
    if (!name || scan.match < 0)
        return absentErr;
    *entry = static_cast<uint32_t>(scan.match);
    return mgNoErr;
}

void PutEntryWord(UHandle directory, uint32_t entry, uint32_t field, uint32_t value) {
    SetALong(*directory + entry + field, static_cast<int32_t>(value));
}

void SetDirectoryCount(UHandle directory, int32_t count) {
    SetALong(*directory + kCountOffset, count);
}

MgErr AppendEntry(UHandle directory, ADirScan const& scan, ConstPStr name, uint32_t* entry) {
    uint32_t const length = ADEntryLength(name[0]);
    if (MgErr err = DSSetHandleSize(directory, scan.end + length))
        return err;
    std::memset(*directory + scan.end, 0, length);
    PutName(*directory + scan.end, name);
    SetDirectoryCount(directory, scan.walked + 1);
    *entry = scan.end;
    return mgNoErr;
}

MgErr RenameEntry(UHandle directory, uint32_t entry, ConstPStr name) {
    uint32_t const oldLength = EntryEnd(directory, entry, SizeOf(directory)) - entry;
    uint8_t* at = *directory + entry;
    if (MgErr err = HandleReplaceBytes(&directory, &at, oldLength, ADEntryLength(name[0])))
        return err;
    PutName(at, name);
    return mgNoErr;
}

MgErr RemoveEntry(UHandle directory, uint32_t entry) {
    uint8_t* at = *directory + entry;
    if (MgErr err = HandleReplaceBytes(&directory, &at, EntryEnd(directory, entry, SizeOf(directory)) - entry, 0))
        return err;
    SetDirectoryCount(directory, GetALong(*directory + kCountOffset) - 1);
    return mgNoErr;
}
