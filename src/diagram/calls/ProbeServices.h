// Probes: the probe VIs hooked to a data space's probe points, the values of
// those points, the after-probe copies of them, and the runs of custom
// probes that the probed VI waits for. Probe lists, after-probe fields and
// the waiting caller of a data space change under its "dsRights"; the
// pending count of a waiting caller changes atomically.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

class VirtualInstrument;
class ZBContext;

// Node flags in the third byte of a node's entry.
inline constexpr uint8_t kNodeProbeHooked = 0x01;
inline constexpr uint8_t kNodeAfterProbes = 0x02;
// The probed VI's instrState bits: no probe flags set (0x2000), after-probes
// on (0x01).
inline constexpr uint32_t kInstrNoProbeFlags = 0x2000;
inline constexpr uint32_t kInstrAfterProbes = 0x01;
// Probe VI flags: the value converted into the indicator's type of a custom
// probe (0x800), into the first panel object's type of a plain one
// (0x20000).
inline constexpr uint32_t kProbeConvertCustom = 0x800;
inline constexpr uint32_t kProbeConvertPlain = 0x20000;

// Hooks the probe VI to probe point index of the data space with the word:
// pushed on the probe list, flag 0x01 set at node index. An index the host
// sent outside 0 < index < node count, a bad header, or a VI hooked already
// answers 1 and changes nothing.
MgErr HookProbe(VirtualInstrument* probe, DSHeader* ds, int32_t index, int32_t word);
// UnhookProbe: unlinks the probe VI from its data space; the node keeps
// flag 0x01 while another probe of the list has the same index.
void UnhookProbeVI(VirtualInstrument* probe);
// Unhooks every probe VI of the data space.
void UnhookAllProbes(DSHeader* ds);
// A probe VI is hooked on the data space.
bool ProbeHookedOn(DSHeader const* ds);

// The value of probe point index and its type; null without one.
void* GetProbePointData(int32_t index, DSHeader* ds, TDR* type);
// The saved after-probe value of the point and its type (a substring's
// is its full string, a subarray's its full array); null until one was
// saved.
void* GetAfterProbeData(int32_t index, DSHeader* ds, TDR* type = nullptr);
// A substring or subarray type: a view into another value.
bool IsProbeViewType(TDR const& type);
// The full string type of a substring type, the full array type of a
// subarray type, when convert is set; else the type itself.
TDR GetProbeConvertTD(TDR const& type, bool convert);
// Copies a probe value of type into dst, a substring into a string and a
// subarray into an array when both flags are set (dst given default data
// first; 2 without a full type); *outType the copy's type.
MgErr CopyProbeData(TDR const& type, TDR* outType, void const* src, void* dst, bool full, bool convert);

// The after-probe copies of a data space: enabled for a VI
// (EnableAfterProbes: 1 for a bad table, 2 without memory, leaving none),
// disposed, disabled for a VI.
MgErr EnableVIAfterProbes(VirtualInstrument* vi);
void DisposeAfterProbeFields(DSHeader* ds);
MgErr DisableAfterProbes(VirtualInstrument* vi);
// Saves the current value of the point into its after-probe slot.
MgErr SaveAfterProbeValue(int32_t index, DSHeader* ds);

// Shows the value of the point (the saved one with useAfter) in the idle
// plain probe VI hooked on the data space through its first panel object;
// a failure is reported, the memory-full one with the alert.
void UpdateProbe(int32_t index, VirtualInstrument* probe, DSHeader* ds, int32_t useAfter);
// Points terminal 1 of the probe VI's parameter table at the value of the
// panel object on connector terminal 1 (the indicator) and terminal 0 at
// the one on terminal 0 (the control; the indicator without one), each
// value at word 24 + eltSize x word 16 of its record, flags cleared. The
// indicator's index, -1 without one (nothing changed then).
int32_t SetProbeVIParamTable(DSHeader* own, int32_t eltSize);
// Gives the probe VI the value of the point (the saved one with useAfter)
// and starts it; the caller (may be null) resumes when it finishes. 0
// started, 1 not.
int32_t RunCustomProbe(int32_t index, VirtualInstrument* probe, DSHeader* ds, QElement* caller, int32_t useAfter);
// After nodes first .. first + count - 1 ran: the after-probe values saved
// (option bit 2), the custom probes of the range started. 1 when the caller
// must wait for them, 0 to go on.
int32_t RunProbesForNodes(int32_t first, int32_t count, DSHeader* ds, QElement* caller, int32_t options);
// The caller waits for count probe runs.
void ProbeCallerWaitFor(QElement* caller, int32_t count);
// One probe run of the caller finished: the last one puts it back on its run
// queue. 1 when it did.
int32_t ProbeFinished(QElement* caller);
// The probe hooked at the point with its saved value: a custom probe run
// without a caller, unless the probed VI's host shows it and no
// remote-debug connection of the probe's context does; a plain one shown.
// 1 done, 0 nothing.
int32_t RefreshProbe(DSHeader* ds, int32_t index, VirtualInstrument* probe);
// Runs the custom probe hooked at point number of the data space with the
// point's saved value, for the host that asks.
void RunSmartProbe(DSHeader* ds, int32_t number);

// The reset of a data space resets the running custom probes hooked on it,
// whose ends release the caller waiting for them.
void ResetCustomProbes(DSHeader* ds);

// Sets *flag when a root of the VI's caller tree is a hooked custom probe.
void VIIsCalledFromProbe(bool* flag, VirtualInstrument* vi);

// What the protocols above tell the probes: the sender of the probe VI's
// instrState to the host (1217) and whether a context has a development
// host, both installed by the host-target protocol; whether a context has a
// remote-debug connection, installed by the remote-debugging server. Without
// them nothing is sent and no context has either.
struct ProbeHostHooks {
    HookSlot<void (*)(VirtualInstrument* vi, uint32_t instrState)> sendAfterProbesState{
        "ProbeHostHooks.sendAfterProbesState"};
    HookSlot<bool (*)(ZBContext* context)> contextHasHost{"ProbeHostHooks.contextHasHost"};
    HookSlot<bool (*)(ZBContext* context)> contextHasRDConnection{"ProbeHostHooks.contextHasRDConnection"};
};
extern ProbeHostHooks gProbeHostHooks;
void SendRunSmartProbeAck(VirtualInstrument* probe);

// Installs the execution system's probe hooks, the end of a reset's
// pending waits and the VI disposal's.
void InstallProbeServices();
