// What the execution system reads of a VI. VI objects belong to the layer
// above, which installs these at start-up; until then each gives the answer
// stated with it.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/report/HookCensus.h"
#include "manager/text/ZbString.h"

class DSTM;
class VirtualInstrument;
class ZBContext;
struct Path_t;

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
    // The execution-state word (the state in its low four bits) and its
    // replacement. Without them: 0, nothing changes.
    uint32_t (*viExecState)(VirtualInstrument const* vi) = nullptr;
    void (*setVIExecState)(VirtualInstrument* vi, uint32_t state) = nullptr;
    // The instrument-state word. Without it: 0.
    uint32_t (*viInstrState)(VirtualInstrument const* vi) = nullptr;
    // Flag word 3 (kVIFlag3Clone). Without it: 0.
    uint32_t (*viFlags3)(VirtualInstrument const* vi) = nullptr;
    // The VI a clone was cloned from. Without it: none.
    VirtualInstrument* (*viCloneSource)(VirtualInstrument const* vi) = nullptr;
    // Its link identity's file path. Without it: none.
    Path_t** (*viPath)(VirtualInstrument const* vi) = nullptr;
    // Flag words 2 and 4 (kVIFlag4Busy), word 4 replaced, the instrument
    // state replaced. Without them: 0, nothing changes.
    uint32_t (*viFlags2)(VirtualInstrument const* vi) = nullptr;
    uint32_t (*viFlags4)(VirtualInstrument const* vi) = nullptr;
    void (*setVIFlags4)(VirtualInstrument* vi, uint32_t flags) = nullptr;
    void (*setVIInstrState)(VirtualInstrument* vi, uint32_t state) = nullptr;
    // The VIs that call it and that it calls: up to n into out, the number
    // there are. Without them: none.
    int32_t (*viCallers)(VirtualInstrument const* vi, VirtualInstrument** out, int32_t n) = nullptr;
    int32_t (*viCallees)(VirtualInstrument const* vi, VirtualInstrument** out, int32_t n) = nullptr;
    // The handle of its compiled-code block. Without it: none.
    void* (*viCodeHandle)(VirtualInstrument const* vi) = nullptr;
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
// Bit of flag word 3: the VI is a clone.
inline constexpr uint32_t kVIFlag3Clone = 0x40000;
// Bit of flag word 4: the VI is busy finishing a run.
inline constexpr uint32_t kVIFlag4Busy = 0x200000;

// The services for a VI, each with its answer without one (and for a null VI).
int16_t ExecVIType(VirtualInstrument const* vi);
uint32_t ExecVIFlags(VirtualInstrument const* vi);
void ExecSetVIFlags(VirtualInstrument* vi, uint32_t flags);
int16_t ExecVIPriority(VirtualInstrument const* vi);
int32_t ExecVIPrefExecSystem(VirtualInstrument const* vi);
DSTM* ExecVITypeMap(VirtualInstrument const* vi);
ZBContext* ExecVIContext(VirtualInstrument const* vi);
ConstPStr ExecVIName(VirtualInstrument const* vi);
uint32_t ExecVIExecState(VirtualInstrument const* vi);
void ExecSetVIExecState(VirtualInstrument* vi, uint32_t state);
uint32_t ExecVIInstrState(VirtualInstrument const* vi);
uint32_t ExecVIFlags3(VirtualInstrument const* vi);
VirtualInstrument* ExecVICloneSource(VirtualInstrument const* vi);
Path_t** ExecVIPath(VirtualInstrument const* vi);
uint32_t ExecVIFlags2(VirtualInstrument const* vi);
uint32_t ExecVIFlags4(VirtualInstrument const* vi);
void ExecSetVIFlags4(VirtualInstrument* vi, uint32_t flags);
void ExecSetVIInstrState(VirtualInstrument* vi, uint32_t state);
std::vector<VirtualInstrument*> ExecVICallers(VirtualInstrument const* vi);
std::vector<VirtualInstrument*> ExecVICallees(VirtualInstrument const* vi);
void* ExecVICodeHandle(VirtualInstrument const* vi);
