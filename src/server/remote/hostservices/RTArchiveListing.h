// The members of a VI-library archive as listed entries: their names, the
// archive's entry flags and their types, read against the bytes the listing
// really holds.
#pragma once

#include <vector>

#include "linker/locate/FolderListing.h"
#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"

struct RsrcFile_t;

// The archive at the path, in directory order; the listing's error.
MgErr ListArchiveEntries(Path_t** archive, std::vector<ListedEntry>* out);
// The open archive, its top-level members first; the listing's error.
MgErr ListOpenArchiveTopLevelFirst(RsrcFile_t* archive, std::vector<ListedEntry>* out);
