// The relaunch record of an operation that may have to wait: laid out by
// compiled code in its VI's data, set up and torn down through callback
// slots 685 to 688. Whichever wake path claims the record first (data,
// space, time-out, release, flush) fills in its results and puts the
// element back on its run queue.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/app/ZBCodeABI.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"
#include "manager/threads/CookieJar.h"

struct RelaunchData {
    int32_t claimed;           // 1 once a wake path has taken the record
    MagicCookie_t occurrence;  // the record's own occurrence; its key in wait-node lists
    uintptr_t handler;         // handler on the occurrence (an OccHandler)
    QElement* element;         // the element to relaunch
    int32_t wakeStatus;        // 0 data or space, 1 time-out, else the status of a wake-all
    int32_t releaseStatus;     // the status of a wake-all; 0 otherwise
    UHandle refnumList;        // wait on several: count, then the refnums
    MagicCookie_t refnum;      // the operation's; after a wake, the one that woke it
    void* destination;         // where a delivered element goes
    int32_t copy;              // 1 receive a copy, 0 take the element
    int32_t mustWait;          // the caller has to suspend
    ThMutex lock;              // "relaunch data"
    uint32_t sequence;         // stamp of the notification that woke the record
};

static_assert(sizeof(void*) != 4 || sizeof(RelaunchData) == 13 * 4, "thirteen words on a 32-bit host");

// The owner's procedure, called with the record when its occurrence fires.
typedef MgErr (*RelaunchProc)(RelaunchData* record);

extern "C" {

MgErr InitRelaunchData(RelaunchData* record, QElement* element, MagicCookie_t const* refnum, int32_t copy,
                       RelaunchProc proc, void* destination);
MgErr RelaunchDataMutexAcq(RelaunchData* record);
MgErr RelaunchDataMutexRel(RelaunchData* record);
// Withdraws the record from every unit still listing it, then frees the
// handler, the occurrence and the lock.
MgErr UninitRelaunchData(RelaunchData* record);

}  // extern "C"

void ResetRelaunchData(RelaunchData* record, QElement* element, MagicCookie_t refnum, int32_t copy, void* destination,
                       UHandle refnumList);

// The wake results a wake path writes into the record it claims.
struct WakeResults {
    int32_t wakeStatus = 0;
    int32_t releaseStatus = 0;
    MagicCookie_t refnum = 0;
    bool setSequence = false;
    uint32_t sequence = 0;
};

// What a wake path learnt from the record it tried to claim.
struct Claim {
    QElement* element = nullptr;  // to queue once the record's lock is released
    bool won = false;             // this call claimed it
    bool copy = false;            // the record's copy flag, read under its lock
};

// Takes the record's lock; when the record is unclaimed, claims it, runs
// fill (may be null) and writes the results, cancels the occurrence's timer
// and handler. Once the lock is released the owner may reuse the record:
// callers read nothing of it afterwards but the claim.
using WakeFill = void (*)(RelaunchData* record, void* context);
Claim ClaimRecord(RelaunchData* record, WakeResults const& results, WakeFill fill, void* context);

// The refnum and occurrence of the record as its lock shows them.
void ReadRecordKey(RelaunchData* record, MagicCookie_t* refnum, MagicCookie_t* occurrence);

// The notifier refnums a wait on several left the record parked on; the
// record's next operation (or its end) withdraws it from them first.
void NoteParkedOnMany(RelaunchData const* record, std::vector<MagicCookie_t> refnums);
// The noted refnums, forgotten.
std::vector<MagicCookie_t> TakeParkedOnMany(RelaunchData const* record);
