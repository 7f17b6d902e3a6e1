// What the queue and notifier entry points share: the element type of a
// type map entry, the run of a parkable operation under its record's lock,
// and exceptions turned into error codes at the table's boundary.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>

#include "exec/sync/MechFactory.h"
#include "exec/sync/MechWithdraw.h"
#include "manager/format/ZBExcept.h"
#include "typedesc/core/dstm/DSTM.h"

inline constexpr MgErr kMechFactoryMissing = 42;

// The type of entry index; the null type for a negative index or no map.
inline TDR MechTypeOf(DSTM const* map, int32_t index) {
    TDR type;
    if (map && index >= 0)
        MakeTDRFromDSTM(map, static_cast<uint32_t>(index), &type);
    return type;
}

inline bool MechAborting(QElement* element) {
    return element && std::atomic_ref<uint8_t>(element->abort).load(std::memory_order_relaxed) != 0;
}

// Runs f, giving a thrown error back as its code.
template <class F>
MgErr MechGuarded(F&& f) {
    try {
        return f();
    } catch (ZBExcept const& e) {
        return e.err();
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
}

// ArmWait for the record under its lock; a failure names the operation and
// the refnum.
MgErr ArmWaitFor(RelaunchData* record, bool abort, int32_t timeout, char const* operation);

// A queue operation that completes at once, without its record's lock. A
// waker reaches a record only while a unit lists it, and only the locked
// path below lists one: the owner's mustWait of 0 says its last operation
// left the record in no list (a wait on several is withdrawn first). A late
// time-out may still read the refnum under the lock, so that field must
// already hold the operation's. now(&done) leaves done false and changes
// nothing when the caller would have to wait. True when it finished, *err
// then being what RunParkable would have given.
template <class Now>
bool RunAtOnce(RelaunchData* record, QElement* element, MagicCookie_t refnum, int32_t copy, void* destination,
               MgErr* err, Now&& now) {
    if (!record || record->mustWait != 0 || record->refnum != refnum)
        return false;
    WithdrawFromUnits(record);
    bool done = false;
    MgErr const e = MechGuarded([&] { return now(&done); });
    if (!done)
        return false;
    record->element = element;
    record->copy = copy;
    record->destination = destination;
    record->refnumList = nullptr;
    record->claimed = 0;
    record->wakeStatus = 0;
    record->releaseStatus = 0;
    record->sequence = 0;
    *err = e ? e : kMechNoWait;
    return true;
}

// An operation that may park: withdrawn from whatever a wait on several
// left behind, then op under the record's lock, then ArmWait.
template <class Op>
MgErr RunParkable(RelaunchData* record, QElement* element, int32_t timeout, char const* operation, Op&& op) {
    if (!record)
        return mgArgErr;
    WithdrawFromUnits(record);
    RelaunchDataMutexAcq(record);
    MgErr err = MechGuarded(op);
    if (!err)
        err = ArmWaitFor(record, MechAborting(element), timeout, operation);
    RelaunchDataMutexRel(record);
    return err;
}
