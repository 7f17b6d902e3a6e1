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
#include "typedesc/core/DSTM.h"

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
