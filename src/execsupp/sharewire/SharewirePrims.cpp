#include "execsupp/sharewire/SharewirePrims.h"

#include <cstring>
#include <string>

#include "data/core/FlatTDForms.h"
#include "exec/dataspace/CleanupTable.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/sched/ExecAtomics.h"
#include "execsupp/sharewire/DiagramSW.h"
#include "execsupp/sharewire/DiagramSWGlobals.h"
#include "execsupp/sharewire/SharewireURL.h"
#include "execsupp/values/RefObjList.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "execsupp/SharewirePrims";
// The longest wait of a write for 'write begin' or 'write end' without a time-out.
constexpr int32_t kSWWriteWaitDefault = 10000;

void Report(char const* text, _DebugOutputLevel level = kDWarn) {
    DebugStream(kModule, __LINE__, _rcsid_, level) << text;
}

void Check(bool fault, char const* text) {
    if (fault)
        Report(text);
}

// A handle freed when it goes.
struct OwnedText {
    OwnedText() = default;
    OwnedText(OwnedText const&) = delete;
    OwnedText& operator=(OwnedText const&) = delete;
    ~OwnedText() {
        if (h)
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
    }
    LStrHandle h = nullptr;
};

bool SameText(LStrHandle a, LStrHandle b) {
    return a && b && LHStrLen(a) == LHStrLen(b) && std::memcmp((*a)->str, (*b)->str, LHStrLen(a)) == 0;
}

MgErr CopyText(LStrHandle from, LStrHandle* to) {
    return LStrFromPtr(to, LHStrLen(from), from ? (*from)->str : nullptr);
}

MgErr ResourceName(void* input, LStrHandle* name) {
    return CopyRsrcObjNameToStr(static_cast<MagicCookie_t const*>(input), name, -1);
}

DiagramSW* Lookup(uint32_t refnum, MgErr* err) {
    DiagramSW* object = nullptr;
    *err = gSWCookieJar.GetCookieInfo(refnum, &object);
    if (*err == mgNoErr && !object)
        *err = mgArgErr;
    return *err == mgNoErr ? object : nullptr;
}

void ClearTimedOut(DiagramSWParamBlock* pb) {
    if (pb && pb->timedOut)
        *pb->timedOut = 0;
}

YKSWStatus LibraryStatus(DiagramSW* object, HRESULT* result = nullptr, HRESULT* error = nullptr) {
    YKSWStatus status = kSWStatusConnecting;
    HRESULT const r = object->GetLastStatus(nullptr, &status, error, nullptr);
    if (result)
        *result = r;
    return status;
}

bool NotConnected(YKSWStatus status) {
    return status == kSWStatusConnecting || status == kSWStatusReconnecting;
}

MgErr StartConnecting(DiagramSW* object, int32_t timeout, DiagramSWParamBlock* pb) {
    if (object->m_buffer)
        object->m_buffer->Reset(1);
    object->m_waitingFor = kSWWaitingForConnection;
    MgErr const err = object->ScheduleOccurrence(timeout, pb);
    if (err == kSWPending) {
        pb->result = kSWPending;
        DiagramSW::PostStartConnect(object->m_refnum);
    } else {
        object->m_waitingFor = kSWWaitingForNothing;
    }
    return err;
}

// Makes, registers and initializes an object, with the lock held; null when
// that failed (the lock is released around undoing it).
DiagramSW* NewDiagramSW() {
    auto* object = new DiagramSW;
    if (object->Initialize(0) == mgNoErr)
        return object;
    if (object->m_refnum) {
        gSWCookieJar.DisposeCookie(object->m_refnum);
        RTSetCleanupProc(DiagramSW::DiagramSWCleanup, object->m_refnum, kCleanupRemove);
    }
    ThMutexRelease(gDiagramSWMutex);
    object->Disconnect();
    object->Release();
    ThMutexAcquire(gDiagramSWMutex);
    return nullptr;
}

MgErr DoOpen(DiagramSW* object, LStrHandle url, DiagramSWParamBlock* pb) {
    if (MgErr const err = object->LibraryError())
        return err;
    object->m_activity = kSWOpening;
    object->m_accessMode = pb->accessMode;
    MgErr err = CopyText(url, &object->m_url);
    bool changed = false;
    if (err == mgNoErr)
        err = ParseURLOptions(object, &changed);
    if (err == mgNoErr)
        err = StartConnecting(object, pb->timeout, pb);
    if (err != mgNoErr && err != kSWPending) {
        Check(object->m_waitingFor != kSWWaitingForNothing,
              "State machine is not reset when there is error in opening connection\n");
        object->m_activity = kSWNoActivity;
    }
    return err;
}

