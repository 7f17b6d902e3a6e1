/*
 * Waits on several notifiers in one operation. NotifierWaitMany checks its arguments and runs
 * WaitManyLocked inside RunParkable; that locks the units, fetches from each in list order and
 * gathers the results in a new array and in refnum lists. If nothing arrived and nothing failed,
 * the record stays parked and its refnums are noted, for WithdrawFromUnits to take it out later.
 * If something did, the record is claimed at once and NotifierWaitMany withdraws it from the units
 * it was parked on meanwhile.
 */
#include <cstring>
#include <utility>
#include <vector>

#include "data/core/ArraySizing.h"
#include "exec/sched/LockRank.h"
#include "exec/sync/MechEntry.h"
#include "exec/sync/MechOps.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/container/TDArrayHandles.h"

namespace {

// A refnum list handle: a 32-bit count, then the refnums.
class RefnumList {
public:
    // Three refnums make a 20-byte handle: 4 for the count, 12 for the refnums, 4 left over.
    // Clearing it sets the count to 0, which Append relies on.
    MgErr Size(UHandle* h, int32_t count) {
        m_handle = h;
        if (MgErr err = DSSetHandleSizeOrNewHandle(h, static_cast<uint32_t>(4 * (count + 2))))
            return err;
        ClearMem(**h, static_cast<uint32_t>(DSGetHandleSize(*h)));
        return mgNoErr;
    }
    // Does not grow the handle: the caller adds a refnum at most once per list entry, which Size
    // has made room for. With two refnums present, the third goes to offset 12 and the count
    // becomes 3.
    void Append(MagicCookie_t refnum) {
        int32_t n = Count();
        MoveBlock(&refnum, **m_handle + 4 + 4 * n, sizeof refnum);
        ++n;
        MoveBlock(&n, **m_handle, sizeof n);
    }
    // Gives 0 for a list that was never sized, so callers need not ask whether lists were wanted.
    int32_t Count() const {
        int32_t n = 0;
        if (m_handle && *m_handle)
            MoveBlock(**m_handle, &n, sizeof n);
        return n;
    }

private:
    UHandle* m_handle = nullptr;
};

// One entry of the refnum list. The unit stays null when the refnum is 0 or its look-up failed;
// alreadyLocked marks a unit that an earlier entry has locked.
struct Taken {
    MechUnit* unit = nullptr;
    bool alreadyLocked = false;
};

// The notification array of count elements of the type; the caller's old
// one freed.
MgErr NewOutputArray(TDR const& elt, int32_t count, DSHandle* output, DSHandle* fresh) {
    TDRArray const arrayType(1, elt);
    // The old array goes before the new one is made, so after a failure the caller holds null and
    // not its former data.
    arrayType.DeflateData(output, 1);
    *output = nullptr;
    if (MgErr err = SetArraySzAndInflateNewEltTDR(elt, elt.DataSizeCore(0), 1, fresh, count))
        return err;
    if (*fresh)
        zb::StoreNative<int32_t>(**fresh, count);
    return mgNoErr;
}

uint8_t* ArrayElement(TDR const& elt, DSHandle array, int32_t i) {
    return *array + ArrayHeaderSize(elt, 1) + static_cast<size_t>(i) * static_cast<size_t>(elt.DataSizeCore(0));
}

// Cuts the array to its first n elements.
void CutArray(TDR const& elt, DSHandle array, int32_t from, int32_t to) {
    // Dropped elements must release what they own before the smaller count hides them. With from 2
    // and to 5, elements 2, 3 and 4 are deflated and the count becomes 2; the handle keeps its
    // size.
    for (int32_t i = from; i < to; ++i)
        elt.DeflateData(ArrayElement(elt, array, i), 1);
    zb::StoreNative<int32_t>(*array, from);
}

// What came of one pass over the units; err holds the error of the last refnum that failed.
struct ManyResult {
    MgErr err = mgNoErr;
    int32_t delivered = 0;
    int32_t failed = 0;
    std::vector<MagicCookie_t> parkedOn;
};

ManyResult WaitManyLocked(DSHeader* ds, MagicCookie_t const* refnums, int32_t count, QElement* element,
                          TDR const& type, DSHandle* output, RelaunchData* record, bool ignorePrevious,
                          uint32_t* sequence, UHandle refnumList, UHandle* outRefnumList) {
    ManyResult r;
    MechFactory* const factory = g_NMF;
    ResetRelaunchData(record, element, 0, 1, record->destination, refnumList);
    RefnumList delivering, failing;
    UHandle scratch = nullptr;
    // The delivering list is built in the caller's handle, the failing one in scratch until it is
    // known whether it is needed.
    if (outRefnumList && (delivering.Size(outRefnumList, count) || failing.Size(&scratch, count))) {
        DSDisposeHandle(scratch);
        r.err = mFullErr;
        return r;
    }
    DSHandle fresh = nullptr;
    if (output && (r.err = NewOutputArray(type, count, output, &fresh))) {
        DSDisposeHandle(scratch);
        r.err = mFullErr;
        return r;
    }
    std::vector<Taken> table(static_cast<size_t>(count));
    ZBContext* const context = MechContextOf(ds);
    {
        // Held while the unit locks are collected: otherwise one wait listing units A, B and
        // another listing B, A could each hold one lock and wait for the other.
        RankedLock multi(factory->MultiAcquireLock(), LockRank::kMechMultiAcquire);
        for (int32_t i = 0; i < count; ++i) {
            Taken& t = table[static_cast<size_t>(i)];
            if (!refnums[i] || factory->FetchUnit(refnums[i], &t.unit))
                continue;
            // The same unit may turn up in several entries. Its lock is taken for the first one
            // only, while each entry still gives back its own use at the end.
            for (int32_t j = 0; j < i && !t.alreadyLocked; ++j)
                t.alreadyLocked = table[static_cast<size_t>(j)].unit == t.unit;
            if (!t.alreadyLocked)
                RankedAcquire(t.unit->lock, LockRank::kMechUnit);
        }
    }
    // ResetRelaunchData has set this to 0, so the caller's starting point has to be put in again.
    record->sequence = *sequence;
    for (int32_t i = 0; i < count; ++i) {
        MechUnit* const unit = table[static_cast<size_t>(i)].unit;
        uint32_t stamp = *sequence;
        MgErr err = mgArgErr;
        if (unit && !unit->destroyed) {
            err = context && context != unit->context ? factory->GetCtxtError() : MgErr{mgNoErr};
            // Deliveries are packed: if entries 0 and 2 of three deliver, they fill elements 0 and
            // 1. A failed or waiting entry leaves its place to the next.
            void* const destination = fresh ? ArrayElement(type, fresh, r.delivered) : nullptr;
            if (!err)
                err = factory->FetchTopSECURE(unit, refnums[i], destination, record, ignorePrevious ? 1 : 0, &stamp);
        }
        if (err) {
            if (outRefnumList)
                failing.Append(refnums[i]);
            r.err = err;
            ++r.failed;
        } else if (!record->mustWait) {
            if (!StampNewer(record->sequence, stamp))
                record->sequence = stamp;
            ++r.delivered;
            if (outRefnumList)
                delivering.Append(refnums[i]);
        } else {
            r.parkedOn.push_back(refnums[i]);
            record->refnum = refnums[i];
        }
    }
    if (fresh) {
        // A single failed refnum discards the whole array, delivered elements included, and the
        // output stays null. After a swap, fresh holds that null instead.
        if (!r.err) {
            CutArray(type, fresh, r.delivered, count);
            std::swap(*output, fresh);
        }
        TDRArray(1, type).DeflateData(&fresh, 1);
    }
    if (!r.err && !StampNewer(*sequence, record->sequence))
        *sequence = record->sequence;
    // Any failure makes the caller receive the failing refnums; the delivering list moves to
    // scratch and is freed.
    if (failing.Count() > 0)
        std::swap(*outRefnumList, scratch);
    DSDisposeHandle(scratch);
    // A failure ends the wait just as a delivery does. Units that already list the record then
    // find it claimed, and ClaimRecord leaves it alone. With a count of 0 nothing is delivered or
    // failed, so the record waits though no unit lists it.
    record->claimed = r.delivered || r.failed ? 1 : 0;
    record->mustWait = record->claimed ? 0 : 1;
    // Parked on units and nothing came: the next operation withdraws it.
    if (!record->claimed)
        NoteParkedOnMany(record, r.parkedOn);
    for (int32_t i = count - 1; i >= 0; --i) {
        Taken& t = table[static_cast<size_t>(i)];
        if (t.unit && !t.alreadyLocked)
            RankedRelease(t.unit->lock);
    }
    // Uses are given back only after the locks, because the use keeps the unit, and the lock
    // inside it, in existence.
    for (Taken& t : table)
        factory->ReleaseUnit(&t.unit);
    return r;
}

}  // namespace

