// What host requests on a VI need of the execution system, front-panel data
// and the target's application that the engine does not offer as calls.
// Without a hook the action is skipped and the request answers as if it
// succeeded (error 0), as the table of the dispatch says for each.
#pragma once

#include <cstdint>

#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

class DataSpace;
class VirtualInstrument;

// The single bytes of a data space that host requests set.
enum class RTDSByte : int32_t { windowOpen, logging, window, suspend };

struct RTCommandHooks {
    void (*setDataSpaceByte)(DataSpace* ds, RTDSByte which, uint8_t value) = nullptr;
    // Stores the host's front-panel heap number (0: the host shows no
    // panel) and attaches the panel to the data space (DSAttachFrontPanel).
    void (*attachFPHeap)(DataSpace* ds, uint32_t heap) = nullptr;
    // The execution system's go-rights check.
    MgErr (*canGo)(VirtualInstrument* vi, DataSpace* ds) = nullptr;
    // CallGoProcSelect of the execution behaviour of the VI's context.
    void (*callGoProc)(DataSpace* ds, int32_t priority) = nullptr;
    // Resumes the suspended element, retries the current one, empties the
    // single-stepping queue into the run queue.
    void (*resumeVI)(VirtualInstrument* vi, DataSpace* ds) = nullptr;
    void (*retryVI)(VirtualInstrument* vi, DataSpace* ds) = nullptr;
    void (*emptySSQ)(VirtualInstrument* vi) = nullptr;
    // The highlight list: one element out, or all of it freed.
    void (*removeFromHiliteList)(DataSpace* ds, int32_t qeIndex) = nullptr;
    void (*disposeHiliteList)(DataSpace* ds) = nullptr;
    MgErr (*disableAfterProbes)(VirtualInstrument* vi) = nullptr;
    // Adds call flags to the first probe-table entry of the number.
    void (*setPTabCallFlags)(DataSpace* ds, int32_t number, uint32_t flags) = nullptr;
    // Runs the smart probe of the number when it is one.
    void (*runSmartProbe)(DataSpace* ds, int32_t number) = nullptr;
    // The operation-flags byte of a front-panel object: clear, then set.
    void (*setDCOOpFlags)(DataSpace* ds, int32_t index, uint8_t set, uint8_t clear) = nullptr;
    // The front-panel object's value to the host (kOpScheduleUpdateDCODisplay
    // or a queued update of kind 2); its default set by the VI's code.
    void (*scheduleDCOUpdate)(VirtualInstrument* vi, int32_t index) = nullptr;
    void (*setDCODefault)(DataSpace* ds, int32_t index) = nullptr;
    void (*clearChartHistory)(VirtualInstrument* vi, int32_t object, int32_t chart) = nullptr;
    // FPPReleaseControl of the remote-panel operations.
    void (*releaseControl)(VirtualInstrument* vi, int32_t notView, int32_t flag) = nullptr;
    // FPPNotifyVIStateReset: the VI's remote panels told its state was reset.
    void (*panelsStateReset)(VirtualInstrument* vi) = nullptr;
    // Stops profiling the VI's context.
    void (*stopContextProfiling)() = nullptr;
    // Closes the application's resource file when it is open.
    MgErr (*releaseAppRes)() = nullptr;
    // 92: the remote tag record of the request's tail (size bytes) into the
    // six words of the record; without it the record stays zero.
    MgErr (*readRemoteTagRecord)(uint8_t const* tail, int32_t size, uintptr_t* record) = nullptr;
};

RTCommandHooks& GetRTCommandHooks();
// The entries still empty, as "RTCommandHooks.entry".
HookNames EmptyRTCommandHooks();
// Fills the dispatch's hooks on the host's view: the data-space bytes and
// the panel messages of a VI, with the display updates of the panels the
// host shows.
void InstallRTHostViewHooks();
// Fills the hooks the execution system answers: go rights, the go procedure
// of the VI's context, resume and retry of queue elements, and the end of
// profiling.
void InstallRTCommandExecHooks();
// Fills the hooks on front-panel objects: their operation flags, their
// defaults set by the VI's code, and the host's panel of a data space.
void InstallRTCommandDCOHooks();
