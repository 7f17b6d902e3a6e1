// A folder's names as the file manager lists them, with the kind of each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"

struct FolderEntry {
    unsigned char name[256];  // a Pascal string
    bool isFile;
};

// The folder's entries in listing order; a Pascal pattern (null: all) keeps
// only the names it fits.
MgErr ListFolderEntries(Path_t** folder, unsigned char const* pattern, std::vector<FolderEntry>* out);

// The entries of a listing's names (an int32 count, then Pascal strings) and
// kinds (an FDirEntryRec per name; null: every entry is a file).
void ReadListing(UHandle names, UHandle entries, std::vector<FolderEntry>* out);

// A new path of the folder and the name into *child (an existing handle).
MgErr FolderEntryPath(Path_t** folder, unsigned char const* name, Path_t** child);
