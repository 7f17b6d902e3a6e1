// The execution states of VIs as they become good or bad, run, are reserved
// by running callers, paused, suspended, retried or resumed, and the
// blocking of the callers of a busy VI. Each change tells the host and the
// remote panels (VIStateNotices). The four-bit code is written only through
// SetVINeedsState; the execution system reaches these operations through
// the hooks InstallVIExecStateServices fills.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/memory/MemoryManager.h"

class VirtualInstrument;

// Bits of the VI's instrument-state word changed here (the Go visit mark is
// the execution system's kInstrGoMark).
inline constexpr uint32_t kInstrPauseApplied = 0x80;
inline constexpr uint32_t kInstrChangePending = 0x40000;
inline constexpr uint32_t kInstrEditMode = 0x80000;
inline constexpr uint32_t kInstrModeBeforeSwitch = 0x800000;
// Bits of the VI's first flag word.
inline constexpr uint32_t kVIBlockedByCallee = 0x10;
inline constexpr uint32_t kVIRecomputeRequested = 0x10000;
inline constexpr uint32_t kVIEndOfHoldTest = 0x20000;

// The shell's own operations; the lower layers reach those they call
// through the hooks of the same names.
namespace vistate {

// The four-bit code.
uint32_t VINeedsState(VirtualInstrument const* vi);
// Clears the any-VI-running flag when no VI of any context runs (code 2).
void UpdateAnyVIRunningFlag();

void ChgVIState(VirtualInstrument* vi, int32_t force);
void ChgVIStateIfNeeded(VirtualInstrument* vi);
void RecomputeVIState(VirtualInstrument* vi);
void VISetIdle(VirtualInstrument* vi);
void VISetBad(VirtualInstrument* vi);

void VIStartRunningTopLevel(VirtualInstrument* vi);
void VISendSuspended(VirtualInstrument* vi);
// Marks the VI and, unless it is reserved, its callees; 0.
int32_t VIMarkForGo(VirtualInstrument* vi, int32_t mode);
// endOfHold 0 reserves; otherwise ends a hold. The chain's hold count when
// the hold goes on, else 0.
int32_t VIReserveForCall(VirtualInstrument* vi, int32_t endOfHold);
void VIUnreserve(VirtualInstrument* vi);
// The first nonzero hold count of the data space and its callers; 0.
int32_t DSChainHoldCount(DSHeader* ds);
void VISetHeld(VirtualInstrument* vi);

void VISetSuspended(VirtualInstrument* vi);
void VISuspendAtCall(VirtualInstrument* vi);
void VISetRetrying(VirtualInstrument* vi);
void VISetResuming(VirtualInstrument* vi);

void VIPause(VirtualInstrument* vi);
void VISetPauseApplied(VirtualInstrument* vi, int32_t on);
// The pause lifted after a reset or a second pause command: the elements the
// paused nodes hold go back to work.
void VIUpdatePanelAfterReset(VirtualInstrument* vi);
void VISendFlags(VirtualInstrument* vi);
void SwitchModes(VirtualInstrument* vi);

// A VI document is never marked modified here: only reported.
void SetDocMod(VirtualInstrument* vi, void const* h, uint32_t modMask);

}  // namespace vistate

// An object of a VI's front-panel heap as a suspend sees it: its flag word
// and the offset of its datum in the data space.
struct PanelHeapObject {
    uint32_t flags;
    int32_t dataOffset;
};
using PanelHeapVisit = void (*)(PanelHeapObject const& object, void* arg);
// Walks the objects of a heap; installed by the front-panel heaps. Until
// then no heap has objects.
using PanelHeapWalker = void (*)(UHandle heap, PanelHeapVisit visit, void* arg);
void SetPanelHeapWalker(PanelHeapWalker walker);

// Whether the host's debugging connection for the VI is active; installed
// by the remote-debugging server. Until then it is not.
using DebugConnectionActive = bool (*)(VirtualInstrument* vi);
void SetDebugConnectionActive(DebugConnectionActive active);

// Installs the operations the execution system, the linker and the VI link
// objects call.
void InstallVIExecStateServices();
