// The run time of event structures: the structure's own queue, the choice
// between it and the queues of the registrations wired to it, the case
// for the front event, and the end of its handling. Every routine runs on
// the execution thread of the structure's VI.
//
// The case selection never writes the event it hands out: several queues
// share one event, so the reference a structure sees is its own queue
// entry's, given by GetPendingEventRTInfo (refOut) and PeekFrontEvent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "manager/threads/OccurrenceManager.h"

struct QElement;
struct EventD;

// Results of GetEventRTData.
inline constexpr int32_t kEventRTBadArgs = -1;
inline constexpr int32_t kEventRTNoPanelHeap = -26;
inline constexpr int32_t kEventRTNothing = -43;

// What the structure passes: the occurrence it waits on and its case table.
struct EventNodeInfo {
    Occurrence occurrence;
    UHandle caseTable;  // an int32 count, then EventCaseRecords
};

// One case of the table: nine 32-bit words.
struct EventCaseRecord {
    int32_t result;  // returned when the case is selected
    uint32_t unused1, unused2;
    uint32_t source, type, flags;
    uint32_t uid;  // compared with the event's m_uid
    uint32_t unused7;
    uint32_t dynamic;  // non-zero for the cases of dynamic registrations
};
static_assert(sizeof(EventCaseRecord) == 36);

// The structure's run-time record: its panel's heap after three words.
struct EventNodeRTRecord {
    uint32_t words[3];
    UHandle panelHeap;
};

// The node context of the completion hook: the hook and its argument after
// five words (bytes 20 and 24 on the target).
using EventNodeDoneHook = void (*)(void* arg, void* nodeContext, uintptr_t a, uintptr_t b, uintptr_t c,
                                   QElement** waiting);
struct EventNodeContext {
    uint32_t words[5];
    EventNodeDoneHook hook;
    void* hookArg;
};
static_assert(sizeof(void*) != 4 || (offsetof(EventNodeContext, hook) == 20 && offsetof(EventNodeContext, hookArg) == 24));

extern "C" {

// Callback slot 719: 1 for a missing case table or occurrence; with init
// the result of creating the queue, else 0 after ending any handling and
// destroying the queue.
MgErr EventNodeRTInit(void* ignored, EventNodeInfo const* nodeInfo, int32_t* queueSlot, int32_t* busySlot,
                      int32_t init);
// Callback slot 720: the selected case's result, or -1, -26 or -43.
int32_t GetEventRTData(EventNodeRTRecord const* record, EventNodeInfo const* nodeInfo, int32_t queue,
                       EventD** dataOut, int32_t dynamic, OccHandler timeoutHandler);
// Callback slot 721: the completion hook unless skipped, then the end of
// the front event's handling; 0.
MgErr EventNodeDoneProcessing(int32_t queue, EventNodeContext* nodeContext, uintptr_t a, uintptr_t b, uintptr_t c,
                              QElement** waiting, int32_t skipHook);
// Callback slot 757: 0 when the oldest pending event is in the structure's
// own queue (or there is none), else the 1-based position of the
// registration whose queue holds it; *queue becomes that queue.
int32_t GetPendingEventRTInfo(int32_t* queue, int32_t count, uint32_t const* registrations,
                              uint32_t* registrationOut, uint32_t* typeOut, uint32_t* sourceOut, uint32_t* flagsOut,
                              uint32_t* refOut);
// Callback slot 759: the occurrence observes the queues of the wired
// registrations; currentRefs follows newRefs (0 for a dead one).
void DynEventCheckRegInfo(int32_t count, uint32_t const* newRefs, uint32_t* currentRefs, Occurrence occurrence);

}  // extern "C"
