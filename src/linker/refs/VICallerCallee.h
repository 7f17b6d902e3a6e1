// The caller and callee lists of two VIs as VI-to-VI references bind and
// unbind them, and the checks of the VIs they ask on the way.
#pragma once

#include <cstdint>

class VirtualInstrument;

// Bits of a VI's flag word (viFlags).
inline constexpr uint32_t kVIScopeChanged = 0x4;
inline constexpr uint32_t kVIBadSubVI = 0x10;
inline constexpr uint32_t kVINoVIRefs = 0x200;
inline constexpr uint32_t kVIWantsSubsystemCallee = 0x20000;
// viFlags2: the connector pane was checked against the callers.
inline constexpr uint32_t kVIConPaneChecked = 0x100;
// viFlags3: the VI is about to be disposed.
inline constexpr uint32_t kVIDisposing = 0x80;

// Appends each to the other's list when absent (and the caller to the
// callee's program-return callers); asks for a new VI hierarchy when a list
// changed; keeps the test set in call order; a callee that cannot run
// marks the caller bad below.
void LinkCallerAndCallee(VirtualInstrument* caller, VirtualInstrument* callee, bool progRet);
// The reverse; a caller bad below is rechecked when the callee was the
// reason.
void UnlinkCallerAndCallee(VirtualInstrument* caller, VirtualInstrument* callee, bool progRet);
// A caller not yet bad below becomes so, and its state is changed, when the
// callee cannot run.
void MarkCallerOfUnrunnable(VirtualInstrument* caller, VirtualInstrument* callee);
// Whether the caller is bad below, its object is not going, it is not
// being disposed and the callee cannot run: then RecheckBadSubVIs.
void RecheckCallerOfUnrunnable(VirtualInstrument* caller, VirtualInstrument* callee);

// 1 when the name (a Pascal string) is, ignoring case, the qualified name of
// the caller or of a VI up its chain of callers; each VI is looked at once.
int32_t VIIsInCallerChain(VirtualInstrument* caller, unsigned char const* name);
// False for an active VI that is not reentrant or is a clone; else true.
int32_t VIIsRunnableCallee(VirtualInstrument* vi);
// Clears the bad-below bit and recomputes the state when every callee (a
// reentrant one through its clones) can run.
void RecheckBadSubVIs(VirtualInstrument* vi);
// The document of a VI is marked modified; this engine keeps no documents
// and only reports it, with the handle and the mask.
void SetDocMod(VirtualInstrument* vi, int32_t handle, uint32_t mask);
// Asks the main event procedure to rebuild the VI hierarchy.
void PostBuildVIHierEvt();
// Puts the caller on the callee's program-return callers when absent, and
// takes it off.
void AddProgRetCaller(VirtualInstrument* callee, VirtualInstrument* caller);
void RemoveProgRetCaller(VirtualInstrument* callee, VirtualInstrument* caller);