// The URL of a resource name: "quillet:" and the name as a path of this
// machine when the calling thread runs a node, else the name.
MgErr ResourceURL(void* input, LStrHandle* url) {
    OwnedText name;
    if (MgErr const err = ResourceName(input, &name.h))
        return err;
    ExecContext* const context = GetCurrentEC();
    QElement* const element = context ? RelaxedLoad(context->current) : nullptr;
    OwnedText resolved;
    LStrHandle text = name.h;
    if (element && ResolveLocalURL(name.h, &resolved.h, element) == mgNoErr)
        text = resolved.h;
    std::string full = kSWResourceScheme;
    if (text)
        full.append(reinterpret_cast<char const*>((*text)->str), static_cast<std::size_t>(LHStrLen(text)));
    return LStrFromPtr(url, static_cast<int32_t>(full.size()), full.data());
}

// The object of a read or write, with the lock held.
MgErr GetDiagramSW(void* input, int32_t kind, DiagramSWParamBlock* pb, DiagramSW** out) {
    *out = nullptr;
    MgErr err = mgNoErr;
    if (kind == kSWInputRefnum) {
        DiagramSW* const object = input ? Lookup(*static_cast<uint32_t const*>(input), &err) : nullptr;
        if (!object)
            return err != mgNoErr ? err : mgArgErr;
        pb->refnum = object->m_refnum;
        *out = object;
        return mgNoErr;
    }
    if (kind == kSWInputURL) {
        if (!input || LHStrLen(*static_cast<LStrHandle const*>(input)) == 0)
            return kSWEmptyURLErr;
    } else {
        OwnedText name;
        if (ResourceName(input, &name.h) != mgNoErr || LHStrLen(name.h) == 0)
            return kSWEmptyURLErr;
    }
    DiagramSW* kept = pb->refnum ? Lookup(pb->refnum, &err) : nullptr;
    if (kept && !kept->m_cleanedUp) {
        *out = kept;
        return mgNoErr;
    }
    DiagramSW* const made = NewDiagramSW();
    pb->refnum = made ? made->m_refnum : 0;
    *out = made;
    return made ? mgNoErr : mFullErr;
}

MgErr Mapped(HRESULT result) {
    return SWResult::HResultToMgErr(result);
}

// The first step of read and write: a changed URL connects again; else the
// library's status decides. *gone: the object left while the lock was free.
MgErr ConnectIfNeeded(DiagramSW* object, void* input, int32_t kind, DiagramSWParamBlock* pb, bool* gone) {
    *gone = false;
    if (kind != kSWInputURL && kind != kSWInputResource && kind != kSWInputRefnum)
        return mgArgErr;
    if (MgErr const err = object->LibraryError())
        return err;
    bool changed = false;
    if (kind == kSWInputResource) {
        OwnedText name;
        if (MgErr const err = ResourceName(input, &name.h))
            return err;
        if (!SameText(name.h, object->m_url)) {
            if (MgErr const err = CopyText(name.h, &object->m_url))
                return err;
            if (MgErr const err = MakeActualURL(object, pb))
                return err;
            changed = true;
        }
    } else if (kind == kSWInputURL) {
        LStrHandle const url = *static_cast<LStrHandle const*>(input);
        if (!SameText(url, object->m_url)) {
            if (MgErr const err = CopyText(url, &object->m_url))
                return err;
            if (MgErr const err = ParseURLOptions(object, &changed))
                return err;
        }
    }
    int32_t const timeout = pb->timeout ? pb->timeout : gSWWriteTimeout;
    if (changed) {
        object->m_accessMode |= pb->accessMode;
        return StartConnecting(object, timeout, pb);
    }
    HRESULT result = S_OK;
    YKSWStatus const status = LibraryStatus(object, &result);
    if (result < 0)
        return Mapped(result);
    if (object->m_deferredResult != S_OK) {
        MgErr const err = Mapped(object->m_deferredResult);
        object->m_deferredResult = S_OK;
        return err;
    }
    switch (status) {
        case kSWStatusConnecting:
        case kSWStatusReconnecting:
            return kSWConnectingErr;
        case kSWStatusActive:
            return mgNoErr;
        case kSWStatusUpdated: {
            uint32_t const refnum = object->m_refnum;
            int32_t const mode = pb->accessMode;
            object->AddRef();
            ThMutexRelease(gDiagramSWMutex);
            HRESULT const updated = object->Update(mode);
            ThMutexAcquire(gDiagramSWMutex);
            MgErr err = mgNoErr;
            *gone = Lookup(refnum, &err) != object;
            object->Release();
            return *gone ? (err != mgNoErr ? err : mgArgErr) : Mapped(updated);
        }
        case kSWStatusClosed:
            Check(object->m_waitingFor != kSWWaitingForNothing, "Reconnecting when waiting for something\n");
            return StartConnecting(object, timeout, pb);
        default:
            return mgNoErr;
    }
}