void WithdrawFromUnits(RelaunchData* record) {
    MechFactory* const factory = g_NMF;
    // Taking the refnums also empties the note, so a second call finds nothing. The occurrence is
    // the key for the withdrawal, so this must run before it is deallocated.
    for (MagicCookie_t const refnum : TakeParkedOnMany(record))
        if (factory)
            factory->WithdrawReader(refnum, record->occurrence);
}

extern "C" MgErr NotifierWaitMany(DSHeader* ds, MagicCookie_t const* refnums, int32_t count, QElement* element,
                                  int32_t timeout, DSTM const* map, int32_t index, DSHandle* output,
                                  RelaunchData* record, uint8_t ignorePrevious, uint32_t* sequence,
                                  UHandle refnumList, UHandle* outRefnumList) {
    if (!g_NMF)
        return kMechFactoryMissing;
    if (!record || count < 0 || (count > 0 && !refnums))
        return mgArgErr;
    record->mustWait = 0;
    TDR const type = output ? MechTypeOf(map, index) : TDR();
    if (!sequence)
        return mFullErr;
    // Lives outside the closure because parkedOn is needed after RunParkable returns, when the
    // unit locks have been released.
    ManyResult r;
    MgErr const err = RunParkable(record, element, timeout, "NotifierWaitMany", [&] {
        r = WaitManyLocked(ds, refnums, count, element, type, output, record, ignorePrevious != 0, sequence,
                           refnumList, outRefnumList);
        return r.err;
    });
    // Something came while the record was parked on other units as well:
    // out of those lists (the record is claimed, nothing is relaunched).
    if (r.delivered || r.failed)
        for (MagicCookie_t const refnum : r.parkedOn)
            g_NMF->WithdrawReader(refnum, record->occurrence);
    return err;
}
