// Profiling of VIs: a profile record per data space with a fixed clock slot
// per queue element and a statistics block per profiling node, all made
// when profiling starts, so that a switch between elements and the end of a
// run allocate nothing (only a call by reference of a key not seen before
// grows its table once).
#pragma once

#include <cstdint>

#include "exec/diag/ProfileStats.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

class VirtualInstrument;
class ZBContext;

// The clocks of one queue element.
struct ProfClock {
    _HRTime runStart;
    _HRTime runTime;
    _HRTime transferStart;
    _HRTime transferTime;
};

// One callee VI, or one call key of calls by reference, with its block.
struct ProfEntry {
    void* key;
    ProfStats stats;
};

// A profiling node of the data space's list (the parameter table first):
// its block, the callee VI (null for a dynamic call), the next node, the
// call key and, for dynamic calls, whether it was called.
struct ProfNode {
    ProfStats* statistics;
    VirtualInstrument* vi;
    ProfNode* next;
    uint32_t reserved3;
    uint32_t key;
    uint32_t reserved5;
    uint32_t called;
};

// The profile record of a data space (header word profileRecord).
struct ProfileRecord {
    _HRTime further[3];  // added into each run, then cleared
    ProfStats accumulated;
    int32_t subVICount;
    ProfEntry* subVIs;
    int32_t callByRefCount;
    ProfEntry* callByRefs;
    uint8_t* clocks;  // element slots, then one block per node
    int32_t clockSlots;
    int32_t baselineCount;
    int32_t baselineBytes;
};

// Per-data-space transfer statistics handed by the front-panel transfers.
struct ProfTransferRecord {
    _HRTime start;
    _HRTime accumulated;
    _HRTime further;
    int32_t samples;
    int32_t bytes[3];
    int32_t counts[3];
};

// The VI types that are profiled.
bool ProfilableVIType(int16_t type);

MgErr AllocProfStats(DSHeader* ds);
// As AllocProfStats when the VI's context profiles.
MgErr InitAllocProfStats(DSHeader* ds);
void FreeProfStats(DSHeader* ds);
void FreeContextProfStats(ZBContext* context);
void FreeAllProfStats();

// Switches profiling of the context's VIs on (1) or off (0).
MgErr ProfileStartStop(int32_t on, ZBContext* context);
bool ContextProfiles(ZBContext const* context);

// The clock the profiler reads; null returns to the high-resolution clock.
using ProfClockFn = int32_t (*)(_HRTime* now);
void SetProfileClock(ProfClockFn clock);

void ProfileSwitchVI(QElement* from, QElement* to);
void ProfileTransferStart(QElement* element, ProfTransferRecord* record);
void ProfileTransferEnd(QElement* element, ProfTransferRecord* record);
void ProfileVIExit(DSHeader* ds);

// The data space's record, or null.
inline ProfileRecord* ProfRecordOf(DSHeader const* ds) {
    return ds ? static_cast<ProfileRecord*>(ds->profileRecord) : nullptr;
}

// Installs the switch and the exit into the hooks of the kernel.
void InstallProfilerHooks();
