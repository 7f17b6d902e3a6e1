// The record behind an event registration refnum, as compiled code fills
// and reads it: a header and one entry per registered event, in a
// relocatable handle named by a cookie of gDynamicEventRegJar. On the
// target every field is 4 bytes (a 12-byte header, 64-byte entries); where
// pointers are wider the pointer fields and the types are pointer-sized
// and the layout comes from sizeof and offsetof.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "typedesc/core/descriptor/TDHandles.h"

class DSTM;

// Options of an entry.
inline constexpr uint32_t kDynRegOptionStored = 1u;         // stored with every queued event
inline constexpr uint32_t kDynRegOptionNeedsCallback = 2u;  // a callback VI is required
// Classes of source-0 entries.
inline constexpr uint32_t kDynRegClassApp = 1, kDynRegClassVI = 2, kDynRegClassPanelObject = 4;

struct DynEventRegEntry {
    uint32_t type = 0;
    uint32_t source = 0;  // low 16 bits: an identity kind for object-manager events
    uint32_t cls = 0;     // the class for source 0, else the flags to match
    uint32_t options = 0;
    DSTM const* typeMap = nullptr;
    int32_t valueTypeIndex = 0;  // used when above 0
    TDR valueType;               // the stored type of the value
    void* value = nullptr;       // a refnum, or an array or cluster of them
    void* previous = nullptr;    // the value of the previous registration
    uint32_t callbackVI = 0;
    int32_t paramTypeIndex = 0;  // used when 0 or more
    TDR paramType;
    void* paramData = nullptr;
    int32_t paramCopied = 0;  // the parameter data is the entry's own
    void* extra = nullptr;    // a pointer block owned by the entry
    char* name = nullptr;     // a C string, the entry's own once registered
};
static_assert(sizeof(TDR) == sizeof(void*), "a stored type is one pointer");
static_assert(sizeof(void*) != 4 || sizeof(DynEventRegEntry) == 64, "the target's entry is 64 bytes");
static_assert(offsetof(DynEventRegEntry, typeMap) == 16);
static_assert(sizeof(void*) != 4 ||
              (offsetof(DynEventRegEntry, value) == 28 && offsetof(DynEventRegEntry, previous) == 32 &&
               offsetof(DynEventRegEntry, paramData) == 48 && offsetof(DynEventRegEntry, extra) == 56 &&
               offsetof(DynEventRegEntry, name) == 60),
              "the target's pointer fields");

struct DynEventRegHeader {
    int32_t queue;
    int32_t owner;
    int32_t count;
};

// The entries start at the first offset after the header that suits them:
// 12 on the target.
inline constexpr std::size_t kDynEventRegEntriesOffset =
    (sizeof(DynEventRegHeader) + alignof(DynEventRegEntry) - 1) / alignof(DynEventRegEntry) *
    alignof(DynEventRegEntry);
static_assert(sizeof(void*) != 4 || kDynEventRegEntriesOffset == 12);

inline DynEventRegHeader* DynRegHeader(UHandle info) {
    return reinterpret_cast<DynEventRegHeader*>(*info);
}
inline DynEventRegEntry* DynRegEntries(UHandle info) {
    return reinterpret_cast<DynEventRegEntry*>(*info + kDynEventRegEntriesOffset);
}
// In 64 bits, so that no count wraps it on the target.
inline uint64_t DynRegInfoSize(int32_t count) {
    return kDynEventRegEntriesOffset + static_cast<uint64_t>(count) * sizeof(DynEventRegEntry);
}
