// One folder's listing as the locators and the case repair read it: names
// in the listing's order with their flags and types.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/report/MgErr.h"

struct Path_t;

struct ListedEntry {
    unsigned char name[256];  // Pascal string
    uint32_t flags;           // kFIsFile, kFHasType ...
    uint32_t type;
};

// The entries of the folder; 0 or the listing's error.
MgErr ListFolderEntries(Path_t** folder, std::vector<ListedEntry>* out);
// True when the Pascal strings are equal ignoring case.
bool SameNameNoCase(unsigned char const* a, unsigned char const* b);
