// The execution state of a VI as the execution interface changes it: a
// four-bit value in the low bits of the VI's execution-state word, whose
// higher bits carry the run-continuously and pause marks.
#pragma once

#include <atomic>
#include <cstdint>

class VirtualInstrument;
class ZBContext;

// States the execution interface acts on.
inline constexpr uint32_t kExecStateBad = 0;     // not executable
inline constexpr uint32_t kExecStatePaused = 7;  // paused with a retry pending
inline constexpr uint32_t kExecStateRetry = 9;
inline constexpr uint32_t kExecStateResume = 12;
inline constexpr uint32_t kExecStateMask = 0xF;
// Bits of the execution-state word.
inline constexpr uint32_t kExecStatePauseBit = 0x40;
inline constexpr uint32_t kExecStateFreeRunBit = 0x400;
// Bits of the instrument-state word that refuse a run.
inline constexpr uint32_t kInstrStateNoRun = 0x400800;

// A state and the same state running, or idle again.
constexpr uint32_t RunningState(uint32_t s) {
    return (s & 0xE) | 2;
}
constexpr uint32_t IdleState(uint32_t s) {
    return (s & 0xD) | 1;
}
// 1, 5 and 13; 2, 6 and 14.
constexpr bool IsIdleState(uint32_t s) {
    return s == 1 || s == 5 || s == 13;
}
constexpr bool IsRunningState(uint32_t s) {
    return s == 2 || s == 6 || s == 14;
}
// The states in which a run is refused.
constexpr bool RefusesRun(uint32_t s) {
    return IsRunningState(s) || s == 4 || s == 8 || s == 9;
}
// VI types that run on their own: 2, 10, 11, 12 and 13.
constexpr bool IsRunnableVIType(int32_t type) {
    return type == 2 || (type >= 10 && type <= 13);
}
// Types whose code is checked with the tree flag and needs a parameter
// table: 2, 10, 12 and 13.
constexpr bool IsTopLevelVIType(int32_t type) {
    return type == 2 || type == 10 || type == 12 || type == 13;
}

// The VI's four-bit state.
uint32_t VIExecStateOf(VirtualInstrument const* vi);
// Bits of the instrument-state word a VI reserved for running carries.
inline constexpr uint32_t kInstrStateReservedForRun = 0x13000;

// Set whenever a VI enters a running state; cleared by the shell's
// UpdateAnyVIRunningFlag once none runs.
extern std::atomic<int32_t> gAnyVIRunning;

// SetVINeedsState: the four-bit state replaced, the other bits kept; a
// running state (the value 2) sets gAnyVIRunning. A VI reserved for running
// given the value 2, 4 or 8 is reported.
void SetVINeedsState(VirtualInstrument* vi, uint32_t state);
// The visit mark of the Go preparation walk in the instrument-state word.
inline constexpr uint32_t kInstrGoMark = 0x2;
// The VI's visit mark cleared; its four-bit state is left alone.
void ClearVIStateBit2(VirtualInstrument* vi);
// ClearVIStateBit2InContext: ClearVIStateBit2 for every VI of the context.
void ClearVIStateBit2InContext(ZBContext* context);
// PrepareVIForRun, PrepareVIForRetry and PrepareVIForResume: the state
// running, 9 and 12.
void PrepareVIForRun(VirtualInstrument* vi);
void PrepareVIForRetry(VirtualInstrument* vi);
void PrepareVIForResume(VirtualInstrument* vi);
// The run-continuously mark.
bool VIRunsContinuously(VirtualInstrument const* vi);
void VISetFreeRun(VirtualInstrument* vi);
void VIClearFreeRun(VirtualInstrument* vi);