MgErr DoRead(DiagramSW* object, DiagramSWParamBlock* pb) {
    int32_t const t = pb->timeout;
    bool const w = pb->waitForUpdated != 0;
    bool const fresh = object->m_buffer && object->m_buffer->FreshDataAvailable() != 0;
    Check(object->m_waitingFor != kSWWaitingForNothing, "Read is invoked when waiting for something\n");
    bool const needed = (w && !fresh) || (!w && !object->m_hasData);
    if (needed && t != 0) {
        if (NotConnected(LibraryStatus(object))) {
            Check(object->m_activity != kSWReading, "Read is invoked when other activity is in progress\n");
            object->m_waitingFor = kSWWaitingForConnection;
        } else {
            object->m_waitingFor = kSWWaitingForNewData;
        }
        MgErr const err = object->ScheduleOccurrence(t, pb);
        pb->result = err;
        if (err != kSWPending) {
            object->m_activity = kSWNoActivity;
            object->m_waitingFor = kSWWaitingForNothing;
        }
        return err;
    }
    bool const timedOut = t == 0 && needed;
    object->UpdateDataOutputTerminal(timedOut, pb);
    if (pb->timedOut)
        *pb->timedOut = timedOut ? 1 : 0;
    object->m_activity = kSWNoActivity;
    pb->result = mgNoErr;
    return mgNoErr;
}

// The wait for the connection's 'write begin' or 'write end' after SetFlexData.
void ParkWrite(DiagramSW* object, DiagramSWParamBlock* pb) {
    int32_t const waiting = object->m_waitingFor;
    Check(waiting != kSWWaitingForWriteBegin && waiting != kSWWaitingForWriteEnd,
          "SetFlexData returns with unexpected state");
    Check(!object->m_pb, "Write is set sleeping with dereferenced parameter block\n");
    Check(object->m_pb && object->m_pb != pb, "Write is set sleeping with mismatched pb\n");
    Check(waiting == kSWWaitingForWriteEnd && pb->timeout == 0, "Asynchronous write waiting for /'write end/'");
    object->m_pb = nullptr;
    pb->result = object->ScheduleOccurrence(pb->timeout ? pb->timeout : kSWWriteWaitDefault, pb);
    if (pb->result != kSWPending) {
        object->m_activity = kSWNoActivity;
        object->m_waitingFor = kSWWaitingForNothing;
        object->m_pb = nullptr;
    }
}

void FinishWrite(DiagramSW* object, DiagramSWParamBlock* pb) {
    Check(object->m_activity != kSWWriting, "Write should be in process\n");
    switch (object->m_waitingFor) {
        case kSWWaitingForNothing:
            Check(object->m_pb != nullptr, "Finishing write with unexpected parameter block\n");
            Check(pb->result == kSWPending, "Write is set sleeping unexpectedly\n");
            object->m_activity = kSWNoActivity;
            break;
        case kSWWaitingForWriteAck:
            Check(!object->m_pb, "Finishing write with parameter block dereferenced unexpectedly\n");
            Check(object->m_pb && object->m_pb != pb, "Finishing write with mismatched pb\n");
            if (pb->timeout != 0)
                pb->result = kSWWriteNotAckedErr;
            object->m_activity = kSWNoActivity;
            object->m_waitingFor = kSWWaitingForNothing;
            object->m_pb = nullptr;
            break;
        default:
            ParkWrite(object, pb);
            break;
    }
}

