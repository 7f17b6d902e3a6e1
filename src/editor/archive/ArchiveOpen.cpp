/*
 * Turns archive members into open resource files, files on disk or handles, and opens paths that
 * may name a member. ArchiveOpenEntry either extracts to a given path or goes through
 * ArchiveLoadEntry, which expands small members into a handle and larger ones into a temporary
 * file. The temporary path follows a fixed order: claim a slot, expand, rewind, open, then name
 * the slot's owner. ROpenFileOrArchiveEntry tries the path as a plain file first and treats its
 * last name as a member only when that fails.
 */
#include "editor/archive/ArchiveOpen.h"

#include "editor/archive/ArchiveData.h"
#include "editor/archive/ArchiveDirectory.h"
#include "editor/archive/ArchiveMembers.h"
#include "editor/archive/ArchiveTempFiles.h"
#include "manager/files/FileBufs.h"
#include "manager/files/FileFolders.h"
#include "manager/files/FileManager.h"
#include "manager/resfile/RFReadWrite.h"
#include "manager/resfile/ResourceManager.h"

namespace {

constexpr int32_t kReadOnly = 1;

// The stated size as an allocation may use it: 74 for a negative one.
MgErr CheckedSize(ArchiveData const& data, uint32_t* size) {
    // The size is read only after the data has passed its own check.
    if (MgErr err = data.Check())
        return err;
    int32_t const stated = data.GetSize();
    if (stated < 0)
        return mCorruptErr;
    *size = static_cast<uint32_t>(stated);
    return mgNoErr;
}

// Expands the member into a new handle of its size.
MgErr ExpandToHandle(ArchiveData const& data, UHandle* out) {
    *out = nullptr;
    uint32_t size = 0;
    if (MgErr err = CheckedSize(data, &size))
        return err;
    UHandle h = DSNewHandle(size);
    if (!h)
        return mFullErr;
    MgErr err = mgNoErr;
    {
        // The sink covers exactly the stated size. A member that states 100 bytes but expands to
        // 90 ends as mCorruptErr, so no handle goes out with an unfilled tail.
        StaticOutputBuf sink(*h, size);
        err = data.WriteToOutput(&sink);
        if (!err && sink.GetBytesWritten() != size)
            err = mCorruptErr;
    }
    if (err) {
        DSDisposeHandle(h);
        return err;
    }
    *out = h;
    return mgNoErr;
}

// After a successful open the image stays with the opened resource file; it is disposed here only
// when the open fails.
MgErr LoadInMemory(ArchiveData const& data, RsrcFile_t** refOut) {
    UHandle image = nullptr;
    if (MgErr err = ExpandToHandle(data, &image))
        return err;
    MgErr const err = ROpenFileRefnum(nullptr, kReadOnly, refOut, nullptr, nullptr, image);
    if (err)
        DSDisposeHandle(image);
    return err;
}

MgErr LoadThroughTempFile(ArchiveData const& data, RsrcFile_t** refOut) {
    int32_t slot = -1;
    File file = nullptr;
    if (MgErr err = ArchiveCreateTempFile(&slot, &file))
        return err;
    MgErr err = mgNoErr;
    {
        // The sink is flushed before the seek below, so that every byte is in the file when it is
        // read back. A write error takes precedence over the flush's.
        FileOutputBuf sink(file);
        err = data.WriteToOutput(&sink);
        MgErr const flushed = sink.Flush();
        if (!err)
            err = flushed;
    }
    // Writing left the position at the end; the resource file is read from the start.
    if (!err)
        err = FMSeek(file, 0, fStart);
    if (!err)
        err = ROpenFileRefnum(file, kReadOnly, refOut, nullptr, nullptr, nullptr);
    if (err) {
        // Emptied before closing, so a failed expansion leaves no partial member in the temporary
        // file.
        FSetEOF(file, 0);
        FMClose(file);
        *refOut = nullptr;
    }
    // Needed on failure too, then with a null owner: it ends the slot's filling state, without
    // which the slot would count as busy from then on.
    ArchiveTempFileOwner(slot, *refOut);
    return err;
}

}  // namespace

MgErr ArchiveLoadEntry(RsrcFile_t* ref, int32_t id, RsrcFile_t** refOut) {
    *refOut = nullptr;
    ArchiveDataPtr data;
    if (MgErr err = ArchiveGetEntryData(ref, id, &data))
        return err;
    uint32_t size = 0;
    if (MgErr err = CheckedSize(*data, &size))
        return err;
    // The comparison is strict: with a threshold of 4194304, a member of 4194303 bytes is opened
    // from memory and one of 4194304 through a temporary file.
    if (size < static_cast<uint32_t>(GetMaxVISizeForMemoryUncompress()))
        return LoadInMemory(*data, refOut);
    return LoadThroughTempFile(*data, refOut);
}

