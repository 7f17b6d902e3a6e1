// The window event queue: the one queue through which any thread hands work
// to the user-interface thread. Entries are taken in order of arrival, past
// those that the installed filter or their own test holds back.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

struct Wind_t;

// Window codes accepted wherever a window is expected.
inline constexpr intptr_t wCURWIND = -1;
inline constexpr intptr_t wAPPWIND = -2;

// Event codes the base layer gives a meaning to.
enum : intptr_t {
    kWEvTimer = 32,
    kWEvQuitNestedLoop = 52,
    kWEvDeferred = 55,
    kWEvManagersUp = -2,
    kWEvDestroyed = -4,
    kWEvOpenDocument = -18,
    kWEvQuitRequest = -19,
    kWEvDisposeInternals = -134,
    kWEvStart = -143,
    kWEvShutdown = -144,
    kWEvProcCall = -145,
    kWEvCompareData = 1000
};

// An event: 13 words, pointer-sized since they carry windows, procedures and
// pointer arguments. A procedure call (-145) holds in data the procedure, its
// four arguments and its hold-back test (or null); a timer event (32) the
// timer id; -134 the window to dispose; an open-document event (-18) the path
// (which the event owns) and its 16-bit modifier flags.
struct WEvent {
    intptr_t what;
    intptr_t who;        // a window or wCURWIND / wAPPWIND
    intptr_t callLevel;  // -1: any level
    intptr_t flags;      // 1 in procedure calls and timer events
    intptr_t data[9];
};

// A posted procedure and the test that holds its call back while it answers nonzero.
typedef int32_t (*WPostedProc)(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4);

// One queue entry: the loop mask of its loop kind and the event.
struct WQEvent {
    int32_t mask;
    WEvent event;
};

// Returns nonzero to hold the entry back.
typedef int32_t (*WEventFilterProc)(WQEvent const* entry);
// Returns nonzero for the events to purge.
typedef int32_t (*WEventPredicate)(WEvent const* event, intptr_t arg);

inline constexpr int32_t kWEventQInitialCapacity = 64;
inline constexpr int32_t kWEventQGrowth = 16;

extern "C" {

// create != 0: makes the queue and its lock (the result is the lock's error;
// a failed allocation leaves the queue absent). create == 0: disposes both.
MgErr WEventQueueInit(int32_t create);
// Copies the event into the queue; unique: not when an equal event is queued.
MgErr WQueueEvent(WEvent const* event, int32_t unique, int32_t loopKind);
// The call level becomes -1 for loop kind 0 and 0 for the others.
MgErr WPostEventInLoop(WEvent* event, int32_t unique, int32_t loopKind);
MgErr WPostProc(WPostedProc proc, int32_t unique, int32_t loopKind, intptr_t a1, intptr_t a2, intptr_t a3,
                intptr_t a4, WPostedProc test);
MgErr WPostProcAtLevel(WPostedProc proc, int32_t unique, int32_t loopKind, intptr_t callLevel, intptr_t a1,
                       intptr_t a2, intptr_t a3, intptr_t a4, WPostedProc test);
// Takes the oldest entry that is not held back; false when there is none.
bool WGetNextEvent(WEvent* event);
// The count of entries behind those the filter holds back at the head.
int32_t WCountAvailableEvents(void);
void WSetEventFilter(WEventFilterProc proc);
// Marks every entry the predicate answers for as purged; their number.
int32_t WPurgeEvents(WEventPredicate predicate, intptr_t arg);
int32_t WPurgeWindowEvents(Wind_t** window);
int32_t WPurgeEventType(intptr_t code);
int32_t WPurgePostedProc(WPostedProc proc, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4);
bool EventsEqual(WEvent const* a, WEvent const* b);

}  // extern "C"

// Loop kind of the loop nested deepest when the event is queued.
constexpr int32_t kAnyLoop = 3;
// The mask stored for a loop kind (0 after a report for an unknown kind).
int32_t WLoopMask(int32_t loopKind);
// Entries queued (purged ones included) and room; both 0 without a queue.
void WEventQueueSizes(int32_t* count, int32_t* capacity);
