// The VI access list: entries that admit or refuse a VI by its name or path
// (an optional time limit in seconds, "+" or "-", then a pattern), compiled
// from text entries and queried from the last entry to the first.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "manager/text/StringCPStr.h"
#include "server/base/TcpAccessList.h"

struct Path_t;

inline constexpr uint32_t kVIAccessName = 3;
inline constexpr uint32_t kVIAccessPath = 4;
inline constexpr uint32_t kVIAccessNameWild = 5;
inline constexpr uint32_t kVIAccessPathWild = 6;
// Configuration token of the front-panel protocol's control time limit and
// the limit without a setting.
inline constexpr int32_t kControlTimeLimitToken = 278;
inline constexpr uint32_t kDefaultControlTimeLimit = 300;

struct VIAccessEntry {
    uint32_t flags;
    unsigned char pattern[256];
    uint32_t timeLimit;
};

struct VIAccessListData {
    int32_t count;
    VIAccessEntry entries[1];
};
typedef VIAccessListData** VIAccessList;

extern "C" {

// Classifies one entry; true when valid. Writes the flags (kind 1 when
// invalid) and the time limit (leading number, else the default) always.
bool ZBSValidateVIAccessEntry(unsigned char* entry, unsigned int* flags, unsigned int* timeLimit);
MgErr ZBSSpecifyVIAccess(VIAccessList* list, CPStr** entries);
// The matching entry admits the VI; no list or no match refuses.
bool ZBSVIAccessAllowed(VIAccessList list, unsigned char* viName, Path_t** viPath);
// The matching entry's time limit; 0 without a list or a match.
uint32_t ZBSVIAccessTimeLimit(VIAccessList list, unsigned char* viName, Path_t** viPath);

}  // extern "C"
