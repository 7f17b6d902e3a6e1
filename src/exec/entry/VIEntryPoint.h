// VI entry points for callers outside the execution threads: a cache of
// ready-to-run clones of a VI, each behind its own VI reference with its
// own proxy-caller data space. A caller reserves a free clone, runs it to
// completion on its own thread and releases it. The cache starts with two
// clones and grows on the user-interface thread, up to 40.
#pragma once

#include <atomic>
#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"
#include "manager/threads/ThEvent.h"

class VirtualInstrument;

inline constexpr int32_t kVIEPCacheSize = 40;
// Open options of clone references, and the VI attribute SetEntryPointAttr sets.
inline constexpr uint32_t kEntryPointOpenOptions = 0xA00;
inline constexpr int32_t kEntryPointAttribute = 547;

struct VIEPCacheEntry {
    DSHeader* header;
    uint32_t ref;
    int32_t free;  // 1 free, 0 reserved; exchanged under the record's mutex
};

struct VIENTRYPOINT {
    uint32_t mainRef;
    DSHeader* mainHeader;
    std::atomic<MgErr> sticky;  // the first error met while growing
    ThEvent event;              // waiting callers sleep here
    std::atomic<int32_t> waiters;
    ThMutex mutex;               // over the free flags
    std::atomic<int32_t> inUse;  // entries filled; grows only
    VIEPCacheEntry* cache;       // kVIEPCacheSize entries
    std::atomic<int32_t> reserved;
    std::atomic<int32_t> closing;
    // The owner's hold, one per reservation and per reservation in
    // progress: whoever drops the last frees the record.
    std::atomic<int32_t> holds;
};

extern "C" {

MgErr NewVIEntryPoint(VIENTRYPOINT** out, uint32_t ref);
// Disposes now, or, while clones are reserved, resets them and leaves the
// disposal to the last release.
void DisposeEntryPointDS(VIENTRYPOINT** record);
MgErr ReserveEntryPointDS(VIENTRYPOINT* record, DSHeader** header, int32_t* index);
// 1122 when this release disposed of a closing record; 1018 for a slot
// that is free (never reserved or released already).
MgErr ReleaseEntryPointDS(VIENTRYPOINT* record, DSHeader* header, int32_t index);
MgErr ExecEntryPointCall(DSHeader* header, ExecContext* context, int32_t keep);
// Grows the cache by (waiters + 2) rounded down to even, at most to 40 entries.
void IncreaseVIEPCache(VIENTRYPOINT* record);
MgErr OpenEntryPointRef(VirtualInstrument* vi, uint32_t* ref);
int32_t EntryPointIsClosing(VIENTRYPOINT const* record);
// One more hold on a record that its owner still holds, so that a disposal
// meanwhile leaves it in place; the drop that gives back the last hold
// frees it.
void HoldEntryPoint(VIENTRYPOINT* record);
void DropEntryPointHold(VIENTRYPOINT* record);
MgErr SetEntryPointAttr(VIENTRYPOINT* record, void const* value);

}  // extern "C"

// How long a reservation on the user-interface thread pumps events while
// every clone is busy and the cache cannot grow, before it gives up with
// 1018; in milliseconds.
void SetEntryPointUIWaitBound(int32_t ms);
