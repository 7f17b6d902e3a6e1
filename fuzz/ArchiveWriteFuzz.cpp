// Edits an archive whose directory and palette-menu resources are arbitrary
// bytes: adds a member, renames one, changes entry and palette flags and
// renames palette names. Input: a 2-byte directory length, a 2-byte record
// length, the directory, the 'PLM2' records, then the 'CPST' names. Every
// added member is found again under the id it got.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "editor/archive/ArchiveAdd.h"
#include "editor/archive/ArchiveDirectory.h"
#include "editor/archive/ArchiveEntryOps.h"
#include "editor/archive/ArchivePalette.h"
#include "editor/archive/ArchivePaletteEdit.h"
#include "manager/format/ZBExcept.h"
#include "manager/resfile/ResourceManager.h"

namespace {

void AddResource(RsrcFile_t* ref, uint32_t type, int32_t id, uint8_t const* data, size_t size) {
    UHandle h = DSNewHandle(static_cast<uint32_t>(size));
    Check(h != nullptr);
    if (size)
        std::memcpy(*h, data, size);
    if (RAdd(h, ref, type, id, nullptr) != mgNoErr)
        DSDisposeHandle(h);
}

// The directory's whole entries agree with its count once the writer wrote it.
int32_t Entries(RsrcFile_t* ref) {
    UHandle directory = nullptr;
    Check(ArchiveGetDirectory(ref, &directory) == mgNoErr);
    return ADirView(directory).Count();
}

void EditEntries(RsrcFile_t* ref) {
    static unsigned char const kNew[] = "\011added.txt";
    static unsigned char const kLonger[] = "\037a name long enough to move all";
    int32_t id = 0;
    MgErr err = ArchiveAddMemoryFile(ref, DSNewHClr(3), 1, 2, kNew, 0x54455854, 0, &id, 1, 0x40010000);
    if (err == mgNoErr) {
        Check(id > 0);
        uint8_t const* entry = GetADEntryForName(ref, kNew);
        Check(entry != nullptr && static_cast<int32_t>(ADEntryWord(entry, kADEntryId)) == id);
        UHandle directory = nullptr;
        Check(ArchiveGetDirectory(ref, &directory) == mgNoErr);
        Check(ADirView(directory).Count() == ADirView(directory).DeclaredCount());
        int32_t const before = Entries(ref);
        err = ArchiveRenameEntry(ref, kNew, kLonger);
        Check(err == mgNoErr || err == mFullErr || err == fDupPath);
        Check(Entries(ref) == before);
        ArchiveSetEntryFlags(ref, err ? kNew : kLonger, 0x10, 0x80);
        err = ArchiveRemoveFile(ref, err ? kNew : kLonger);
        Check(err == mgNotSupported);
    }
}

void EditPalettes(RsrcFile_t* ref) {
    for (uint32_t type : {kVIFileType, kCtlFileType}) {
        UHandle names = nullptr;
        if (ArchiveGetPaletteNames(ref, PaletteIdForType(type), &names) != mgNoErr)
            continue;
        unsigned char first[256] = {};
        uint32_t const size = static_cast<uint32_t>(DSGetHandleSize(names));
        ForEachCPStrName(*names, size, [&](ConstPStr name) {
            std::memcpy(first, name, 1u + name[0]);
            return true;
        });
        int8_t old = 0;
        ArchiveSetEntryPalmFlags(ref, type, first, 0x41, 0x02, &old);
        static unsigned char const kRenamed[] = "\016a renamed name";
        RenamePALMEntry(ref, type, first, kRenamed);
        RenamePALMEntry(ref, type, kRenamed, reinterpret_cast<ConstPStr>("\0"));
    }
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    static bool const s_resources = InitResourceManager() == mgNoErr;
    Check(s_resources);
    if (size < 4 || size > 1 << 16)
        return 0;
    size_t const dirLength = size_t(data[0]) << 8 | data[1];
    size_t const recordLength = size_t(data[2]) << 8 | data[3];
    data += 4;
    size -= 4;
    if (dirLength > size || recordLength > size - dirLength)
        return 0;
    RsrcFile_t* ref = nullptr;
    Check(RNewMemFile(&ref, kArchiveCreator, kArchiveFileType) == mgNoErr);
    AddResource(ref, kADirType, 0, data, dirLength);
    for (int32_t id : {kVIPaletteId, kCtlPaletteId}) {
        AddResource(ref, kPaletteRecordsType, id, data + dirLength, recordLength);
        AddResource(ref, kPaletteNamesType, id, data + dirLength + recordLength, size - dirLength - recordLength);
    }
    EditEntries(ref);
    EditPalettes(ref);
    RCloseFile(ref);
    return 0;
}
