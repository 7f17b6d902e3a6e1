/*
 * Turns the packed listing of the file manager into a vector of fixed-size entries.
 * ListFolderEntries owns the two handles for the length of the call, and ReadListing unpacks them
 * by copying, so the entries stay valid once the handles are gone.
 */
#include "execsupp/fileio/FolderListing.h"

#include <cstring>

#include "manager/files/FileFolders.h"

void ReadListing(UHandle names, UHandle entries, std::vector<FolderEntry>* out) {
    int32_t count = 0;
    std::memcpy(&count, *names, sizeof count);
    unsigned char const* at = *names + sizeof count;
    out->reserve(out->size() + static_cast<size_t>(count));
    // Names are packed without padding: "ab" takes 3 bytes, its length 2 and the two letters, so
    // the next name starts 3 bytes on.
    for (int32_t i = 0; i < count; ++i, at += size_t{at[0]} + 1) {
        FolderEntry n{};
        std::memcpy(n.name, at, size_t{at[0]} + 1);
        FDirEntryRec entry{kFIsFile, 0};
        if (entries)
            std::memcpy(&entry, *entries + static_cast<size_t>(i) * sizeof entry, sizeof entry);
        n.isFile = (entry.flags & kFIsFile) != 0;
        out->push_back(n);
    }
}

MgErr ListFolderEntries(Path_t** folder, unsigned char const* pattern, std::vector<FolderEntry>* out) {
    // Cleared before anything can fail, so an error leaves an empty list.
    out->clear();
    UHandle names = DSNewHClr(sizeof(int32_t));
    UHandle entries = DSNewHClr(0);
    MgErr const err = names && entries ? FListDirFiltered(folder, names, entries, 0, pattern) : MgErr{mFullErr};
    if (!err)
        ReadListing(names, entries, out);
    DSDisposeHandle(names);
    DSDisposeHandle(entries);
    return err;
}

MgErr FolderEntryPath(Path_t** folder, unsigned char const* name, Path_t** child) {
    // The copy replaces what the child held, which lets a loop reuse one path for all its entries.
    if (FPathCpy(child, folder) != mgNoErr || FAppendName(child, name) != mgNoErr)
        return mFullErr;
    return mgNoErr;
}
