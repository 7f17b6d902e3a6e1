// Occurrences: level-triggered notifications whose handlers run a callback on
// the thread group that registered them, with optional time-outs, firing at a
// given time and a lock-free queue for code that must not block.
#pragma once

#include <atomic>
#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"

typedef MagicCookie_t Occurrence;
typedef MagicCookie_t OccHandler;

// Called with the handler's data word when the handler fires.
typedef void (*OccHdlrProc)(uintptr_t data);
// Called, under the occurrence lock, when a handler of the group fires; it
// wakes the group's thread and must not call back into occurrences.
typedef void (*ThreadGroupProc)(uintptr_t data);

enum {
    kOccGoneErr = 69,        // the handler's occurrence no longer exists
    kOccQueueFullErr = 70    // the interrupt queue is full
};

// Group of thread-safe handlers: run by whichever thread fires or times them out.
inline constexpr int32_t kOccAnyThreadGroup = 2048;
inline constexpr int32_t kOccInterruptQueueSize = 1023;
// From this queue entry on, the countdown register is cleared so that its reader acts at once.
inline constexpr int32_t kOccQueueNearlyFull = 1013;

// The block shared with the countdown manager: its two countdown registers and
// the interrupt queue. An entry goes free -> busy (being claimed) -> ready
// (cookie published) -> busy (being drained) -> free.
struct OccCountdownBlock {
    enum : uint32_t { kFree = 0, kBusy = 1, kReady = 2 };
    struct Entry {
        std::atomic<uint32_t> state;
        std::atomic<Occurrence> occurrence;
    };
    std::atomic<uint32_t*> countdown;
    std::atomic<uint32_t*> secondCountdown;
    std::atomic<int32_t> pending;  // entries claimed and not yet drained
    Entry queue[kOccInterruptQueueSize];
};

extern "C" {

Occurrence AllocOccur(void);
MgErr DeallocOccur(Occurrence occ);
// Whether the value names an allocated occurrence.
bool OccurrenceIsLive(Occurrence occ);
OccHandler AllocOccurHdlr(Occurrence occ, OccHdlrProc callback, uintptr_t data);
OccHandler AllocOccurHdlrStrict(Occurrence occ, OccHdlrProc callback, uintptr_t data);
OccHandler AllocThreadSafeOccurHdlr(Occurrence occ, OccHdlrProc callback, uintptr_t data);
MgErr BindOccurHdlr(OccHandler hdlr, Occurrence occ, OccHdlrProc callback, uintptr_t data);
MgErr DeallocOccurHdlr(OccHandler hdlr);
MgErr Occur(Occurrence occ);
MgErr OnOccurrence(OccHandler hdlr, int32_t ignorePrevious);
MgErr OnOccurrenceWithTimeout(OccHandler hdlr, int32_t ignorePrevious, int32_t timeoutMs);
MgErr CancelOnOccur(OccHandler hdlr);
void FireOccurHdlr(OccHandler hdlr);
int32_t HandlerTimedOut(OccHandler hdlr);
int32_t HandlerCalledImmediately(OccHandler hdlr);
MgErr OccurAtTime(Occurrence occ, uint32_t time);
MgErr OccurCancelTimer(Occurrence occ);
MgErr InterruptSafeOccur(Occurrence occ);
int32_t ThreadGroupMerge(int32_t slot, int32_t otherSlot);
int32_t ThreadGroupSetProc(int32_t slot, ThreadGroupProc proc, uintptr_t data);
void OccurProcessCurrentGroup(void);
void OccurProcessGroup(int32_t group);
// 1 when OccurProcessGroup would find work for the group: a fired handler or
// a pending entry of the interrupt queue.
int32_t OccurGroupHasWork(int32_t group);

MgErr InitOccurrences(void);
void EndOccurrences(void);

}  // extern "C"

// The group whose thread runs the handlers registered by the thread in slot
// (kOccAnyThreadGroup for a slot outside the thread table).
int32_t ThreadGroupOf(int32_t slot);

// The shared countdown block; null while occurrences are not initialised.
OccCountdownBlock* OccGetCountdownBlock();

// "HardWaitVeryHigh" (off) and "HardWaitTimeCritical" (on); the first forces
// the second on. Shared with the countdown thread.
extern std::atomic<bool> gHardWaitVeryHigh;
extern std::atomic<bool> gHardWaitTimeCritical;
// Reads a Boolean configuration key (a Pascal string) into the flag, which
// keeps its value when the key is not set. The configuration lies above the
// threads, so the base layer installs the reader; without one the settings
// keep their values.
typedef void (*OccCfgFlagReader)(unsigned char const* key, std::atomic<bool>* flag);
void OccSetCfgFlagReader(OccCfgFlagReader reader);
// Reads both keys through the installed reader.
void ReadHardWaitSettings();
// The engine level of the timer threads under these settings.
int32_t HardWaitThreadLevel();
