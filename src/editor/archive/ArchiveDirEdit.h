// Changing an archive's directory in place: entries are found by offset into
// the directory handle, which may move as it grows or shrinks.
#pragma once

#include <cstdint>

#include "editor/archive/ArchiveDirectory.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

// A walk of the whole entries up to the one of a name (case ignored).
struct ADirScan {
    int32_t match = -1;             // offset of the name's entry; -1 when none
    int32_t largestId = 0;          // the largest id before the match
    uint32_t end = kADHeaderSize;   // the end of the last entry walked
    int32_t walked = 0;             // entries walked before the match
};
ADirScan ScanDirectory(UHandle directory, ConstPStr name);

struct RsrcFile_t;
// The directory of an archive open for writing; 8 for one open read-only,
// whose directory must not change in memory either.
MgErr ArchiveGetDirectoryToEdit(RsrcFile_t* ref, UHandle* directory);
// The directory (to edit: as ArchiveGetDirectoryToEdit) and the offset of
// the name's entry; absentErr when the name has none.
MgErr FindEntryOffset(RsrcFile_t* ref, ConstPStr name, MgErr absentErr, bool toEdit, UHandle* directory,
                      uint32_t* entry);

void PutEntryWord(UHandle directory, uint32_t entry, uint32_t field, uint32_t value);
inline uint32_t EntryWordAt(UHandle directory, uint32_t entry, uint32_t field) {
    return ADEntryWord(*directory + entry, field);
}
void SetDirectoryCount(UHandle directory, int32_t count);

// Appends a zero-filled entry for the name at the scan's end, cutting off
// whatever followed it; its offset. The count is set to the walked entries
// plus this one.
MgErr AppendEntry(UHandle directory, ADirScan const& scan, ConstPStr name, uint32_t* entry);
// Gives the entry the name, moving the entries after it when the padded
// length changes.
MgErr RenameEntry(UHandle directory, uint32_t entry, ConstPStr name);
// Takes the entry out; the count goes down by one.
MgErr RemoveEntry(UHandle directory, uint32_t entry);
