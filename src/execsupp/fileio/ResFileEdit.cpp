/*
 * Copies a resource file into a list in memory and writes such a list out as a new file. Loading
 * walks the types and, within each, the resources, and gives the list its own copies of names and
 * data, so it does not depend on the file once that is closed. Saving builds a fresh handle for
 * each entry and adds it to the file. Both directions stop at the first error, and the exported
 * functions then clean up.
 */
#include "execsupp/fileio/ResFileEdit.h"

#include <cstring>

#include "manager/files/FileFolders.h"
#include "manager/resfile/ResourceManager.h"

namespace {

constexpr uint32_t kREdCreator = 0x5A515254;  // 'ZQRT'
constexpr uint32_t kREdGrowth = 4096;

// The size of an empty list: the one entry declared in the struct is not counted.
constexpr size_t EntriesOffset() { return offsetof(REdList, entries); }

// A handle of an int32 count followed by the bytes; null when memory fails.
UHandle CountedCopy(void const* bytes, int32_t size) {
    UHandle h = DSNewHandle(static_cast<uint32_t>(sizeof(int32_t)) + static_cast<uint32_t>(size));
    if (!h)
        return nullptr;
    std::memcpy(*h, &size, sizeof size);
    // A size of 0 comes with a null source, so the copy is skipped.
    if (size > 0)
        std::memcpy(*h + sizeof(int32_t), bytes, static_cast<size_t>(size));
    return h;
}

// Appends an entry, growing the list by room for the entry and 4096 bytes more.
MgErr Append(REdListHandle list, REdEntry const& entry) {
    int32_t const count = (*list)->count;
    // Room for the entries held and one more. With 24-byte entries, as on a 64-bit target, one
    // growth leaves space for the next 170 appends, so a resize is rare.
    size_t const needed = EntriesOffset() + (static_cast<size_t>(count) + 1) * sizeof(REdEntry);
    UHandle const h = reinterpret_cast<UHandle>(list);
    if (static_cast<size_t>(DSGetHandleSize(h)) < needed) {
        if (DSSetHandleSize(h, static_cast<uint32_t>(needed + kREdGrowth)) != mgNoErr)
            return mFullErr;
    }
    // The address is taken through the handle after the resize, since growing may move the block.
    std::memcpy(&(*list)->entries[count], &entry, sizeof entry);
    (*list)->count = count + 1;
    return mgNoErr;
}

// The entry of the resource behind h: its type, id, name and a copy of its data.
MgErr EntryOf(UHandle h, REdEntry* entry) {
    unsigned char name[256] = {0};
    *entry = REdEntry{};
    // On each failure the entry ends up without handles, so the caller has nothing to dispose.
    if (MgErr err = RGetInfo(h, &entry->id, &entry->type, name))
        return err;
    int32_t size = 0;
    if (MgErr err = RSize(h, &size))
        return err;
    if (name[0]) {
        entry->name = reinterpret_cast<LStrHandle>(CountedCopy(name + 1, name[0]));
        if (!entry->name)
            return mFullErr;
    }
    entry->data = CountedCopy(size > 0 ? *h : nullptr, size);
    if (!entry->data) {
        DSDisposeHandle(reinterpret_cast<UHandle>(entry->name));
        entry->name = nullptr;
        return mFullErr;
    }
    return mgNoErr;
}

void DisposeEntry(REdEntry const& entry) {
    if (entry.name)
        DSDisposeHandle(reinterpret_cast<UHandle>(entry.name));
    if (entry.data)
        DSDisposeHandle(entry.data);
}

MgErr LoadAll(RsrcFile_t* file, REdListHandle list) {
    int32_t types = 0;
    if (MgErr err = RCountTypes(file, &types))
        return err;
    // Types and resources are numbered from 1, not 0.
    for (int32_t t = 1; t <= types; ++t) {
        uint32_t type = 0;
        int32_t count = 0;
        if (MgErr err = RGetIndType(file, &type, t))
            return err;
        if (MgErr err = RCount(file, type, &count))
            return err;
        for (int32_t i = 1; i <= count; ++i) {
            UHandle h = nullptr;
            REdEntry entry{};
            if (MgErr err = RGetInd(file, type, i, &h))
                return err;
            if (MgErr err = EntryOf(h, &entry))
                return err;
            // From here the entry owns its copies, and the list has not taken them, so they must
            // be freed.
            if (MgErr err = Append(list, entry)) {
                DisposeEntry(entry);
                return err;
            }
        }
    }
    return mgNoErr;
}

// Adds one entry: its data bytes (none without a data handle) under its Pascal-string name.
MgErr AddEntry(RsrcFile_t* file, REdEntry const& entry) {
    unsigned char name[256] = {0};
    if (entry.name) {
        int32_t const n = (*entry.name)->cnt;
        // The length has to fit the one leading byte: a name of 300 bytes is cut to 255, and a
        // negative count becomes 0.
        name[0] = static_cast<unsigned char>(n < 0 ? 0 : n > 255 ? 255 : n);
        std::memcpy(name + 1, (*entry.name)->str, name[0]);
    }
    int32_t size = 0;
    if (entry.data) {
        int32_t const held = DSGetHandleSize(entry.data) - static_cast<int32_t>(sizeof(int32_t));
        std::memcpy(&size, *entry.data, sizeof size);
        // The stored count must fit the handle. A 14-byte handle holds 10 bytes after its count,
        // so a count of 11 is refused and the copy below stays within the block.
        if (held < 0 || size < 0 || size > held)
            return mgArgErr;
    }
    UHandle h = DSNewHandle(static_cast<uint32_t>(size));
    if (!h)
        return mFullErr;
    if (size > 0)
        std::memcpy(*h, *entry.data + sizeof(int32_t), static_cast<size_t>(size));
    MgErr const err = RAdd(h, file, entry.type, entry.id, name);
    // The new handle is freed only when the add failed; after a success it belongs to the file.
    if (err)
        DSDisposeHandle(h);
    return err;
}

MgErr SaveAll(RsrcFile_t* file, REdListHandle list) {
    // A null list is saved as a file without resources.
    int32_t const count = list && *list ? (*list)->count : 0;
    for (int32_t i = 0; i < count; ++i) {
        REdEntry entry{};
        // The copy shares its handles with the list, which keeps owning them.
        std::memcpy(&entry, &(*list)->entries[i], sizeof entry);
        if (MgErr err = AddEntry(file, entry))
            return err;
    }
    return mgNoErr;
}

}  // namespace

