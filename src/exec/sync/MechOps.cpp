#include "exec/sync/MechOps.h"

#include "exec/sched/ExecVIServices.h"
#include "exec/sync/EventOracle.h"
#include "exec/sync/MechEntry.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/time/TimeManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "execsupp/MechFactoryCWrap";

MgErr Missing(MechFactory* factory, char const* what) {
    if (factory)
        return mgNoErr;
    DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << what << " not initialized. Why?";
    return kMechFactoryMissing;
}

MgErr Obtain(MechFactory* factory, char const* what, DSHeader* ds, LStrHandle* name, DSTM const* map, int32_t index,
             int32_t create, uint8_t* created, MagicCookie_t* refnum, RTCleanupProc release, int32_t maximum,
             int32_t lossy) {
    if (MgErr err = Missing(factory, what))
        return err;
    if (!refnum)
        return mgArgErr;
    TDR const type = MechTypeOf(map, index);
    MgErr const err = MechGuarded([&] {
        return factory->ObtainMech(MechContextOf(ds), name, type, create == 1, created, refnum, release, maximum,
                                   lossy);
    });
    if (err)
        *refnum = 0;
    return err;
}

MgErr Release(MechFactory* factory, DSHeader* ds, MagicCookie_t refnum, int32_t force, void* output,
              DSTM const* map, int32_t index, LStrHandle* name, RTCleanupProc release) {
    if (!factory)
        return kMechFactoryMissing;
    if (!refnum)
        return mgArgErr;
    TDR const type = MechTypeOf(map, index);
    return MechGuarded([&] {
        return factory->ReleaseMech(MechContextOf(ds), refnum, force != 0, type, output, name, release);
    });
}

MgErr Flush(MechFactory* factory, DSHeader* ds, MagicCookie_t refnum, DSTM const* map, int32_t index,
            void* output) {
    if (!factory)
        return kMechFactoryMissing;
    if (!refnum)
        return mgArgErr;
    TDR const type = MechTypeOf(map, index);
    return MechGuarded([&] { return factory->FlushMech(MechContextOf(ds), refnum, type, output); });
}

MgErr Fetch(MechFactory* factory, DSHeader* ds, MagicCookie_t refnum, void* destination, int32_t timeout,
            RelaunchData* record, QElement* element, int32_t copy, int32_t ignore, uint32_t* sequence,
            char const* operation) {
    if (!factory)
        return kMechFactoryMissing;
    MgErr done = mgNoErr;
    if (!sequence && RunAtOnce(record, element, refnum, copy, destination, &done, [&](bool* finished) {
            return factory->FetchNow(MechContextOf(ds), refnum, destination, copy, finished);
        }))
        return done;
    return RunParkable(record, element, timeout, operation, [&] {
        ResetRelaunchData(record, element, refnum, copy, destination, nullptr);
        if (factory == g_NMF && !sequence)
            return MgErr{mgArgErr};
        return factory->FetchTop(MechContextOf(ds), refnum, destination, record, ignore, sequence);
    });
}

MgErr TimeOutRecord(MechFactory* factory, RelaunchData* record, bool reader) {
    if (!factory)
        return kMechFactoryMissing;
    if (!record)
        return mgArgErr;
    // Read under the record's lock, which is not held while the unit's is
    // taken: a wake path holds the unit's and then takes the record's.
    MagicCookie_t refnum = 0, occurrence = 0;
    ReadRecordKey(record, &refnum, &occurrence);
    if (!refnum)
        return mgArgErr;
    return reader ? factory->TimeOutReader(refnum, occurrence) : factory->TimeOutWriter(refnum, occurrence);
}

// A copy of the datum for the user event of a notification, taken before
// the send moves the datum away; null when nobody registered. *lost tells
// that somebody did but there was no memory.
void* NotifierEventCopy(void const* data, TDR const& type, bool* lost) {
    *lost = false;
    if (!data || !EventOracleHasRegistration(0, kNotifierEventSource, kNotifierEventCode, 0, nullptr))
        return nullptr;
    MgErr err = mgNoErr;
    void* const copy = NewEventDataCopy(type, data, &err);
    *lost = copy == nullptr;
    return copy;
}

void PostNotifierEvent(MagicCookie_t refnum, void* copy, TDR const& type) {
    UserEventTypeRec* const typeRec = NewUserEventTypeRec(type);
    if (!typeRec) {
        DisposeEventDataCopy(type, copy);
        return;
    }
    UserEventFiredD const record(MilliSecs(), kNotifierEventSource, kNotifierEventCode, 0, refnum, typeRec, copy);
    ReleaseUserEventTypeRec(typeRec);
    EventPtr const event = EventPtr::Make<UserEventFiredEvent>(record);
    if (!event) {
        DisposeEventDataCopy(type, copy);
        return;
    }
    EventOracleDispatch(event, 0);
}

}  // namespace

