// A whole resource file read into a list of resources in memory, and such a list written back
// as a new resource file.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

// One resource of a list. name: null when the resource has no name. data: an int32 byte count
// followed by the bytes; a null handle stands for no data.
struct REdEntry {
    uint32_t type;
    int32_t id;
    LStrHandle name;
    UHandle data;
};

// A list handle: the count, then the entries.
struct REdList {
    int32_t count;
    REdEntry entries[1];
};
typedef REdList** REdListHandle;

extern "C" {

// Appends every resource of the file, type by type in index order, to *list (a new list when
// it holds null); *fileType receives the file's type when given. On failure the list is
// disposed and *list set to null.
MgErr REdLoadResFile(Path_t** path, REdListHandle* list, uint32_t* fileType);
// Writes the list into a new resource file of the given type (creator "ZQRT"), replacing what
// is at the path; on failure the file at the path is removed.
MgErr REdSaveResFile(Path_t** path, REdListHandle list, uint32_t fileType);
// Disposes every entry's handles and the list, and sets *list to null.
void REdDisposeList(REdListHandle* list);

}  // extern "C"
