/*
 * Enables, disables, discards and waits for queued VISA events on refnums, and mirrors the enabled
 * types in the session record's list. Enable and disable hold the registry lock across the library
 * call because they change that list. Discard and wait copy the session and types under the lock
 * and call the library without it, so a long wait does not block the registry. A delivered event
 * context becomes a refnum of its own. Returned statuses mix negative VISA errors with positive
 * manager errors, hence tests for nonzero beside tests for negative.
 */
#include "IO/instruments/VisaEvents.h"

#include <atomic>
#include <string>
#include <vector>

#include "IO/instruments/VisaEventList.h"
#include "IO/instruments/VisaLib.h"
#include "IO/instruments/VisaNames.h"
#include "IO/instruments/VisaOps.h"
#include "IO/instruments/VisaOpsSupport.h"
#include "IO/instruments/VisaSessions.h"
#include "manager/text/StringLStr.h"
#include "manager/threads/ThreadManager.h"
#include "manager/time/TimeManager.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "typedesc/refnum/TDIORefnumKinds.h"

namespace {

std::atomic<int32_t> s_eventCounter{1};

// Only the low 16 bits are compared with kViAllMech, the same bits the callers later cast to
// uint16_t, so a value sign-extended to 32 bits is accepted too.
bool QueueOrAll(uint32_t mechanism) {
    return mechanism == kViQueue || (mechanism & 0xFFFFu) == kViAllMech;
}

// What a call needs of the refnum's record, copied under the lock.
struct EventTarget {
    ViStatus found = kViSuccess;
    ViSession session = 0;
    std::string name;
    std::vector<ViEventType> types;
};

EventTarget TargetOf(uint32_t refnum, TDR const* type) {
    EventTarget target;
    RefObjLock const lock;
    VisaSessionRecord* rec = nullptr;
    target.found = VFindSesnRecord(refnum, type, &rec, false);
    if (target.found >= 0) {
        target.session = rec->session;
        target.name = VLStrText(rec->name);
        target.types = VListedEventTypes(rec->eventList);
    }
    return target;
}

// Scans the types with zero waits until one delivers, again and again until
// wait ms have passed, sleeping between scans.
ViStatus WaitOnListed(ViSession session, std::vector<ViEventType> const& types, uint32_t wait, ViEventType* outType,
                      ViEvent* context) {
    uint32_t const start = MilliSecs();
    uint32_t const end = start + wait;
    for (;;) {
        // The scan comes before the clock test, so a wait of 0 still scans once. Any negative
        // status, not just a time-out, moves on to the next type, and earlier types win when
        // several events are queued.
        for (ViEventType const type : types)
            if (VisaCall(kViWaitOnEvent, session, type, uint32_t{0}, outType, context) >= 0)
                return kViSuccess;
        uint32_t const now = MilliSecs();
        int32_t const left = MillisecCmp(end, now);
        if (left <= 0)
            return kViErrorTmo;
        // The last sleep is cut to the time left: with a wait of 25 the scans fall at about 0, 10,
        // 20 and 25 ms, and the time-out follows the last one.
        uint32_t const step = static_cast<uint32_t>(left) < kVisaEventPollMs ? left : kVisaEventPollMs;
        ThSleepUntil(now + step, now);
    }
}

// The context as the event refnum of the resource: a session of the
// refnum's type whose close removes the refnum.
ViStatus NameEvent(std::string const& name, ViEvent context, TDR const& type, uint32_t* eventRefnum) {
    LStrHandle text = nullptr;
    if (LStrFromPtr(&text, static_cast<int32_t>(name.size()), name.data()) != mgNoErr)
        return mFullErr;
    // One hold of the lock covers making the refnum, attaching the context and setting the flag,
    // so no other holder of it sees a half-made event refnum.
    RefObjLock const lock;
    MgErr err = CreateEventSession(text, eventRefnum, type);
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    if (!err)
        err = VNewSesnCore(nullptr, context, eventRefnum, nullptr, false);
    if (err) {
        *eventRefnum = 0;
        return err;
    }
    if (VisaSessionRecord* const rec = VRecordOf(*eventRefnum))
        rec->flags |= kVisaFlagEventContext;
    return kViSuccess;
}

}  // namespace

