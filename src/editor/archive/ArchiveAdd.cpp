/*
 * Adds a member to an open archive, or replaces the one of the same name, by editing the directory
 * and storing the member's resources under its entry's id. The memory and disk entry points gather
 * times, palette information and data into one source object and then share a single path: find
 * the name, do the palette-menu step, write the entry, add the resources. The source object frees
 * the data handle when it goes out of scope unless the archive has taken it, so the error returns
 * on that path need not free it. Marking the directory as changed comes last.
 */
#include "editor/archive/ArchiveAdd.h"

#include <cstring>

#include "editor/archive/ArchiveData.h"
#include "editor/archive/ArchiveDirEdit.h"
#include "editor/archive/ArchivePaletteEdit.h"
#include "manager/files/FileBufs.h"
#include "manager/files/FileFolders.h"
#include "manager/files/FileManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/FourCharCode.h"
#include "manager/resfile/ResourceManager.h"
#include "panel/load/VIPaletteInfo.h"
#include "vi/VISaveSupport.h"

namespace {

constexpr int32_t kReadOnly = 1;
// The two reserved words of an entry.
constexpr uint32_t kADEntryReserved[] = {16, 20};

// Every resource type a member may own, in the order they are removed.
constexpr uint32_t kMemberResourceTypes[] = {
    FourCharCode("STR#"), FourCharCode("STRG"), FourCharCode("ICON"), FourCharCode("icl8"), FourCharCode("CONP"),
    FourCharCode("CPC2"), FourCharCode("CPD2"), FourCharCode("CPTM"), FourCharCode("CPCT"), FourCharCode("CPDI"),
    FourCharCode("HLPP"), FourCharCode("HLPT"), FourCharCode("TITL"), FourCharCode("ZCRF"), FourCharCode("CPRF"),
    FourCharCode("UCRF"), FourCharCode("HLPX"),
};

uint32_t NewEntryFlags(uint32_t options) {
    return (options & kAddTopLevel ? kADTopLevel : 0) | (options & kAddFlag80 ? kADEntryFlag80 : 0);
}

// A replaced entry keeps its top-level flag once set.
uint32_t ReplacedEntryFlags(uint32_t flags, uint32_t options) {
    if (options & kAddTopLevel)
        flags |= kADTopLevel;
    // This flag follows the option both ways: an entry that has 0x80 and is replaced without the
    // option loses it, while its other bits stay.
    return options & kAddFlag80 ? flags | kADEntryFlag80 : flags & ~kADEntryFlag80;
}

void WriteEntry(UHandle directory, uint32_t entry, int32_t id, FileToArc const& source, uint32_t fileType,
                uint32_t version, uint32_t flags, bool keepCreationTime) {
    uint32_t const* times = source.GetFileInfo();
    PutEntryWord(directory, entry, kADEntryId, static_cast<uint32_t>(id));
    PutEntryWord(directory, entry, kADEntryType, fileType);
    PutEntryWord(directory, entry, kADEntryVersion, version);
    PutEntryWord(directory, entry, kADEntryFlags, flags);
    for (uint32_t field : kADEntryReserved)
        PutEntryWord(directory, entry, field, 0);
    // The source's times are creation at index 0 and modification at index 1. A replaced entry
    // keeps the creation time it already has.
    PutEntryWord(directory, entry, kADEntryModTime, times[1]);
    if (!keepCreationTime)
        PutEntryWord(directory, entry, kADEntryCreateTime, times[0]);
}

// A string list holding the one name.
MgErr AddNameList(RsrcFile_t* ref, ConstPStr name, int32_t id) {
    // Two bytes of count, the length byte and the characters: a name of 5 letters takes 8 bytes.
    UHandle h = DSNewHandle(3u + name[0]);
    if (!h)
        return mFullErr;
    SetAWord(*h, 1);
    std::memcpy(*h + 2, name, 1u + name[0]);
    MgErr const err = RAdd(h, ref, kStringListType, id, name);
    // The file owns the handle only after a successful add.
    if (err)
        DSDisposeHandle(h);
    return err;
}

// The palette-menu step the member needs, made before the directory changes
// so that a step this system cannot make leaves the archive as it was.
MgErr PaletteStep(RsrcFile_t* ref, ConstPStr name, uint32_t fileType, int32_t noPaletteEntry, bool isVI,
                  bool replacing) {
    // A VI that replaces a member goes through the flags call, while any other type drops the
    // name's palette record. The noPaletteEntry argument matters only for a new VI; a new member
    // of another type needs no step.
    if (replacing) {
        int8_t old = 0;
        return isVI ? ArchiveSetEntryPalmFlags(ref, fileType, name, 0, 0, &old) : RmvPALMEntry(ref, name);
    }
    return isVI && !noPaletteEntry ? AddPALMEntry(ref, -1, fileType, name) : MgErr{mgNoErr};
}

// The palette information of a VI's image, read over a copy of the data.
MgErr ReadPaletteInfoOfImage(UHandle data, VIPaletteInfo* info, uint32_t version) {
    UHandle image = nullptr;
    if (MgErr err = DSCopyHandle(&image, data))
        return err;
    RsrcFile_t* file = nullptr;
    // Only a failed open leaves the copy to be freed here. After a successful one it stays with
    // the file, and the caller's data is not touched.
    if (MgErr err = ROpenFileRefnum(nullptr, kReadOnly, &file, nullptr, nullptr, image)) {
        DSDisposeHandle(image);
        return err;
    }
    MgErr const err = ReadVIPaletteInfo(file, info, version);
    RCloseFile(file);
    return err;
}

}  // namespace

