#include "exec/dataspace/CleanupTable.h"

#include <atomic>

#include "exec/dataspace/CleanupVIServices.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ElementCleanup.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/dataspace/OutermostCallerDS.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/ThreadManager.h"

namespace {

static const char _rcsid_[] = "";
constexpr char kFile[] = "exec/CleanupTable";

constexpr int32_t kGrowBy = 256;

struct CleanupEntry {
    VirtualInstrument* vi;
    DataSpace* ds;
    RTCleanupProc proc;
    uint32_t arg;
    int32_t mode;
    VirtualInstrument* protectedVI;
};

// When a released protection posts the purge test.
enum class PurgeTest { kNever, kWhenReleased, kWhenPurgeable };

void ReleaseProtection(VirtualInstrument* vi, PurgeTest test) {
    if (!vi || CleanupSetPurgeability(vi, 1) != mgNoErr)
        return;
    if (test == PurgeTest::kWhenReleased || (test == PurgeTest::kWhenPurgeable && CleanupIsPurgeable(vi)))
        CleanupPostPurgeTest();
}

class CleanupTable {
public:
    static CleanupTable* Create() {
        auto* const table = new CleanupTable;
        table->tbl_ = DSNewHClr(kGrowBy * static_cast<uint32_t>(sizeof(CleanupEntry)));
        if (!table->tbl_ || ThMutexCreate(&table->mutex_, "CleanupTable::mutex_") != mgNoErr) {
            delete table;
            return nullptr;
        }
        table->capacity_ = kGrowBy;
        return table;
    }
    ~CleanupTable() {
        ThMutexDestroy(mutex_);
        if (tbl_)
            DSDisposeHandle(tbl_);
    }
    CleanupTable(CleanupTable const&) = delete;
    CleanupTable& operator=(CleanupTable const&) = delete;

    ThMutex Mutex() const { return mutex_; }
    int32_t Used() const { return firstFree_; }
    int32_t Capacity() const { return capacity_; }
    CleanupEntry& At(int32_t i) { return reinterpret_cast<CleanupEntry*>(*tbl_)[i]; }

    // Lock held. The index of the first entry that matches; -1 for none.
    template <class Match>
    int32_t Find(Match match) {
        for (int32_t i = 0; i < firstFree_; ++i)
            if (match(At(i)))
                return i;
        return -1;
    }

    // Lock held. Appends the entry, growing the table when it is full: 2
    // when it cannot grow.
    MgErr AddEntry(CleanupEntry const& entry) {
        if (firstFree_ >= capacity_) {
            int32_t const size = capacity_ + kGrowBy;
            if (DSSetHSzClr(tbl_, static_cast<uint32_t>(size) * static_cast<uint32_t>(sizeof(CleanupEntry))) !=
                mgNoErr) {
                DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "can't realloc cleanup tbl";
                return mFullErr;
            }
            capacity_ = size;
            DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "CleanupTable::AddEntry: tbl_ now size " << size;
        }
        At(firstFree_++) = entry;
        ++changes_;
        return mgNoErr;
    }

    // Lock held. Takes entry i out; the last entry moves into its place.
    bool RemoveEntry(int32_t i, CleanupEntry* out) {
        if (firstFree_ <= 0) {
            DebugStream(kFile, __LINE__, _rcsid_, kDWarn)
                << "CleanupTable::RemoveEntry: non-positive firstFree_ = " << firstFree_;
            firstFree_ = 0;
            return false;
        }
        if (i < 0 || i >= firstFree_) {
            DebugStream(kFile, __LINE__, _rcsid_, kDWarn)
                << "CleanupTable::RemoveEntry: index " << i << " beyond firstFree_ " << firstFree_;
            return false;
        }
        *out = At(i);
        int32_t const last = firstFree_ - 1;
        if (i != last)
            At(i) = At(last);
        At(last) = CleanupEntry{};
        firstFree_ = last;
        ++changes_;
        return true;
    }