MgErr DoClose(DiagramSW* object, DiagramSWParamBlock* pb) {
    if (MgErr const err = object->LibraryError())
        return err;
    if (object->m_activity != kSWNoActivity)
        return kSWInProgressErr;
    object->m_activity = kSWClosing;
    Check(object->m_waitingFor != kSWWaitingForNothing, "Closing connection when waiting for something\n");
    if (RTSetCleanupProc(DiagramSW::DiagramSWCleanup, object->m_refnum, kCleanupRemove) == 0)
        Report("RTSWireRefClose: could not remove DiagramSW::DiagramSWCleanup clean up proc", kDPrintf);
    if (pb->timeout != 0) {
        object->m_waitingFor = kSWWaitingForDisconnection;
        MgErr const err = object->ScheduleOccurrence(pb->timeout, pb);
        if (err == kSWPending) {
            pb->result = kSWPending;
            DiagramSW::PostStartDisconnect(object->m_refnum);
            return kSWPending;
        }
        object->m_waitingFor = kSWWaitingForNothing;
        DiagramSW::PostReleaseRefNum(object->m_refnum);
        return err;
    }
    DiagramSW::PostReleaseRefNum(object->m_refnum);
    return mgNoErr;
}

// The checks of read and write after finding the object; 0 to go on.
MgErr ReadChecks(DiagramSW* object, int32_t kind) {
    if (kind != kSWInputRefnum)
        return mgNoErr;
    if (!(object->m_accessMode & kSWRead))
        return kSWReadOnlyErr;
    switch (object->m_waitingFor) {
        case kSWWaitingForNothing:
            return mgNoErr;
        case kSWWaitingForConnecting:
        case kSWWaitingForConnection:
            return kSWConnectingErr;
        case kSWWaitingForNewData:
            return kSWWaitingDataErr;
        default:
            return kSWBusyOtherErr;
    }
}

MgErr WriteChecks(DiagramSW* object, int32_t kind) {
    return kind == kSWInputRefnum && !(object->m_accessMode & kSWWrite) ? kSWWriteOnlyErr : mgNoErr;
}

using Checks = MgErr (*)(DiagramSW* object, int32_t kind);
using Step = MgErr (*)(DiagramSW* object, DiagramSWParamBlock* pb);

// Read and write: find the object, check it, start the activity, connect
// when needed, then the step. The lock is held throughout but for the
// library calls.
MgErr ReadOrWrite(void* input, int32_t kind, DiagramSWParamBlock* pb, int32_t activity, Checks checks, Step step,
                  char const* unexpected) {
    if (!pb)
        return mgArgErr;
    ThMutexLock lock(gDiagramSWMutex);
    ClearTimedOut(pb);
    DiagramSW* object = nullptr;
    MgErr const found = GetDiagramSW(input, kind, pb, &object);
    Check(found != mgNoErr && object != nullptr, unexpected);
    if (!object)
        return found;
    if (object->m_activity != kSWNoActivity)
        return kSWInProgressErr;
    if (MgErr const err = checks(object, kind))
        return err;
    pb->result = mgNoErr;
    object->m_activity = activity;
    bool gone = false;
    MgErr const err = ConnectIfNeeded(object, input, kind, pb, &gone);
    if (gone)
        return err;
    if (err == mgNoErr || err == kSWConnectingErr)
        return step(object, pb);
    if (err != kSWPending)
        object->m_activity = kSWNoActivity;
    return err;
}

}  // namespace

int32_t SWAccessModeOf(int32_t mode) {
    static constexpr int32_t kModes[] = {3, 69, 7, 11, 15};
    return mode >= 0 && mode < 5 ? kModes[mode] : 7;
}