extern "C" MgErr REdLoadResFile(Path_t** path, REdListHandle* list, uint32_t* fileType) {
    if (!list)
        return mgArgErr;
    if (!*list) {
        *list = reinterpret_cast<REdListHandle>(DSNewHClr(static_cast<uint32_t>(EntriesOffset())));
        if (!*list)
            return mFullErr;
    }
    RsrcFile_t* file = nullptr;
    MgErr err = ROpenFile(path, 1, &file, fileType, nullptr);
    if (!err)
        err = LoadAll(file, *list);
    if (file)
        RCloseFile(file);
    // This drops the whole list, including entries it held before the call.
    if (err)
        REdDisposeList(list);
    return err;
}

extern "C" MgErr REdSaveResFile(Path_t** path, REdListHandle list, uint32_t fileType) {
    MgErr err = RCreateFile(path, 1, kREdCreator, fileType, static_cast<int32_t>(FGetDefPerm(0666)));
    RsrcFile_t* file = nullptr;
    if (!err)
        err = ROpenFile(path, 0, &file, nullptr, nullptr);
    if (!err)
        err = SaveAll(file, list);
    if (file) {
        // An error from closing makes the save fail too, but does not replace an earlier one.
        MgErr const closed = RCloseFile(file);
        if (!err)
            err = closed;
    }
    if (err)
        FRemove(path);
    return err;
}

extern "C" void REdDisposeList(REdListHandle* list) {
    // Null is accepted at both levels, and *list is nulled at the end, so a second call does
    // nothing.
    if (!list || !*list)
        return;
    for (int32_t i = 0; i < (**list)->count; ++i) {
        REdEntry entry{};
        std::memcpy(&entry, &(**list)->entries[i], sizeof entry);
        DisposeEntry(entry);
    }
    DSDisposeHandle(reinterpret_cast<UHandle>(*list));
    *list = nullptr;
}