    // Calls and removes every matching entry, the table unlocked around
    // each call. A walk that saw the table change during a call (a
    // procedure registered or removed entries, or another thread did)
    // starts again from the first entry; otherwise it looks at the same
    // index again, which now holds the entry that was last. Entries that ran
    // are gone, so none runs twice and none is passed over. The number run.
    template <class Match>
    int32_t RunMatching(Match match, PurgeTest test) {
        int32_t ran = 0;
        ThMutexAcquire(mutex_);
        int32_t i = 0;
        while (i < firstFree_) {
            CleanupEntry entry{};
            if (!match(At(i)) || !RemoveEntry(i, &entry)) {
                ++i;
                continue;
            }
            uint64_t const seen = changes_;
            ThMutexRelease(mutex_);
            ReleaseProtection(entry.protectedVI, test);
            if (entry.proc)
                entry.proc(entry.arg);
            ++ran;
            ThMutexAcquire(mutex_);
            if (changes_ != seen)
                i = 0;
        }
        ThMutexRelease(mutex_);
        return ran;
    }

private:
    CleanupTable() = default;

    ThMutex mutex_ = nullptr;
    UHandle tbl_ = nullptr;
    int32_t capacity_ = 0;
    int32_t firstFree_ = 0;
    // Counts every addition and removal: a walk compares it across a call.
    uint64_t changes_ = 0;
};

std::atomic<CleanupTable*> gTable{nullptr};

QElement* CurrentElement() {
    ExecContext* const context = GetCurrentEC();
    return context ? RelaxedLoad(context->current) : nullptr;
}

// The calling thread runs code of a data space of the VI.
bool RunsInVI(VirtualInstrument const* vi) {
    QElement const* const element = CurrentElement();
    DataSpace const* const ds = element ? DataSpaceOf(element->ds) : nullptr;
    return ds && ds->VI() == vi;
}

int32_t Register(CleanupTable& t, CleanupEntry const& entry) {
    ThMutexLock const lock(t.Mutex());
    int32_t const found = t.Find([&](CleanupEntry const& e) {
        return e.vi == entry.vi && e.ds == entry.ds && e.proc == entry.proc && e.arg == entry.arg;
    });
    if (found >= 0) {
        CleanupEntry& e = t.At(found);
        if (entry.protectedVI && !e.protectedVI && CleanupSetPurgeability(entry.protectedVI, 0) == mgNoErr)
            e.protectedVI = entry.protectedVI;
        return 0;
    }
    if (MgErr err = t.AddEntry(entry))
        return err;
    if (entry.protectedVI && CleanupSetPurgeability(entry.protectedVI, 0) != mgNoErr)
        t.At(t.Used() - 1).protectedVI = nullptr;
    return 1;
}

int32_t Remove(CleanupTable& t, RTCleanupProc proc, uint32_t arg) {
    CleanupEntry entry{};
    {
        ThMutexLock const lock(t.Mutex());
        int32_t const found = t.Find([&](CleanupEntry const& e) { return e.proc == proc && e.arg == arg; });
        if (found < 0 || !t.RemoveEntry(found, &entry))
            return 0;
    }
    ReleaseProtection(entry.protectedVI, PurgeTest::kWhenReleased);
    return 1;
}

}  // namespace

MgErr InitCleanupProcTbl() {
    if (gTable.load())
        return mgNoErr;
    CleanupTable* const table = CleanupTable::Create();
    if (!table)
        return mFullErr;
    CleanupTable* expected = nullptr;
    if (!gTable.compare_exchange_strong(expected, table))
        delete table;
    return mgNoErr;
}

void DisposeCleanupProcTbl() {
    delete gTable.exchange(nullptr);
}

int32_t SetCleanupProc(VirtualInstrument* vi, DataSpace* ds, RTCleanupProc proc, uint32_t arg, int32_t mode,
                       VirtualInstrument* protectedVI) {
    if ((mode == kCleanupOutermostDSOther || mode == kCleanupOutermostIdleOther) && RunsInVI(vi))
        return 0;
    CleanupTable* const table = gTable.load();
    if (!table)
        return 0;
    switch (mode) {
    case kCleanupRemove:
        return Remove(*table, proc, arg);
    case kCleanupProtectedVI:
        if (!protectedVI)
            return 0;
        return table->RunMatching([&](CleanupEntry const& e) { return e.protectedVI == protectedVI; },
                                  PurgeTest::kNever) > 0
                   ? 1
                   : 0;
    case kCleanupOwnDS:
    case kCleanupOutermostDS:
    case kCleanupOutermostVIIdle:
    case kCleanupOutermostDSOther:
    case kCleanupOutermostIdleOther:
        return Register(*table, CleanupEntry{vi, ds, proc, arg, mode, protectedVI});
    default:
        return 0;
    }
}

