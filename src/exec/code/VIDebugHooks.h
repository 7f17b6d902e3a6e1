// The debugger's part of a run: the panel tests at the start and at the end
// of a run, the stop at a node, the parked elements of a data space and its
// list of highlighted elements. Parked elements wait in the data space's
// wait queue until the debugger, a reset or the end of debugging releases
// them. Flags change under the data space's "dsRights".
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/HookCensus.h"

class DataSpace;
class VirtualInstrument;

// What the breakpoint layer, the remote debugger and the panels do for the
// kernel; they sit above it and install these at start-up. Without them
// nobody is told and there is nothing to end.
struct ExecDebugHooks {
    // A breakpoint or step at a node: the mask that stopped it, the node word
    // and whether the entry's node word (1) or the node (0) is handed over.
    HookSlot<void (*)(VirtualInstrument* vi, int32_t mask, uint32_t nodeWord, int32_t fromEntry)> breakpointAt{
        "ExecDebugServices.breakpointAt"};
    HookSlot<void (*)(VirtualInstrument* vi)> viPaused{"ExecDebugServices.viPaused"};
    // The end of a data space's pending waits (a reset).
    HookSlot<void (*)(DSHeader* ds)> endPendingWaits{"ExecDebugServices.endPendingWaits"};
    // The debugging of a VI whose panel was open for running ended: its
    // remote panels are told.
    HookSlot<void (*)(VirtualInstrument* vi)> endPanelDebugging{"ExecDebugServices.endPanelDebugging"};
    // The remote debugger and remote panels: an element stopped at a node,
    // was released, left the highlight list; the debugging of a VI ended.
    HookSlot<void (*)(DSHeader* ds, QElement* element)> remoteElementStopped{
        "ExecDebugServices.remoteElementStopped"};
    HookSlot<void (*)(DSHeader* ds, QElement* element)> remoteElementReleased{
        "ExecDebugServices.remoteElementReleased"};
    HookSlot<void (*)(DSHeader* ds, QElement* element)> remoteHighlightRemoved{
        "ExecDebugServices.remoteHighlightRemoved"};
    HookSlot<void (*)(VirtualInstrument* vi)> remoteDebuggingEnded{"ExecDebugServices.remoteDebuggingEnded"};
};

extern ExecDebugHooks gExecDebugHooks;

// Bits of the instrument-state word the debugger uses.
inline constexpr uint32_t kVIStateQueuedToRun = 0x80;
inline constexpr uint32_t kVIStatePanelOpenToRun = 0x100;

// Internal messages of the debugger's tests.
inline constexpr int32_t kExecMsgCallSiteNotify = 10;  // (VI, header, caller's header, node)
inline constexpr int32_t kExecMsgAnxiousDealloc = 11;  // (header, VI element)

// 0. Sets the panel bytes of a run from the call-site flags of the VI
// element's owner and, when the remote debugger watches, marks table A and
// posts internal message 10.
int32_t RunStartPanelTest(DSHeader* ds);
// 1 when nothing is to be done, 0 when the panel must be serviced first
// (internal message 11 posted, which requeues the VI element).
int32_t RunEndPanelTest(DSHeader* ds);

// Nonzero when the element must stop at the node: when 0 before the node,
// 1 before it in a loop, 2 after it; any other value is reported and gives
// 0. A stopping element is parked in the data space's wait queue.
int32_t SingleNodeExec(QElement* element, int32_t when, int32_t a, int32_t b, int32_t node, int32_t next);

// Every element parked in the data space's wait queue back to work; the
// caller holds "dsRights" (the locked form takes it).
void ReleaseParkedElements(DSHeader* ds);
void ReleaseParkedElementsLocked(DSHeader* ds);
// The end of the debugging of a VI whose panel is open for running: its
// parked elements released and its highlight list freed, unless it is
// queued to run.
void EndVIDebugging(VirtualInstrument* vi);
// Frees the highlight table and the wait queue (the data space goes).
void DisposeDebugState(DSHeader* ds);

// The highlight table: three words per element index (index 0 heads the
// list): the next highlighted index (0 ends the list), the debugger's node
// and tag words. The caller holds "dsRights".
// The table, allocated cleared on first use; null without memory.
uint32_t* HiliteTable(DSHeader* ds);
// The element's entry; null without a table or for an index past the clone
// elements.
uint32_t* HiliteEntry(QElement* element);
// The end of the stepped nodes first .. first + count - 1 whose probes send
// their values ahead of a step: first without a probe list, and no node past
// the node table.
intptr_t SteppedProbesEnd(DSHeader const* ds, intptr_t first, intptr_t count);
// Links the element's entry at the head: its entry. One already on the list
// is reported "already on hilitelist?" and its entry returned.
uint32_t* HiliteAdd(DSHeader* ds, QElement* element);
// Unlinks it: true when it was on the list.
bool HiliteRemove(DSHeader* ds, QElement* element);
// Unlinks the first: its index, 0 when the list is empty.
int32_t HilitePop(DSHeader* ds);
bool HiliteOnList(DSHeader* ds, QElement const* element);
void HiliteFree(DSHeader* ds);