MgErr CreateEventSession(LStrHandle resourceName, uint32_t* refnum, TDR const& type) {
    // With the counter at 1, "GPIB0::5::INSTR" gives "GPIB0::5::INSTREvent (1)"; no space
    // separates the name from the suffix.
    std::string const text =
        VLStrText(resourceName) + "Event (" + std::to_string(s_eventCounter.fetch_add(1)) + ")";
    LStrHandle name = nullptr;
    if (LStrFromPtr(&name, static_cast<int32_t>(text.size()), text.data()) != mgNoErr)
        return mFullErr;
    *refnum = 0;
    MgErr const err = RefObjFindOrAdd(name, refnum, type, false, false, nullptr);
    DSDisposeHandle(reinterpret_cast<UHandle>(name));
    return err;
}

extern "C" {

ViStatus VisaEnableEvent(uint32_t refnum, ViEventType type, uint32_t mechanism, uint32_t, DSTM const* map,
                         int32_t entry) {
    if (ViStatus const status = VisaEnsureLoaded())
        return status;
    if (type == kViEventIoCompletion)
        return kViErrorInvEvent;
    if (mechanism == kViHndlr || mechanism == kViSuspendHndlr)
        return kViErrorNsupMech;
    if (mechanism != kViQueue)
        return kViErrorInvMech;
    RefObjLock const lock;
    VisaSessionRecord* rec = nullptr;
    ViStatus const found = VFindEntrySesnRecord(refnum, map, entry, &rec, false);
    if (found < 0)
        return found;
    // VisaCall deduces the library function's signature from the argument types, so the braces
    // matter: a plain int here would call through a different function type.
    ViStatus const status = VisaCall(kViEnableEvent, rec->session, type, uint16_t{kViQueue}, uint32_t{0});
    // Only a status of exactly 0 lists the type; positive answers, such as 15 for an unbound
    // function, go back with the list unchanged.
    if (status == kViSuccess)
        if (MgErr err = VAddEnabledEvent(&rec->eventList, type))
            return err;
    return status;
}

ViStatus VisaDisableEvent(uint32_t refnum, ViEventType type, uint32_t mechanism, DSTM const* map, int32_t entry) {
    if (ViStatus const status = VisaEnsureLoaded())
        return status;
    if (!QueueOrAll(mechanism))
        return kViErrorInvMech;
    RefObjLock const lock;
    VisaSessionRecord* rec = nullptr;
    ViStatus const found = VFindEntrySesnRecord(refnum, map, entry, &rec, false);
    if (found < 0)
        return found;
    auto const mech = static_cast<uint16_t>(mechanism);
    if (type == kViAllEnabledEvents) {
        ViStatus firstFailure = kViSuccess;
        ViStatus last = kViSuccess;
        // Each listed type is tried even after a failure, and the first failure wins: statuses 0,
        // -5, 0 return -5. Without a failure the last status is returned if positive, else the
        // lookup's, which is also the answer for an empty list.
        for (ViEventType const listed : VListedEventTypes(rec->eventList)) {
            last = VisaCall(kViDisableEvent, rec->session, listed, mech);
            if (last < 0 && firstFailure == kViSuccess)
                firstFailure = last;
        }
        VDisposeEventList(&rec->eventList);
        return firstFailure < 0 ? firstFailure : last > 0 ? last : found;
    }
    if (type == kViEventIoCompletion)
        return kViErrorInvEvent;
    ViStatus const status = VisaCall(kViDisableEvent, rec->session, type, mech);
    if (status < 0 || !rec->eventList)
        return status;
    MgErr const removed = VRemoveEnabledEvent(&rec->eventList, type);
    return removed > 0 ? removed : status;
}

ViStatus VisaDiscardEvents(uint32_t refnum, ViEventType type, uint32_t mechanism, DSTM const* map, int32_t entry) {
    if (ViStatus const status = VisaEnsureLoaded())
        return status;
    if (!QueueOrAll(mechanism))
        return kViErrorInvMech;
    if (type == kViEventIoCompletion)
        return kViErrorInvEvent;
    TDR storage;
    EventTarget const target = TargetOf(refnum, VEntryType(map, entry, &storage));
    if (target.found < 0)
        return target.found;
    auto const mech = static_cast<uint16_t>(mechanism);
    if (type != kViAllEnabledEvents)
        return VisaCall(kViDiscardEvents, target.session, type, mech);
    // Starting from the lookup's status gives an empty list an answer. Unlike disabling, the loop
    // stops at the first failure and leaves the later types alone.
    ViStatus status = target.found;
    for (ViEventType const listed : target.types)
        if ((status = VisaCall(kViDiscardEvents, target.session, listed, mech)) < 0)
            break;
    return status;
}

ViStatus VisaWaitOnEvent(uint32_t refnum, ViEventType type, uint32_t timeout, DSTM const* map, int32_t entry,
                         ViEventType* outType, uint32_t* eventRefnum, VisaIOState* state) {
    bool const polling = state && state->mode >= kVisaIOStart && state->mode <= kVisaIOAbort;
    // Cleared before the early returns, so a call that fails its checks is not taken for one still
    // pending.
    if (polling)
        state->pending = 0;
    uint32_t const wait = polling ? 0 : timeout;
    if (ViStatus const status = VisaEnsureLoaded())
        return status;
    if (eventRefnum)
        *eventRefnum = 0;
    if (!refnum)
        return mgArgErr;
    EventTarget const target = TargetOf(refnum, nullptr);
    if (target.found < 0)
        return target.found;
    ViEventType localType = 0;
    ViEventType* const typeOut = outType ? outType : &localType;
    ViEvent context = 0;
    ViEvent* const contextOut = eventRefnum ? &context : nullptr;
    ViStatus status;
    // All enabled events means the types in the record's list, not the library's own wildcard.
    // VisaEnableEvent refuses to list I/O completion, so such a wait does not take the engine's
    // completion events.
    if (type == kViAllEnabledEvents && !target.types.empty())
        status = WaitOnListed(target.session, target.types, wait, typeOut, contextOut);
    else if (type == kViAllEnabledEvents)
        status = kViErrorNEnabled;
    else if (type == kViEventIoCompletion)
        status = kViErrorInvEvent;
    else
        status = VisaCall(kViWaitOnEvent, target.session, type, wait, typeOut, contextOut);
    if (polling && status < 0) {
        uint32_t const now = MilliSecs();
        // The deadline is set after the first poll, and only if that poll failed. With a time-out
        // of 500 and the clock at 1000 it is 1500: a time-out at 1200 becomes pending with status
        // 0, one at 1500 is returned. Other errors are returned at once.
        if (state->mode == kVisaIOStart)
            state->deadline = timeout == kVisaNoDeadline ? kVisaNoDeadline : now + timeout;
        if (status == kViErrorTmo &&
            (state->deadline == kVisaNoDeadline || MillisecCmp(now, state->deadline) < 0)) {
            state->pending = 1;
            status = kViSuccess;
        }
    }
    if (status >= 0 && context && eventRefnum) {
        TDR storage;
        TDR const* const refType = VEntryType(map, entry, &storage);
        // Tested for nonzero because manager errors such as mFullErr are positive. After a failure
        // no refnum will close the context, so it is closed here.
        if (ViStatus const named = NameEvent(target.name, context, refType ? *refType : TDR(TDRVisaRefnum()),
                                             eventRefnum)) {
            VisaCall(kViClose, context);
            return named;
        }
    }
    return status;
}

ViStatus VisaGetUSBIntData(ViEvent context, DSHandle* array) {
    VisaEnsureLoaded();
    DSHandle local = nullptr;
    DSHandle* const out = array ? array : &local;
    ViStatus status;
    if (!context) {
        if (*out && **out)
            *reinterpret_cast<int32_t*>(**out) = 0;
        status = kViErrorInvObject;
    } else {
        // The size is read first, into the 16 bits the attribute fills, so that the array is large
        // enough before the library writes the data into it.
        uint16_t size = 0;
        status = VisaCall(kViGetAttribute, context, ViAttr{kViAttrUsbIntrSize}, static_cast<void*>(&size));
        if (status >= 0 && VOpSizeArray(out, kVisaWidth8, size) != mgNoErr)
            status = mFullErr;
        else if (status >= 0)
            status = VisaCall(kViGetAttribute, context, ViAttr{kViAttrUsbRecvIntrData},
                              static_cast<void*>(VOpArrayData(*out)));
    }
    if (local)
        DSDisposeHandle(reinterpret_cast<UHandle>(local));
    return status;
}

}  // extern "C"