MgErr ArchiveExtractEntryToFile(RsrcFile_t* ref, int32_t id, Path_t** to) {
    ArchiveDataPtr data;
    if (MgErr err = ArchiveGetEntryData(ref, id, &data))
        return err;
    MgErr err = mgNoErr;
    {
        FileOutputBuf sink(to);
        err = data->WriteToOutput(&sink);
        // Close runs even after a failed write, and its error counts only when the write gave
        // none.
        MgErr const closed = sink.Close();
        if (!err)
            err = closed;
    }
    if (err)
        return err;
    // Stored times are engine seconds (since 1904), as the file information's.
    uint8_t const* entry = GetADEntryForId(ref, id);
    // Without a directory entry there are no stored times to apply, and the extracted file stands
    // as it is.
    if (!entry)
        return mgNoErr;
    // The current information is read first, so that FSetInfo changes the two times and hands the
    // other fields back as they were.
    FileInfo info = {};
    if ((err = FGetInfo(to, &info)))
        return err;
    info.cdate = ADEntryWord(entry, kADEntryCreateTime);
    info.mdate = ADEntryWord(entry, kADEntryModTime);
    return FSetInfo(to, &info);
}

MgErr ArchiveOpenEntry(RsrcFile_t* ref, int32_t id, Path_t** extractTo, RsrcFile_t** refOut) {
    // A local refnum lets a caller without refOut still load the member: it is opened, then closed
    // again below. With extractTo and no refOut nothing is opened at all.
    RsrcFile_t* opened = nullptr;
    MgErr err = mgNoErr;
    if (extractTo) {
        err = ArchiveExtractEntryToFile(ref, id, extractTo);
        if (!err && refOut)
            err = ROpenFile(extractTo, kReadOnly, &opened, nullptr, nullptr);
    } else {
        err = ArchiveLoadEntry(ref, id, &opened);
    }
    if (refOut)
        *refOut = err ? nullptr : opened;
    else if (opened)
        RCloseFile(opened);
    return err;
}

MgErr ArchiveOpenEntryResFile(RsrcFile_t* ref, ConstPStr name, Path_t** extractTo, RsrcFile_t** refOut) {
    if (refOut)
        *refOut = nullptr;
    int32_t id = -1;
    if (MgErr err = ArchiveGetEntryInfo(ref, name, nullptr, &id, nullptr))
        return err;
    return ArchiveOpenEntry(ref, id, extractTo, refOut);
}

// The memory threshold does not apply here: a member of any size is expanded in memory, and the
// new handle becomes the caller's.
extern "C" MgErr ArchiveExtractResourceHandle(RsrcFile_t* ref, ConstPStr name, UHandle* out) {
    if (!out)
        return mgArgErr;
    *out = nullptr;
    ArchiveDataPtr data;
    if (MgErr err = ArchiveGetNamedEntryData(ref, name, &data))
        return err;
    return ExpandToHandle(*data, out);
}

MgErr ROpenFileOrArchiveEntry(Path_t** path, int32_t mode, RsrcFile_t** refOut, RFReader* reader, int32_t* memberId,
                              uint32_t* modTime) {
    if (refOut)
        *refOut = nullptr;
    if (memberId)
        *memberId = 0;
    if (modTime)
        *modTime = 0;
    if (reader)
        reader->Close();
    RsrcFile_t* ref = nullptr;
    Path_t** filePath = path;
    Path_t** parent = nullptr;
    MgErr err = ROpenFile(path, mode, &ref, nullptr, nullptr);
    if (err) {
        unsigned char name[256] = {};
        MgErr const split = ArchiveSplitPath(path, &parent, name);
        // When the split runs out of memory, the error of the first open is kept; any other split
        // error replaces it.
        if (split != mFullErr)
            err = split;
        if (!split) {
            // The parent itself, neither through the cache nor by its type.
            err = ROpenFile(parent, kReadOnly, &ref, nullptr, nullptr);
            if (!err)
                err = ArchiveGetEntryInfo(ref, name, nullptr, memberId, nullptr);
            // From here on the modification time and the reader are taken from the archive file,
            // since the member has no file of its own.
            filePath = parent;
        }
    }
    if (!err && modTime)
        err = FGetModDate(filePath, nullptr, modTime, nullptr);
    // The refnum is closed here when the caller did not ask for it or when a step after the open
    // failed.
    if (!err && refOut)
        *refOut = ref;
    else if (ref)
        RCloseFile(ref);
    if (!err && reader)
        err = reader->Open(filePath, static_cast<uint32_t>(mode), nullptr, nullptr);
    FDestroyPath(&parent);
    return err;
}
