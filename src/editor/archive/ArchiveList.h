// Listing the members of an archive in one of its orders.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

struct RsrcFile_t;

// One listed entry; the name lies nameOffset bytes into the directory data.
struct ITblRec {
    int32_t nameOffset;
    uint32_t flags;
    uint32_t type;
    int32_t id;
    uint32_t spare;
};
static_assert(sizeof(ITblRec) == 20);

// Listing orders.
enum : int32_t {
    kArchiveListDirOrder = 0,
    kArchiveListTopLevelFirst = 2,
    kArchiveListTopLevelLast = 3,
    kArchiveListByName = 5,  // as every other non-zero order
};
// Option bit 0: members whose name bears the extension of a 'sVIN' or
// 'sVCC' file are listed with that type.
inline constexpr int32_t kArchiveListRezExtTypes = 0x1;

// The three name orders over two records, the directory data as user value.
int32_t ANameCmp(void const* a, void const* b, void* directory);
int32_t ANameTopLvlFirstCmp(void const* a, void const* b, void* directory);
int32_t ANameTopLvlLastCmp(void const* a, void const* b, void* directory);

// names (required): int32 count, then the listed names as Pascal strings.
// records12: (flags, type, id) per listed entry; records8: (flags, type);
// both native words, sized for every entry of the directory.
MgErr ArchiveListDir(RsrcFile_t* ref, UHandle names, UHandle records12, UHandle records8, int32_t order,
                     int32_t options, ConstPStr pattern);
MgErr ArchiveListDirByPath(Path_t** archivePath, UHandle names, UHandle records8, int32_t order, int32_t options,
                           ConstPStr pattern);