int32_t SetCleanupProcUnlessMode6(VirtualInstrument* vi, RTCleanupProc proc, uint32_t arg, int32_t mode) {
    return mode == kCleanupPerElement ? 0 : SetCleanupProc(vi, nullptr, proc, arg, mode, nullptr);
}

void RunCleanupProcsForDS(DataSpace* ds) {
    if (CleanupTable* const table = gTable.load()) {
        VirtualInstrument const* const vi = ds ? ds->VI() : nullptr;
        table->RunMatching(
            [&](CleanupEntry const& e) {
                if (!e.proc)
                    return false;
                if (!ds)
                    return true;
                return e.vi == vi && (!e.ds || e.ds == ds) &&
                       (e.mode == kCleanupOutermostDS || e.mode == kCleanupOutermostDSOther);
            },
            PurgeTest::kWhenPurgeable);
    }
    CleanupNotifyHostDS(ds);
}

void RunCleanupProcsForVIIdle(DataSpace* ds) {
    VirtualInstrument const* const vi = ds ? ds->VI() : nullptr;
    if (!vi)
        return;
    if (CleanupTable* const table = gTable.load())
        table->RunMatching(
            [&](CleanupEntry const& e) {
                return e.proc && e.vi == vi && (!e.ds || e.ds == ds) &&
                       (e.mode == kCleanupOutermostVIIdle || e.mode == kCleanupOutermostIdleOther);
            },
            PurgeTest::kWhenPurgeable);
    CleanupNotifyHostVIIdle(ds);
}

int32_t CleanupEntryCount() {
    CleanupTable* const table = gTable.load();
    if (!table)
        return 0;
    ThMutexLock const lock(table->Mutex());
    return table->Used();
}

int32_t CleanupTableCapacity() {
    CleanupTable* const table = gTable.load();
    if (!table)
        return 0;
    ThMutexLock const lock(table->Mutex());
    return table->Capacity();
}

int32_t CleanupModeOf(RTCleanupProc proc, uint32_t arg) {
    CleanupTable* const table = gTable.load();
    if (!table)
        return -1;
    ThMutexLock const lock(table->Mutex());
    int32_t const found = table->Find([&](CleanupEntry const& e) { return e.proc == proc && e.arg == arg; });
    return found < 0 ? -1 : table->At(found).mode;
}

void InstallCleanupProcHook() {
    SetRTCleanupRegistrar(RTSetCleanupProc);
}

extern "C" {

MgErr RTSetCleanupProc(RTCleanupProc proc, uint32_t arg, int32_t mode) {
    if (mode == kCleanupRemove)
        return SetCleanupProc(nullptr, nullptr, proc, arg, kCleanupRemove, nullptr);
    QElement* const element = CurrentElement();
    if (mode == kCleanupPerElement)
        return SetElementCleanupProc(element, proc, arg);
    DataSpace* const own = element ? DataSpaceOf(element->ds) : nullptr;
    if (!own) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "NULL curElem in RTSetCleanupProc";
        return mgNoErr;
    }
    VirtualInstrument* protectedVI = nullptr;
    if (RelaxedLoad(element->runStage) == -1) {
        protectedVI = own->VI();
        if (VirtualInstrument* const source = ExecVICloneSource(protectedVI))
            protectedVI = source;
    }
    if (mode == kCleanupOwnDS)
        return SetCleanupProc(nullptr, own, proc, arg, mode, protectedVI);
    DataSpace* outer = FindOutermostCallerDS(own);
    // A top-level run, which no caller holds and nobody owns, keeps its
    // registrations in its own data space, where the end of the run finds them.
    if (!outer && !RelaxedLoad(own->Header()->viEntry.owner))
        outer = own;
    if (!outer)
        return mgNoErr;
    return SetCleanupProc(outer->VI(), outer, proc, arg, mode, protectedVI);
}

MgErr EnableRefLeakReporting(void) {
    return mgNoErr;
}

}  // extern "C"