ZBContext* MechContextOf(DSHeader const* ds) {
    return ds ? ExecVIContext(static_cast<VirtualInstrument const*>(ds->vi)) : nullptr;
}

MgErr MechStatus(MechFactory* factory, ZBContext* context, MagicCookie_t refnum, LStrHandle* name,
                 int32_t* readers, int32_t* writers, int32_t* count, int32_t* maximum, TDR const& type, void* output,
                 int32_t all) {
    MgErr err = factory ? MgErr{mgNoErr} : kMechFactoryMissing;
    if (!err && !refnum)
        err = mgArgErr;
    if (!err)
        return MechGuarded([&] {
            return factory->GetStatusOfMech(context, refnum, name, readers, writers, count, maximum, type, output,
                                            all);
        });
    for (int32_t* out : {readers, writers, count})
        if (out)
            *out = 0;
    if (maximum)
        *maximum = -1;
    if (name && *name) {
        DSDisposeHandle(reinterpret_cast<UHandle>(*name));
        *name = nullptr;
    }
    return err;
}

namespace {

MgErr ArmWaitCore(int32_t mustWait, bool abort, MagicCookie_t occurrence, OccHandler handler, int32_t timeout,
                  char const* operation, MagicCookie_t refnum) {
    if (!mustWait)
        return kMechNoWait;
    MgErr err = OnOccurrence(handler, 1);
    if (!err) {
        if (abort)
            FireOccurHdlr(handler);
        else if (timeout >= 0)
            err = OccurAtTime(occurrence, MilliSecs() + static_cast<uint32_t>(timeout));
    }
    if (err)
        DebugStream(kModule, __LINE__, _rcsid_, kDAbort)
            << "Occurrence or Occurrence Handler has been stomped (" << operation << ", refnum "
            << DbgFmtCookie(refnum) << ", error " << err << ")";
    return err;
}

}  // namespace

MgErr ArmWaitFor(RelaunchData* record, bool abort, int32_t timeout, char const* operation) {
    return ArmWaitCore(record->mustWait, abort, record->occurrence, static_cast<OccHandler>(record->handler), timeout,
                       operation, record->refnum);
}