MgErr ArchiveRemoveMemberResources(RsrcFile_t* ref, int32_t id) {
    // The first error ends the loop, with the types before it already removed.
    for (uint32_t type : kMemberResourceTypes)
        if (MgErr err = RemoveResourceIfPresent(ref, type, id))
            return err;
    return mgNoErr;
}

MgErr ArchiveAddFile(RsrcFile_t* ref, FileToArc* source, ConstPStr name, uint32_t fileType, uint32_t version,
                     int32_t* idOut, int32_t noPaletteEntry, uint32_t options, bool isVI) {
    // A VI must bring palette information, because it is written further down without another
    // test.
    if (!source || !name || !*source->GetDataHandle() || (isVI && !source->GetVIPaletteInfo()))
        return mgArgErr;
    unsigned char copied[256];
    // The local copy keeps the name stable during the edits below, even if the caller's pointer
    // lies in memory they move. 256 bytes hold the longest Pascal string with its length byte.
    std::memcpy(copied, name, 1u + name[0]);
    UHandle directory = nullptr;
    if (MgErr err = ArchiveGetDirectoryToEdit(ref, &directory))
        return err;
    if (DSGetHandleSize(directory) < static_cast<int32_t>(kADHeaderSize))
        return mCorruptErr;
    ADirScan const scan = ScanDirectory(directory, copied);
    // The match is the entry's byte offset in the directory, and negative when no entry has the
    // name.
    bool const replacing = scan.match >= 0;
    // A directory whose ids are used up takes no new member, and nothing
    // changes.
    if (!replacing && scan.largestId == INT32_MAX)
        return mgArgErr;
    if (MgErr err = PaletteStep(ref, copied, fileType, noPaletteEntry, isVI, replacing))
        return err;
    int32_t id = 0;
    if (replacing) {
        uint32_t const entry = static_cast<uint32_t>(scan.match);
        id = static_cast<int32_t>(EntryWordAt(directory, entry, kADEntryId));
        // The old flags have to be read before WriteEntry overwrites them.
        uint32_t const flags = ReplacedEntryFlags(EntryWordAt(directory, entry, kADEntryFlags), options);
        WriteEntry(directory, entry, id, *source, fileType, version, flags, true);
        // Same length, perhaps other letter case.
        std::memcpy(*directory + entry + kADEntryName, copied, 1u + copied[0]);
        // Reported before the resources are written, so idOut may be set although a later step
        // fails.
        if (idOut)
            *idOut = id;
        // The old resources must go before the new ones are added under the same id, or two could
        // share a type and an id.
        if (MgErr err = ArchiveRemoveMemberResources(ref, id))
            return err;
    } else {
        // One above the largest id, so ids 3 and 9 give 10 and the gap is not filled. The
        // INT32_MAX test above keeps this sum from overflowing.
        id = scan.largestId + 1;
        uint32_t entry = 0;
        if (MgErr err = AppendEntry(directory, scan, copied, &entry))
            return err;
        WriteEntry(directory, entry, id, *source, fileType, version, NewEntryFlags(options), false);
        if (idOut)
            *idOut = id;
    }
    // A replaced VI gets its name list back with its other resources.
    if (isVI) {
        if (MgErr err = AddNameList(ref, copied, id))
            return err;
        if (MgErr err = WriteVIPaletteInfo(ref, source->GetVIPaletteInfo(), copied, id, version))
            return err;
    }
    if (MgErr err = RAdd(*source->GetDataHandle(), ref, kUncompDataType, id, copied))
        return err;
    // Must follow the successful add at once: if RChanged then fails, the source's destructor
    // would otherwise free a handle the file owns.
    source->ReleaseDataHandle();
    return RChanged(directory);
}

extern "C" MgErr ArchiveAddMemoryFile(RsrcFile_t* ref, UHandle data, uint32_t modTime, uint32_t createTime,
                                      ConstPStr name, uint32_t fileType, uint32_t version, int32_t* idOut,
                                      int32_t noPaletteEntry, uint32_t options) {
    if (!data)
        return mgArgErr;
    bool const isVI = IsVIFileType(fileType);
    VIPaletteInfo info;
    if (isVI) {
        if (MgErr err = ReadPaletteInfoOfImage(data, &info, version))
            return err;
    }
    // The order is swapped here: the parameters give the modification time first, the source
    // expects the creation time first.
    uint32_t const times[2] = {createTime, modTime};
    // The source keeps only pointers to the times and the palette information, so both must
    // outlive it. For other file types the information stays at its defaults and is not written.
    FileToArc source(times, &info, data);
    return ArchiveAddFile(ref, &source, name, fileType, version, idOut, noPaletteEntry, options, isVI);
}

MgErr ArchiveAddDiskFile(RsrcFile_t* ref, Path_t** file, ConstPStr name, uint32_t fileType, uint32_t version,
                         int32_t* idOut, int32_t noPaletteEntry, uint32_t options) {
    bool const isVI = IsVIFileType(fileType);
    FileInfo fileInfo{};
    if (MgErr err = FGetInfo(file, &fileInfo))
        return err;
    VIPaletteInfo info;
    if (isVI) {
        // Done before the whole file is loaded, so a VI without readable palette information fails
        // with no data handle to free.
        if (MgErr err = ReadVIPaletteInfoFromFile(file, &info, version))
            return err;
    }
    UHandle data = nullptr;
    if (MgErr err = FReadWholeFile(file, &data))
        return err;
    // The directory keeps engine seconds (since 1904), as the file
    // information gives them and as extraction and the loader read them.
    uint32_t const times[2] = {fileInfo.cdate, fileInfo.mdate};
    FileToArc source(times, &info, data);
    return ArchiveAddFile(ref, &source, name, fileType, version, idOut, noPaletteEntry, options, isVI);
}

MgErr ArchiveAddFileFromPath(Path_t**, Path_t**) {
    return mgNotSupported;
}
