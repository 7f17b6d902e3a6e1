#include "exec/sync/RelaunchData.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

#include "exec/sched/LockRank.h"
#include "exec/sync/MechWithdraw.h"
#include "manager/threads/OccurrenceManager.h"

namespace {

struct RecordSide {
    RelaunchProc proc = nullptr;
    std::vector<MagicCookie_t> parkedOnMany;
};

// What the record's words have no room for, by record. A leaf lock.
std::mutex gSideMutex;
std::map<RelaunchData const*, RecordSide> gSide;
// Records with noted refnums: most operations find none without the lock.
std::atomic<int32_t> gNotedRecords{0};

void CallOwnerProc(void* data) {
    auto* const record = static_cast<RelaunchData*>(data);
    RelaunchProc proc = nullptr;
    {
        std::lock_guard<std::mutex> lock(gSideMutex);
        auto const it = gSide.find(record);
        if (it != gSide.end())
            proc = it->second.proc;
    }
    if (proc)
        proc(record);
}

// A thread that arms a timer may run due handlers itself, inside its own
// record's lock; the procedures take unit locks, so they wait until the
// thread holds none.
void RunOwnerProc(uintptr_t data) {
    RunWithoutRankedLocks(CallOwnerProc, reinterpret_cast<void*>(data));
}

}  // namespace

void ResetRelaunchData(RelaunchData* record, QElement* element, MagicCookie_t refnum, int32_t copy, void* destination,
                       UHandle refnumList) {
    record->element = element;
    record->refnum = refnum;
    record->copy = copy;
    record->destination = destination;
    record->refnumList = refnumList;
    record->claimed = 0;
    record->wakeStatus = 0;
    record->releaseStatus = 0;
    record->sequence = 0;
}

extern "C" MgErr InitRelaunchData(RelaunchData* record, QElement* element, MagicCookie_t const* refnum, int32_t copy,
                                  RelaunchProc proc, void* destination) {
    if (!record)
        return mgArgErr;
    *record = RelaunchData{};
    ThMutexCreate(&record->lock, "relaunch data");
    record->occurrence = AllocOccur();
    // Time-outs fire on the timer's thread, which runs thread-safe handlers.
    record->handler = AllocThreadSafeOccurHdlr(record->occurrence, RunOwnerProc, reinterpret_cast<uintptr_t>(record));
    {
        std::lock_guard<std::mutex> lock(gSideMutex);
        gSide[record].proc = proc;
    }
    ResetRelaunchData(record, element, refnum ? *refnum : 0, copy, destination, nullptr);
    return mgNoErr;
}

extern "C" MgErr RelaunchDataMutexAcq(RelaunchData* record) {
    if (record)
        RankedAcquire(record->lock, LockRank::kRelaunchRecord);
    return mgNoErr;
}

extern "C" MgErr RelaunchDataMutexRel(RelaunchData* record) {
    if (record)
        RankedRelease(record->lock);
    return mgNoErr;
}

extern "C" MgErr UninitRelaunchData(RelaunchData* record) {
    if (!record)
        return mgNoErr;
    // No list may keep a pointer to a record that is gone.
    WithdrawFromUnits(record);
    {
        std::lock_guard<std::mutex> lock(gSideMutex);
        auto const it = gSide.find(record);
        if (it != gSide.end() && !it->second.parkedOnMany.empty())
            gNotedRecords.fetch_sub(1);
        gSide.erase(record);
    }
    DeallocOccurHdlr(static_cast<OccHandler>(record->handler));
    DeallocOccur(record->occurrence);
    ThMutexDestroy(record->lock);
    record->handler = 0;
    record->occurrence = 0;
    record->lock = nullptr;
    record->refnumList = nullptr;
    return mgNoErr;
}

Claim ClaimRecord(RelaunchData* record, WakeResults const& results, WakeFill fill, void* context) {
    Claim claim;
    RankedLock lock(record->lock, LockRank::kWokenRecord);
    claim.copy = record->copy != 0;
    if (record->claimed)
        return claim;
    record->claimed = 1;
    claim.won = true;
    record->wakeStatus = results.wakeStatus;
    record->releaseStatus = results.releaseStatus;
    record->refnum = results.refnum;
    if (results.setSequence)
        record->sequence = results.sequence;
    if (fill)
        fill(record, context);
    OccurCancelTimer(record->occurrence);
    CancelOnOccur(static_cast<OccHandler>(record->handler));
    claim.element = record->element;
    return claim;
}

void ReadRecordKey(RelaunchData* record, MagicCookie_t* refnum, MagicCookie_t* occurrence) {
    RankedLock lock(record->lock, LockRank::kRelaunchRecord);
    *refnum = record->refnum;
    *occurrence = record->occurrence;
}

void NoteParkedOnMany(RelaunchData const* record, std::vector<MagicCookie_t> refnums) {
    if (refnums.empty())
        return;
    std::lock_guard<std::mutex> lock(gSideMutex);
    std::vector<MagicCookie_t>& noted = gSide[record].parkedOnMany;
    if (noted.empty())
        gNotedRecords.fetch_add(1);
    noted.insert(noted.end(), refnums.begin(), refnums.end());
}

std::vector<MagicCookie_t> TakeParkedOnMany(RelaunchData const* record) {
    // Only the record's owner notes refnums for it, so a count of 0 seen
    // here cannot miss its own.
    if (gNotedRecords.load() == 0)
        return {};
    std::lock_guard<std::mutex> lock(gSideMutex);
    auto const it = gSide.find(record);
    if (it == gSide.end() || it->second.parkedOnMany.empty())
        return {};
    gNotedRecords.fetch_sub(1);
    return std::exchange(it->second.parkedOnMany, {});
}