extern "C" {

MgErr ArmWait(int32_t mustWait, int32_t abort, MagicCookie_t occurrence, uintptr_t handler, int32_t timeout) {
    return ArmWaitCore(mustWait, abort != 0, occurrence, static_cast<OccHandler>(handler), timeout, "ArmWait", 0);
}

MgErr NotifierObtain(DSHeader* ds, LStrHandle* name, DSTM const* map, int32_t index, int32_t create,
                     uint8_t* created, MagicCookie_t* refnum) {
    return Obtain(g_NMF, "notifiermechfactory", ds, name, map, index, create, created, refnum, NotifierRelease2, 1,
                  1);
}

MgErr QueueObtain(DSHeader* ds, LStrHandle* name, DSTM const* map, int32_t index, int32_t create,
                  uint8_t* created, MagicCookie_t* refnum, int32_t maximum) {
    return Obtain(g_QMF, "queuemechfactory", ds, name, map, index, create, created, refnum, QueueRelease2, maximum,
                  0);
}

MgErr NotifierRelease1(DSHeader* ds, MagicCookie_t refnum, int32_t force, void* output, DSTM const* map,
                       int32_t index, LStrHandle* name) {
    return Release(g_NMF, ds, refnum, force, output, map, index, name, NotifierRelease2);
}

MgErr QueueRelease1(DSHeader* ds, MagicCookie_t refnum, int32_t force, void* output, DSTM const* map,
                    int32_t index, LStrHandle* name) {
    return Release(g_QMF, ds, refnum, force, output, map, index, name, QueueRelease2);
}

MgErr QueueRelease2(uint32_t refnum) {
    if (!g_QMF)
        return kMechFactoryMissing;
    return refnum ? MechGuarded([&] { return g_QMF->ReleaseRefnum(refnum); }) : MgErr{mgArgErr};
}

MgErr NotifierRelease2(uint32_t refnum) {
    if (!g_NMF)
        return kMechFactoryMissing;
    return refnum ? MechGuarded([&] { return g_NMF->ReleaseRefnum(refnum); }) : MgErr{mgArgErr};
}

MgErr NotifierStatus(DSHeader* ds, MagicCookie_t refnum, LStrHandle* name, int32_t* waiting, DSTM const* map,
                     int32_t index, void* output) {
    return MechStatus(g_NMF, MechContextOf(ds), refnum, name, waiting, nullptr, nullptr, nullptr,
                      MechTypeOf(map, index), output, 1);
}

MgErr QueueStatus(DSHeader* ds, MagicCookie_t refnum, LStrHandle* name, int32_t* readers, int32_t* writers,
                  int32_t* count, int32_t* maximum, DSTM const* map, int32_t index, void* output,
                  uint8_t returnElements) {
    return MechStatus(g_QMF, MechContextOf(ds), refnum, name, readers, writers, count, maximum,
                      MechTypeOf(map, index), output, returnElements);
}

MgErr NotifierSend(DSHeader* ds, MagicCookie_t refnum, void* data, DSTM const* map, int32_t index) {
    if (!g_NMF)
        return kMechFactoryMissing;
    if (!refnum)
        return mgArgErr;
    TDR const type = MechTypeOf(map, index);
    bool lost = false;
    void* const copy = NotifierEventCopy(data, type, &lost);
    MgErr const err = MechGuarded([&] { return g_NMF->InsertMech(MechContextOf(ds), refnum, 0, data, nullptr); });
    if (err) {
        DisposeEventDataCopy(type, copy);
    } else if (copy) {
        PostNotifierEvent(refnum, copy, type);
    } else if (lost) {
        // The notification went out; only its event is lost, and a caller
        // retrying on an error would send it twice.
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "NotifierSend: no memory for the user event of notifier "
                                                        << DbgFmtCookie(refnum) << "; the event is lost";
    }
    return err;
}

MgErr NotifierWait(DSHeader* ds, MagicCookie_t refnum, void* destination, int32_t timeout, RelaunchData* record,
                   QElement* element, int32_t copy, int32_t ignorePrevious, uint32_t* sequence) {
    if (!sequence)
        return g_NMF ? MgErr{mgArgErr} : kMechFactoryMissing;
    return Fetch(g_NMF, ds, refnum, destination, timeout, record, element, copy, ignorePrevious, sequence,
                 "NotifierWait");
}

MgErr QueuePreview(DSHeader* ds, MagicCookie_t refnum, void* destination, int32_t timeout, RelaunchData* record,
                   QElement* element, int32_t copy) {
    return Fetch(g_QMF, ds, refnum, destination, timeout, record, element, copy, 0, nullptr, "QueuePreview");
}

MgErr QueueDequeue(DSHeader* ds, MagicCookie_t refnum, void* destination, int32_t timeout, RelaunchData* record,
                   QElement* element, int32_t copy) {
    return Fetch(g_QMF, ds, refnum, destination, timeout, record, element, copy, 0, nullptr, "QueueDequeue");
}

MgErr QueueEnqueue(DSHeader* ds, MagicCookie_t refnum, QElement* element, int32_t mode, void* data,
                   int32_t timeout, RelaunchData* record) {
    if (!g_QMF)
        return kMechFactoryMissing;
    MgErr done = mgNoErr;
    if (RunAtOnce(record, element, refnum, 0, data, &done, [&](bool* finished) {
            return g_QMF->InsertNow(MechContextOf(ds), refnum, mode, data, finished);
        }))
        return done;
    return RunParkable(record, element, timeout, "QueueEnqueue", [&] {
        ResetRelaunchData(record, element, refnum, 0, data, nullptr);
        return g_QMF->InsertMech(MechContextOf(ds), refnum, mode, data, record);
    });
}

MgErr QueueFlush(DSHeader* ds, MagicCookie_t refnum, DSTM const* map, int32_t index, void* output) {
    return Flush(g_QMF, ds, refnum, map, index, output);
}

MgErr NotifierCancel(DSHeader* ds, MagicCookie_t refnum, DSTM const* map, int32_t index, void* output) {
    return Flush(g_NMF, ds, refnum, map, index, output);
}

MgErr QueueTimeoutRead(RelaunchData* record) {
    return TimeOutRecord(g_QMF, record, true);
}

MgErr QueueTimeoutWrite(RelaunchData* record) {
    return TimeOutRecord(g_QMF, record, false);
}

MgErr NotifierTimeout(RelaunchData* record) {
    return TimeOutRecord(g_NMF, record, true);
}

MgErr NotifierSpecialTimeoutForMultiple(MagicCookie_t refnum, MagicCookie_t occurrence) {
    if (!g_NMF)
        return kMechFactoryMissing;
    return g_NMF->TimeOutReader(refnum, occurrence);
}

}  // extern "C"
