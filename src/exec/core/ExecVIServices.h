// What the execution system reads of a VI. VI objects belong to the layer
// above, which installs these at start-up; until then each gives the answer
// stated with it.
#pragma once

#include <cstdint>

#include "manager/report/HookCensus.h"
#include "manager/text/ZbString.h"

class DSTM;
class VirtualInstrument;
class ZBContext;

struct ExecVIServices {
    // The VI type (viType). Without it: 0, no runnable kind.
    int16_t (*viType)(VirtualInstrument const* vi) = nullptr;
    // Flag word 1 (viFlags). Without it: 0.
    uint32_t (*viFlags)(VirtualInstrument const* vi) = nullptr;
    // Replaces flag word 1 (SetVIFlags). Without it: nothing changes.
    void (*setVIFlags)(VirtualInstrument* vi, uint32_t flags) = nullptr;
    // The priority, 0 to 4, or 5 for a subroutine. Without it: 1, normal.
    int16_t (*viPriority)(VirtualInstrument const* vi) = nullptr;
    // The preferred execution class, 0 to 5; -1 for none (as the caller).
    // Without it: -1.
    int32_t (*viPrefExecSystem)(VirtualInstrument const* vi) = nullptr;
    // The VI's own data-space type map. Without it: none.
    DSTM* (*viTypeMap)(VirtualInstrument const* vi) = nullptr;
    // Its link identity's context. Without it: none.
    ZBContext* (*viContext)(VirtualInstrument const* vi) = nullptr;
    // Its name, a Pascal string. Without it: the empty name.
    ConstPStr (*viName)(VirtualInstrument const* vi) = nullptr;
};

ExecVIServices& GetExecVIServices();
// The entries no layer has filled, as "ExecVIServices.entry".
HookNames EmptyExecVIServices();

// Bits of flag word 1.
inline constexpr uint32_t kVIFlagCodeUnusable = 0x10000;
inline constexpr uint32_t kVIFlagSubroutine = 0x20000;
// Set with kVIFlagCodeUnusable when the code block could not be relocated.
inline constexpr uint32_t kVIFlagBadRelocation = 0x80000;
// The VI type of proxy callers.
inline constexpr int16_t kPxCallerVIType = 8;

// The services for a VI, each with its answer without one (and for a null VI).
int16_t ExecVIType(VirtualInstrument const* vi);
uint32_t ExecVIFlags(VirtualInstrument const* vi);
void ExecSetVIFlags(VirtualInstrument* vi, uint32_t flags);
int16_t ExecVIPriority(VirtualInstrument const* vi);
int32_t ExecVIPrefExecSystem(VirtualInstrument const* vi);
DSTM* ExecVITypeMap(VirtualInstrument const* vi);
ZBContext* ExecVIContext(VirtualInstrument const* vi);
ConstPStr ExecVIName(VirtualInstrument const* vi);