MgErr SWDoWrite(DiagramSW* object, DiagramSWParamBlock* pb) {
    if (!pb) {
        Report("Invoking write without parameter block\n");
        return mgArgErr;
    }
    YKSWStatus const status = LibraryStatus(object);
    Check(object->m_waitingFor != kSWWaitingForNothing, "write is invoked when DiagramSW is waiting for something\n");
    Check(object->m_pb && object->m_pb != pb, "write is invoked with unexpected parameter block\n");
    Check(object->m_activity != kSWWriting, "Doing write when other activity is pending\n");
    object->m_writeTimedOut = 0;
    object->m_setFlexDataDone = 0;
    if (NotConnected(status)) {
        object->m_waitingFor = kSWWaitingForConnection;
        pb->result = object->ScheduleOccurrence(pb->timeout ? pb->timeout : gSWWriteTimeout, pb);
        if (pb->result != kSWPending) {
            object->m_activity = kSWNoActivity;
            object->m_waitingFor = kSWWaitingForNothing;
        }
        return pb->result;
    }
    MgErr err = pb->data && pb->typeMap ? mgNoErr : mgArgErr;
    if (err == mgNoErr)
        err = object->m_value.SetContents(pb->data, DSTMEntryTD(pb->typeMap, pb->typeIndex), 0, 0, 0);
    if (err != mgNoErr) {
        object->m_activity = kSWNoActivity;
        pb->result = err;
        return err;
    }
    object->m_pb = pb;
    object->m_waitingFor = kSWWaitingForWriteAck;
    uint32_t const refnum = object->m_refnum;
    object->AddRef();
    ThMutexRelease(gDiagramSWMutex);
    MgErr const mapped = Mapped(object->SetFlexData(&object->m_value));
    ThMutexAcquire(gDiagramSWMutex);
    Check(object->m_writeTimedOut != 0, "Write timed out unexpectedly\n");
    Check(object->m_setFlexDataDone != 0, "SetFlexData is done too early\n");
    object->m_setFlexDataDone = 1;
    MgErr jarErr = mgNoErr;
    if (Lookup(refnum, &jarErr) != object) {
        pb->result = mapped != mgNoErr ? mapped : jarErr != mgNoErr ? jarErr : mgArgErr;
    } else if (mapped != mgNoErr) {
        object->m_pb = nullptr;
        object->m_activity = kSWNoActivity;
        object->m_waitingFor = kSWWaitingForNothing;
        pb->result = mapped;
    } else {
        FinishWrite(object, pb);
    }
    object->Release();
    return pb->result;
}

extern "C" {

MgErr RTSWireRefOpen(uint32_t* refnum, void* input, int32_t kind, int32_t mode, int32_t timeout,
                     DiagramSWParamBlock* pb) {
    if (kind == kSWInputURL && (!input || LHStrLen(*static_cast<LStrHandle const*>(input)) == 0))
        return kSWEmptyURLErr;
    if (!pb)
        return mgArgErr;
    if (timeout == 0)
        return kSWConnectTimedOut;
    ThMutexLock lock(gDiagramSWMutex);
    DiagramSW* const object = NewDiagramSW();
    if (!object)
        return mFullErr;
    if (refnum)
        *refnum = object->m_refnum;
    pb->refnum = object->m_refnum;
    if (object->m_activity != kSWNoActivity)
        return kSWInProgressErr;
    pb->timeout = timeout;
    pb->accessMode = SWAccessModeOf(mode);
    if (kind == kSWInputURL)
        return DoOpen(object, *static_cast<LStrHandle*>(input), pb);
    OwnedText url;
    if (MgErr const err = ResourceURL(input, &url.h))
        return err;
    return DoOpen(object, url.h, pb);
}

MgErr RTSWireRefClose(uint32_t refnum, int32_t timeout, DiagramSWParamBlock* pb) {
    if (!pb)
        return mgArgErr;
    ThMutexLock lock(gDiagramSWMutex);
    ClearTimedOut(pb);
    MgErr err = mgNoErr;
    DiagramSW* const object = Lookup(refnum, &err);
    if (!object)
        return err;
    pb->refnum = refnum;
    pb->timeout = timeout;
    return DoClose(object, pb);
}

MgErr RTSWireRefRead(void* input, int32_t kind, int32_t timeout, int32_t waitForUpdated, DiagramSWParamBlock* pb) {
    if (pb) {
        pb->timeout = timeout;
        pb->waitForUpdated = waitForUpdated;
    }
    return ReadOrWrite(input, kind, pb, kSWReading, ReadChecks, DoRead,
                       "Exiting Read primitive with unexpected DiagramSW\n");
}

MgErr RTSWireRefWrite(void* input, int32_t kind, int32_t timeout, DiagramSWParamBlock* pb) {
    if (pb) {
        pb->timeout = timeout;
        pb->waitForUpdated = 0;
    }
    return ReadOrWrite(input, kind, pb, kSWWriting, WriteChecks, SWDoWrite,
                       "Exiting Write primitive with unexpected DiagramSW\n");
}

}  // extern "C"
