// The cache of posted records: acquired records are taken from the slot
// after the last release, released ones go into the first empty slot before
// the last acquisition.
#include <atomic>

#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sync/PostedProc.h"
#include "manager/memory/MemoryManager.h"
#include "manager/threads/ThreadManager.h"

namespace {

// A non-null slot holds a record free for use; a null one is room for a released record.
ExecPostedProcRec* gPEHCache[kPEHCacheSize];
ThMutex gPEHCacheRights = nullptr;
// Where the searches begin: PutCached goes downwards from the last acquired slot, TakeCached
// upwards from the last released one, both starting with that slot itself.
int32_t gPEHLastAcquireIdx = 0;
int32_t gPEHLastReleaseIdx = 0;
// Set while the cache and its mutex exist.
std::atomic<bool> gPEHCacheUp{false};

// The remainder of a negative number is negative in C++, hence the added size: -1 becomes 31, and
// 33 becomes 1.
int32_t Wrap(int32_t i) {
    return (i % kPEHCacheSize + kPEHCacheSize) % kPEHCacheSize;
}

ExecPostedProcRec* NewRecord() {
    return reinterpret_cast<ExecPostedProcRec*>(DSNewPClr(sizeof(ExecPostedProcRec)));
}

void FreeRecord(ExecPostedProcRec* r) {
    DSDisposePtr(reinterpret_cast<UPtr>(r));
}

void FreeCachedRecords() {
    for (ExecPostedProcRec*& r : gPEHCache) {
        FreeRecord(r);
        r = nullptr;
    }
}

// Null when the cache is down or all slots are empty; AcquirePB then allocates a record.
ExecPostedProcRec* TakeCached() {
    if (!gPEHCacheUp.load())
        return nullptr;
    ThMutexLock lock(gPEHCacheRights);
    for (int32_t n = 0; n < kPEHCacheSize; ++n) {
        int32_t const i = Wrap(gPEHLastReleaseIdx + n);
        if (ExecPostedProcRec* r = gPEHCache[i]) {
            gPEHCache[i] = nullptr;
            gPEHLastAcquireIdx = i;
            return r;
        }
    }
    return nullptr;
}

// After an acquisition from slot 1 the order tried is 1, 0, 31, 30 and so on. False means that the
// record is still the caller's to free.
bool PutCached(ExecPostedProcRec* r) {
    if (!gPEHCacheUp.load())
        return false;
    ThMutexLock lock(gPEHCacheRights);
    for (int32_t n = 0; n < kPEHCacheSize; ++n) {
        int32_t const i = Wrap(gPEHLastAcquireIdx - n);
        if (!gPEHCache[i]) {
            gPEHCache[i] = r;
            gPEHLastReleaseIdx = i;
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" MgErr InitPEHCache(void) {
    if (gPEHCacheUp.load())
        return mgNoErr;
    for (ExecPostedProcRec*& r : gPEHCache)
        if (!(r = NewRecord())) {
            FreeCachedRecords();
            return mFullErr;
        }
    if (ThMutexCreate(&gPEHCacheRights, nullptr) != mgNoErr) {
        FreeCachedRecords();
        return mFullErr;
    }
    gPEHLastAcquireIdx = gPEHLastReleaseIdx = 0;
    // Set last, since TakeCached and PutCached use the mutex as soon as they see the flag.
    gPEHCacheUp.store(true);
    return mgNoErr;
}

extern "C" void DisposePEHCache(void) {
    // The exchange lets just one call tear the cache down. Records in use are not in the array;
    // ReleasePB frees them later, when PutCached refuses them.
    if (!gPEHCacheUp.exchange(false))
        return;
    ThMutexDestroy(gPEHCacheRights);
    gPEHCacheRights = nullptr;
    FreeCachedRecords();
}

ExecPostedProcRec* AcquirePB(ExecPostedProcPB* block, ExecPostedProc proc, Occurrence occurrence, DSHeader* ds) {
    ExecPostedProcRec* r = TakeCached();
    if (!r && !(r = NewRecord()))
        return nullptr;
    DataSpace* const space = ds ? DataSpaceOf(ds) : nullptr;
    *r = ExecPostedProcRec{};
    r->proc = proc;
    r->block = block;
    r->occurrence = occurrence;
    r->dataSpace = space;
    // Without a watcher, watching stays 0 and the staleness test skips the question of ownership;
    // without a ds, runCounter stays null and the test for another run is skipped too.
    if (space && ExecWatchDataSpaceVI(&r->watcher, space))
        r->watching = 1;
    if (ds) {
        r->runCounter = &ds->runCounter;
        r->runCount = RelaxedLoad(ds->runCounter);
    }
    return r;
}

void ExecPostedProcRec::ReleasePB(ExecPostedProcRec* r) {
    if (!r)
        return;
    // The watcher ends before the record is cached, because another thread may take the record and
    // overwrite it as soon as PutCached lets go of the mutex.
    if (r->watching)
        ExecEndWatch(&r->watcher);
    r->watching = 0;
    if (!PutCached(r))
        FreeRecord(r);
}
