// One folder's listing as the locators and the case repair read it: names
// in the listing's order with their flags and types.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

struct Path_t;

struct ListedEntry {
    unsigned char name[256];  // Pascal string
    uint32_t flags;           // kFIsFile, kFHasType ...
    uint32_t type;
};

// A listing's names (int32 count, then Pascal strings) and its records of
// (flags, type) native words, one per name; owned.
struct ListingHandles {
    ListingHandles();
    ~ListingHandles();
    ListingHandles(ListingHandles const&) = delete;
    ListingHandles& operator=(ListingHandles const&) = delete;
    bool Ok() const { return names && records; }

    UHandle names;
    UHandle records;
};

// The listed entries, each read against the bytes really there; an entry
// without its record has flags and type 0.
void ReadListedEntries(ListingHandles const& listing, std::vector<ListedEntry>* out);

// The entries of the folder; 0 or the listing's error.
MgErr ListFolderEntries(Path_t** folder, std::vector<ListedEntry>* out);
// The members of the VI-library archive at the path, through the shell's
// archive services; 0 or the open's or the listing's error.
MgErr ListArchiveMembers(Path_t** archive, std::vector<ListedEntry>* out);
// True when the Pascal strings are equal ignoring case.
bool SameNameNoCase(unsigned char const* a, unsigned char const* b);
