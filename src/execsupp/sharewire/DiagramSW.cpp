/*
 * Runs a data connection as a state machine on which diagram nodes sleep. An operation parks its
 * node through a parameter block in m_pb, with an occurrence as its timer, and m_waitingFor names
 * the event that ends the wait. Status and data callbacks, time-outs and posted procedures take
 * gDiagramSWMutex, find the object by refnum or occurrence cookie, and either move the wait on or
 * detach the block and requeue its node. Connecting and disconnecting run from posted procedures
 * with the lock released and a reference held.
 */
#include "execsupp/sharewire/DiagramSW.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "data/core/CopyData.h"
#include "data/core/NumericBuiltInTDs.h"
#include "data/core/FlatTDForms.h"
#include "data/viflex/CQLLStr.h"
#include "exec/dataspace/CleanupTable.h"
#include "exec/sched/ExecPosting.h"
#include "exec/sched/RunQueue.h"
#include "execsupp/sharewire/DiagramSWGlobals.h"
#include "execsupp/sharewire/WriteStatusText.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZBSubString.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/time/TimeManager.h"

static const char _rcsid_[] = "";

DiagramSWHooks gDiagramSWHooks;

namespace {

constexpr char kModule[] = "execsupp/DiagramSW";
// The longest status message read from the library.
constexpr int32_t kMaxMessage = 1024;
// The types of the attribute outputs.
constexpr int32_t kUInt32Code = 0x07;
constexpr int32_t kUInt64Code = 0x08;

void Report(char const* text, _DebugOutputLevel level = kDWarn) {
    DebugStream(kModule, __LINE__, _rcsid_, level) << text;
}

// The condition passed is the fault itself, not the expectation. A fault is only reported and the
// caller carries on, so code after a Check must still cope with the bad state, such as a null
// m_pb.
void Check(bool fault, char const* text) {
    if (fault)
        Report(text);
}

// A close that carries S_OK would reach a waiting node as success, so it becomes
// kSWConnectionFailed; other codes pass unchanged.
HRESULT DefaultFailure(HRESULT error) {
    return error == S_OK ? SWResult::MgErrToHResult(kSWConnectionFailed) : error;
}

// Null for a refnum no longer in the jar. No reference is added, so a caller that goes on using
// the object after releasing gDiagramSWMutex must add one first.
DiagramSW* Lookup(MagicCookie_t refnum) {
    DiagramSW* object = nullptr;
    return gSWCookieJar.GetCookieInfo(refnum, &object) == mgNoErr ? object : nullptr;
}

// Taking the refnum out of the jar leaves its reference to the caller, who must Release it; a
// second removal of the same refnum gets null.
DiagramSW* Remove(MagicCookie_t refnum) {
    DiagramSW* object = nullptr;
    return gSWCookieJar.DisposeCookie(refnum, &object) == mgNoErr ? object : nullptr;
}

void OccProc(uintptr_t cookie) {
    DiagramSW::OccCallback(static_cast<MagicCookie_t>(cookie));
}

int32_t ReleaseAndWakeupProc(intptr_t refnum, intptr_t pb, intptr_t timedOut, intptr_t) {
    DiagramSW::HandleReleaseAndWakeup(static_cast<MagicCookie_t>(refnum), reinterpret_cast<DiagramSWParamBlock*>(pb),
                                      static_cast<int32_t>(timedOut));
    return 0;
}

// A posted procedure of the refnum alone.
template <void (*Handle)(MagicCookie_t)>
int32_t RefnumProc(intptr_t refnum, intptr_t, intptr_t, intptr_t) {
    Handle(static_cast<MagicCookie_t>(refnum));
    return 0;
}

constexpr WPostedProc ReleaseRefNumProc = RefnumProc<DiagramSW::HandleReleaseRefNum>;
constexpr WPostedProc WriteAndWakeupProc = RefnumProc<DiagramSW::HandleWriteAndWakeup>;

void Post(WPostedProc proc, int32_t level, intptr_t a0, intptr_t a1 = 0, intptr_t a2 = 0) {
    ExecPostUserProc(proc, 0, 0, a0, a1, a2, 0, level, nullptr);
}

// The checks of a release, reported only.
void ReleaseChecks(DiagramSW const* object) {
    Check(object->m_activity != kSWNoActivity && object->m_activity != kSWClosing,
          "Releasing refnum with pending operation\n");
    Check(object->m_waitingFor != kSWWaitingForNothing, "Releasing refnum when waiting for something\n");
    Check(object->m_pb != nullptr, "Releasing refnum with parameter block reference\n");
}

bool IdMatches(WriteStatusParse parse, uint32_t id, uint32_t expected) {
    return parse == WriteStatusParse::kFound && id == expected;
}

}  // namespace

std::atomic<int32_t> gLiveObjects{0};

DiagramSW::DiagramSW() {
    gLiveObjects.fetch_add(1);
}

int32_t DiagramSW::LiveCount() {
    return gLiveObjects.load();
}

DiagramSW::~DiagramSW() {
    gLiveObjects.fetch_sub(1);
    Check(m_pb != nullptr, "Destroying DiagramSW with parameter block reference\n");
    Check(m_occCookie != 0, "m_occCookie is not reset\n");
    delete m_buffer;
    m_buffer = nullptr;
    for (LStrHandle text : {m_url, m_actualURL})
        if (text)
            DSDisposeHandle(reinterpret_cast<UHandle>(text));
}

MgErr DiagramSW::Initialize(int32_t accessMode) {
    m_accessMode = accessMode;
    m_refnum = gSWCookieJar.NewCookie(this);
    if (!m_refnum)
        return mFullErr;
    // The cleanup is registered with the refnum, not the pointer, so one that runs after the
    // release finds nothing. Failing to register it is reported but does not fail Initialize.
    if (RTSetCleanupProc(DiagramSWCleanup, m_refnum, kCleanupOutermostDS) == 0)
        Report("Initialize: could not setup DiagramSW:DiagramSWCleanup as the clean up proc", kDPrintf);
    m_buffer = CreateSharewireBuffer();
    return m_buffer ? mgNoErr : mFullErr;
}

// Ends a node's sleep by putting its queue element back in the run queue. The element is taken out
// of the block first, so waking the same block again queues nothing.
void DiagramSW::WakeupNode(int32_t timedOut, DiagramSWParamBlock* pb) {
    if (!pb) {
        Report("Updating timed out terminal without parameter block\n");
        return;
    }
    if (pb->timedOut)
        *pb->timedOut = timedOut > 0 ? 1 : 0;
    QElement* const element = pb->qElement;
    pb->qElement = nullptr;
    if (element)
        EnQRunQ(element);
}

// Parks pb on the object with an occurrence, a cookie that leads the handler back here, and the
// handler, each needing the one before. If a step fails, what was made is undone and m_pb stays
// untouched; otherwise m_pb holds the block until a completion, a detach or the time-out takes it.
MgErr DiagramSW::ScheduleOccurrence(int32_t timeout, DiagramSWParamBlock* pb) {
    Check(!pb, "Schedule occurrence without parameter block\n");
    if (!pb)
        return mgArgErr;
    Check(timeout == 0, "Schedule occurrence with zero timeout\n");
    Check(m_occCookie != 0, "Schedule occurrence with cookie reference\n");
    Check(pb->handler != 0, "Schedule occurrence with unexpected occurrence\n");
    Occurrence const occ = AllocOccur();
    MagicCookie_t const cookie = occ ? gOccCookieJar.NewCookie(this) : 0;
    OccHandler const handler = cookie ? AllocThreadSafeOccurHdlr(occ, OccProc, cookie) : 0;
    if (!handler) {
        if (cookie)
            gOccCookieJar.DisposeCookie(cookie);
        if (occ)
            DeallocOccur(occ);
        m_occCookie = 0;
        return mFullErr;
    }
    pb->occurrence = occ;
    pb->handler = handler;
    m_occCookie = cookie;
    Check(m_pb != nullptr && m_pb != pb, "DiagramSW:: with unexpected parameter block\n");
    m_pb = pb;
    OnOccurrence(handler, 0);
    // A negative time-out sets no timer, so that wait ends only by a status, by data or by a
    // release.
    if (timeout >= 1)
        OccurAtTime(occ, MilliSecs() + static_cast<uint32_t>(timeout));
    return kSWPending;
}

// Frees the handler before its occurrence, then the cookie, after which a late time-out finds no
// object. pb->result is overwritten with the outcome of disposing the cookie, so callers must
// store their own result after this call, not before.
void DiagramSW::ReleaseOccurrence(DiagramSWParamBlock* pb) {
    if (pb) {
        if (pb->handler)
            DeallocOccurHdlr(pb->handler);
        if (pb->occurrence)
            DeallocOccur(pb->occurrence);
        pb->handler = 0;
        pb->occurrence = 0;
    } else {
        Report("Deallocating occurrence without parameter block\n");
    }
    Check(m_occCookie == 0, "Cancelling occurrence without cookie\n");
    MgErr const err = gOccCookieJar.DisposeCookie(m_occCookie);
    m_occCookie = 0;
    if (pb)
        pb->result = err;
}

void DiagramSW::CancelOccurrence(DiagramSWParamBlock* pb) {
    if (!pb) {
        Report("Cancelling occurrence without parameter block\n");
    } else if (MgErr const err = pb->handler ? CancelOnOccur(pb->handler) : mgNoErr) {
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "DiagramSW::Wakeup() - CancelOnOccur returned error "
                                                          << err;
    }
    ReleaseOccurrence(pb);
}

// Takes a value from the buffer into m_value and from there to the wired outputs. The outputs are
// written whether or not the data is fresh, also on a time-out; the return tells only whether the
// buffer had fresh data on entry.
bool DiagramSW::UpdateDataOutputTerminal(bool timedOut, DiagramSWParamBlock* pb) {
    if (!pb) {
        Report("Updating data output terminal without parameter block\n");
        return false;
    }
    bool fresh = false;
    if ((pb->accessMode & kSWRead) && m_buffer) {
        fresh = m_buffer->FreshDataAvailable() != 0;
        Check(timedOut && fresh, "UpdateDataOutputTerminal: timing out when fresh data is available");
        m_buffer->Dequeue(&m_value);
    }
    if (pb->data && pb->typeMap) {
        TDR const td = DSTMEntryTD(pb->typeMap, pb->typeIndex);
        // A value that does not fit the wired type leaves the type's default in the output instead
        // of its old contents.
        if (m_value.GetContents(pb->data, td, 0, 0) == kVariantTypeMismatchErr)
            ResetToDefaultDataTDR(td, pb->data);
    }
    if (pb->quality || pb->timestamp)
        UpdateAttributeOutputs(pb);
    return fresh;
}

// The value's "Quality", "TimeLow"/"TimeHigh" and "Status" attributes into
// the outputs wired for them; an output whose attribute is missing is left.
void DiagramSW::UpdateAttributeOutputs(DiagramSWParamBlock* pb) const {
    uint64_t quality = 0;
    if (pb->quality &&
        m_value.GetAttribute(ZBSubString("Quality"), &quality, NumericBuiltInTD(kUInt64Code), 0) == mgNoErr)
        *pb->quality = quality;
    uint32_t low = 0;
    uint32_t high = 0;
    if (pb->timestamp &&
        m_value.GetAttribute(ZBSubString("TimeLow"), &low, NumericBuiltInTD(kUInt32Code), 0) == mgNoErr &&
        m_value.GetAttribute(ZBSubString("TimeHigh"), &high, NumericBuiltInTD(kUInt32Code), 0) == mgNoErr)
        ATime128FromFileTime(pb->timestamp, &high, &low);
    uint32_t status = 0;
    if (pb->status &&
        m_value.GetAttribute(ZBSubString("Status"), &status, NumericBuiltInTD(kUInt32Code), 0) == mgNoErr)
        *pb->status = status;
}

// Ends the operation without waking its node: the block goes into the returned Wake, and
// OnStatusUpdated2 wakes it after releasing the lock. With no block parked, due is false and only
// the state is reset.
DiagramSW::Wake DiagramSW::Complete(HRESULT error, int32_t timedOut) {
    Wake wake{m_pb, timedOut, m_pb != nullptr};
    if (m_pb)
        m_pb->result = SWResult::HResultToMgErr(error);
    m_pb = nullptr;
    m_activity = kSWNoActivity;
    m_waitingFor = kSWWaitingForNothing;
    return wake;
}

DiagramSW::Wake DiagramSW::CancelAndComplete(HRESULT error, int32_t timedOut) {
    if (m_pb)
        CancelOccurrence(m_pb);
    return Complete(error, timedOut);
}

// Takes the block off the object and frees its occurrence, but wakes nobody. With a null error the
// block keeps the result that the cancel stored. The caller must deal with m_waitingFor and
// m_activity.
void DiagramSW::Detach(HRESULT const* error) {
    if (m_pb) {
        CancelOccurrence(m_pb);
        if (error)
            m_pb->result = SWResult::HResultToMgErr(*error);
    }
    m_pb = nullptr;
}

HRESULT DiagramSW::OnStatusUpdated(void* context, YKSWStatus status, HRESULT error, IQLStr const* message) {
    std::string text;
    // Cut at 1024 bytes, so of a message of 3000 bytes only the first 1024 are parsed.
    if (message && message->GetReadPtr() && message->GetSize() > 0)
        text.assign(message->GetReadPtr(), static_cast<std::size_t>(std::min(message->GetSize(), kMaxMessage)));
    ThMutexAcquire(gDiagramSWMutex);
    // The refnum may have been released before this callback got the lock; the status is then
    // dropped. OnStatusUpdated2 releases the mutex itself, so only the other branch does so here.
    if (Lookup(m_refnum) == this)
        OnStatusUpdated2(context, status, error, text.c_str(), text.size());
    else
        ThMutexRelease(gDiagramSWMutex);
    return S_OK;
}

// Connecting keeps the wait going unless it carries an error, updated and closed end it, and
// active continues with the operation that needed the connection.
DiagramSW::Wake DiagramSW::WhileConnecting(YKSWStatus status, HRESULT error) {
    Check(!m_pb, "Waiting for connect without parameter block\n");
    switch (status) {
        case kSWStatusConnecting:
            return error < 0 ? CancelAndComplete(error, 0) : Wake{};
        case kSWStatusActive:
            m_deferredResult = S_OK;
            if (m_activity == kSWReading) {
                if (m_pb && UpdateDataOutputTerminal(false, m_pb))
                    return CancelAndComplete(S_OK, 0);
                // No fresh value yet: the node stays parked under the same timer, so one time-out
                // covers both connecting and the first value. Of 5000 ms with 2000 spent
                // connecting, 3000 remain for the data.
                m_waitingFor = kSWWaitingForNewData;
            } else if (m_activity == kSWWriting) {
                // The timer goes, but m_pb stays, as HandleWriteAndWakeup finds the block there.
                // The write runs from that posted procedure, not inside the status callback.
                if (m_pb)
                    CancelOccurrence(m_pb);
                m_waitingFor = kSWWaitingForNothing;
                if (m_pb)
                    m_pb->result = mgNoErr;
                Post(WriteAndWakeupProc, 0, static_cast<intptr_t>(m_refnum));
            } else if (m_activity == kSWOpening) {
                return CancelAndComplete(S_OK, 0);
            } else {
                Report("Unrecognized Action (whatToDo) in OnStatusUpdated()\n");
            }
            return {};
        case kSWStatusUpdated:
            return CancelAndComplete(error, 0);
        case kSWStatusClosed:
            return CancelAndComplete(DefaultFailure(error), 0);
        default:
            return {};
    }
}

// Closed, connecting and updated end the read: the outputs are still filled, and the node wakes
// with its time-out flag set and the error as its result.
DiagramSW::Wake DiagramSW::WhileWaitingForData(YKSWStatus status, HRESULT error) {
    Check(!m_pb, "Waiting for new data without parameter block\n");
    Check(m_pb && m_pb->timeout == 0, "Waiting for new data with asynchronous read\n");
    switch (status) {
        case kSWStatusClosed:
            error = DefaultFailure(error);
            [[fallthrough]];
        case kSWStatusConnecting:
        case kSWStatusUpdated:
            if (m_pb) {
                CancelOccurrence(m_pb);
                UpdateDataOutputTerminal(true, m_pb);
            }
            return Complete(error, 1);
        case kSWStatusReconnecting:
            // The reader is not woken. It waits for the connection again with its timer still
            // running, and the next active status either completes it from fresh data or brings it
            // back here.
            m_waitingFor = kSWWaitingForConnection;
            if (m_buffer)
                m_buffer->Reset(1);
            return {};
        default:
            return {};
    }
}

// With done set, the node is completed and due to wake. Without it the block is only detached,
// with the result stored in it if one is given, and no wake-up follows.
DiagramSW::Wake DiagramSW::EndWriteWait(HRESULT error, bool done, HRESULT const* result) {
    m_waitingFor = kSWWaitingForNothing;
    if (done)
        return CancelAndComplete(error, 0);
    Detach(result);
    return {};
}

// A write is followed through status messages in order: ack, begin, end. The ack supplies
// m_writeId, and later messages count only with that id: after an ack with 7, a begin with 8 is
// ignored and a begin with 7 moves on.
DiagramSW::Wake DiagramSW::WhileWriting(YKSWStatus status, HRESULT error, char const* message, std::size_t length) {
    if (status == kSWStatusClosed) {
        error = DefaultFailure(error);
        // While the ack is awaited, a close does not wake the node from here, even with
        // m_setFlexDataDone set; the failure is left in the block as its result.
        return EndWriteWait(error, m_waitingFor != kSWWaitingForWriteAck && m_setFlexDataDone, &error);
    }
    if (status != kSWStatusActive)
        return {};
    char const* const prefix = m_waitingFor == kSWWaitingForWriteAck     ? kSWWriteAck
                               : m_waitingFor == kSWWaitingForWriteBegin ? kSWWriteBegin
                                                                         : kSWWriteEnd;
    uint32_t id = 0;
    WriteStatusParse const parse = ParseWriteStatusId(message, length, prefix, &id);
    if (parse == WriteStatusParse::kMalformed) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Write status message ignored: " << message;
        return {};
    }
    switch (m_waitingFor) {
        case kSWWaitingForWriteAck:
            Check(!m_pb, "Waiting for /'write ack/' without parameter block\n");
            Check(m_activity != kSWWriting, "Waiting for /'write ack/' with pending activity\n");
            if (parse != WriteStatusParse::kFound)
                return {};
            m_writeId = id;
            if (m_noBlocking) {
                m_waitingFor = kSWWaitingForNothing;
                Detach(nullptr);
            } else {
                m_waitingFor = kSWWaitingForWriteBegin;
            }
            return {};
        case kSWWaitingForWriteBegin:
            Check(!m_pb, "Waiting for /'write begin/' without parameter block\n");
            Check(m_noBlocking != 0, "Waiting for /'write begin/' when user requests no blocking\n");
            if (!IdMatches(parse, id, m_writeId))
                return {};
            // A block with a non-zero time-out waits on for the end message; one with zero is
            // finished at begin. If OnTimeout has already armed a second wait and
            // m_setFlexDataDone is set, begin ends it and the node wakes as timed out.
            if (m_pb && m_pb->timeout != 0) {
                if (m_setFlexDataDone && m_writeTimedOut)
                    return CancelAndComplete(error, 1);
                m_waitingFor = kSWWaitingForWriteEnd;
                return {};
            }
            return EndWriteWait(error, m_setFlexDataDone != 0, nullptr);
        default:
            Check(!m_pb, "Waiting for /'write end/' without parameter block\n");
            Check(m_writeTimedOut != 0, "Waiting for /'write end/' after write has timed out\n");
            if (!IdMatches(parse, id, m_writeId))
                return {};
            return EndWriteWait(error, m_setFlexDataDone != 0, nullptr);
    }
}

// Entered with gDiagramSWMutex held and returns with it released. The state handlers only return a
// Wake; the node is queued after the unlock, when the object no longer refers to its block.
void DiagramSW::OnStatusUpdated2(void*, YKSWStatus status, HRESULT error, char const* message, std::size_t length) {
    Wake wake;
    switch (m_waitingFor) {
        case kSWWaitingForNothing:
            // No operation waits for the failure, so it is kept in m_deferredResult; a later
            // active status in WhileConnecting sets that back to S_OK.
            if (status == kSWStatusClosed)
                m_deferredResult = DefaultFailure(error);
            break;
        case kSWWaitingForConnecting:
            Report("DiagramSW::OnStatusUpdated2: kSWWaitingForConnecting not handled. Is this intentional?", kDPrintf);
            break;
        case kSWWaitingForConnection:
            wake = WhileConnecting(status, error);
            break;
        case kSWWaitingForNewData:
            wake = WhileWaitingForData(status, error);
            break;
        case kSWWaitingForDisconnection:
            Check(!m_pb, "Waiting for disconnect without parameter block\n");
            Check(m_activity != kSWClosing, "Waiting for disconnect with pending activity\n");
            if (status == kSWStatusConnecting || status == kSWStatusClosed) {
                m_waitingFor = kSWWaitingForNothing;
                // Saved before Detach clears m_pb, because the block travels with the posted call.
                // HandleReleaseAndWakeup wakes the node once the refnum is released, so wake stays
                // empty here.
                DiagramSWParamBlock* const pb = m_pb;
                Detach(&error);
                Post(ReleaseAndWakeupProc, 1, static_cast<intptr_t>(m_refnum), reinterpret_cast<intptr_t>(pb), 0);
            }
            break;
        case kSWWaitingForWriteAck:
        case kSWWaitingForWriteBegin:
        case kSWWaitingForWriteEnd:
            wake = WhileWriting(status, error, message, length);
            break;
        default:
            DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
                << "DiagramSW::OnStatusUpdated2: unexpected m_lWaitingForWhat (" << m_waitingFor
                << "), how should we handle it?";
            break;
    }
    ThMutexRelease(gDiagramSWMutex);
    if (wake.due)
        WakeupNode(wake.timedOut, wake.pb);
}

// Queues the value and, if a reader waits for one, completes that read and returns its block for
// the caller to wake after the unlock. Values are not queued while connecting or closed, or
// without kSWRead in the access mode.
DiagramSWParamBlock* DiagramSW::TakeNewData(YKSWStatus status, IFlexData const* value) {
    if (status != kSWStatusConnecting && status != kSWStatusClosed && (m_accessMode & kSWRead) && m_buffer) {
        m_hasData = 1;
        m_buffer->Enqueue(value);
    }
    if (m_waitingFor != kSWWaitingForNewData)
        return nullptr;
    Check(m_activity != kSWReading, "Waiting for new data outside a read operation\n");
    Check(!m_pb, "Data is updated without parameter block\n");
    DiagramSWParamBlock* const pb = m_pb;
    if (pb) {
        CancelOccurrence(pb);
        UpdateDataOutputTerminal(false, pb);
    }
    m_pb = nullptr;
    m_waitingFor = kSWWaitingForNothing;
    m_activity = kSWNoActivity;
    return pb;
}

// The library is asked for the status before the lock is taken.
HRESULT DiagramSW::OnDataUpdated(void*, IFlexData const* value) {
    // Starting from connecting means that a query which stores no status keeps the value out of
    // the buffer.
    YKSWStatus status = kSWStatusConnecting;
    GetLastStatus(nullptr, &status, nullptr, nullptr);
    ThMutexAcquire(gDiagramSWMutex);
    DiagramSWParamBlock* const pb = Lookup(m_refnum) == this ? TakeNewData(status, value) : nullptr;
    ThMutexRelease(gDiagramSWMutex);
    if (pb)
        WakeupNode(0, pb);
    return S_OK;
}

// Ends or prolongs the wait whose timer fired, under the lock taken by OccCallback. The occurrence
// is released before the state is looked at, since ScheduleOccurrence expects the handler and
// cookie to be cleared when it arms a second wait.
DiagramSW::Wake DiagramSW::OnTimeout() {
    DiagramSWParamBlock* const pb = m_pb;
    m_pb = nullptr;
    ReleaseOccurrence(pb);
    Wake wake{pb, 1, pb != nullptr};
    int32_t const timeout = pb ? pb->timeout : 0;
    switch (m_waitingFor) {
        case kSWWaitingForConnection:
            if (pb)
                pb->result = kSWConnectTimedOut;
            break;
        case kSWWaitingForNewData:
            Check(m_activity != kSWReading, "Read timed out with pending activity\n");
            Check(timeout == 0, "Asynchronous read timed out in waiting for new data\n");
            if (pb)
                UpdateDataOutputTerminal(true, pb);
            break;
        case kSWWaitingForDisconnection:
            Check(timeout == 0, "Asynchronous close timed out in waiting for disconnect\n");
            Check(m_activity != kSWClosing, "Close timed out with pending activity\n");
            Post(ReleaseAndWakeupProc, 1, static_cast<intptr_t>(m_refnum), reinterpret_cast<intptr_t>(pb), 1);
            m_waitingFor = kSWWaitingForNothing;
            return {};
        case kSWWaitingForWriteBegin:
            Check(m_activity != kSWWriting, "Write timed out with pending activity\n");
            Check(m_setFlexDataDone != 1, "Write timedout before SetFlexData is done\n");
            Check(m_noBlocking != 0, "Write is set sleeping when user requests no blocking\n");
            if (timeout == 0) {
                wake.timedOut = 0;
            } else if (!m_writeTimedOut && timeout < kSWWriteBeginCap && pb) {
                // The wait for 'write begin' is armed again, up to the cap in all.
                m_writeTimedOut = 1;
                // A time-out of 2000 arms kSWWriteBeginCap - 2000 more, so both waits add up to
                // the cap. m_writeTimedOut, set above, keeps a third wait from being armed and
                // makes a late begin message report the time-out.
                pb->result = ScheduleOccurrence(kSWWriteBeginCap - timeout, pb);
                return {};
            }
            m_writeTimedOut = 1;
            break;
        case kSWWaitingForWriteEnd:
            Check(timeout == 0, "Asynchronous write timed out in waiting for /'write end/'\n");
            Check(m_activity != kSWWriting, "Write timed out with pending activity\n");
            Check(m_setFlexDataDone != 1, "Write timedout before SetFlexData is done\n");
            Check(m_writeTimedOut != 0, "Synchronous write is waiting for 'write end' after it has timed out\n");
            Check(m_noBlocking != 0, "Write is set sleeping when user requests no blocking\n");
            break;
        default:
            Report("Timed out at unexpected state\n");
            m_waitingFor = kSWWaitingForNothing;
            return {};
    }
    m_waitingFor = kSWWaitingForNothing;
    m_activity = kSWNoActivity;
    return wake;
}

void DiagramSW::OccCallback(MagicCookie_t cookie) {
    ThMutexAcquire(gDiagramSWMutex);
    DiagramSW* object = nullptr;
    // A timer that fires while its wait is being cancelled gets here with a disposed cookie; the
    // lookup fails and no object is touched.
    if (gOccCookieJar.GetCookieInfo(cookie, &object) != mgNoErr || !object) {
        Check(object != nullptr, "Errors in retrieving copy param block\n");
        ThMutexRelease(gDiagramSWMutex);
        return;
    }
    Check(object->m_occCookie == 0, "Timeout callback without a cookie\n");
    Check(!object->m_pb, "Timeout callback without a param block\n");
    Check(object->m_occCookie != cookie, "Timeout callback with unmatching cookies\n");
    Wake const wake = object->OnTimeout();
    // Woken under the lock, so that the block is done with before its node
    // can see that it no longer waits.
    if (wake.due)
        WakeupNode(wake.timedOut, wake.pb);
    ThMutexRelease(gDiagramSWMutex);
}

// The object is held by a reference while the lock is released around the
// library call, so that a release meanwhile cannot free it.
void DiagramSW::HandleStartConnect(MagicCookie_t refnum) {
    ThMutexAcquire(gDiagramSWMutex);
    DiagramSW* const object = Lookup(refnum);
    if (object)
        object->AddRef();
    CQLLStr const url(object ? object->m_actualURL : nullptr);
    int32_t const mode = object ? object->m_accessMode : 0;
    ThMutexRelease(gDiagramSWMutex);
    if (!object)
        return;
    object->ConnectTo(&url, mode, 0);
    object->Release();
}

void DiagramSW::HandleStartDisconnect(MagicCookie_t refnum) {
    ThMutexAcquire(gDiagramSWMutex);
    DiagramSW* const object = Lookup(refnum);
    if (object) {
        Check(object->m_waitingFor != kSWWaitingForNothing && object->m_waitingFor != kSWWaitingForDisconnection,
              "Disconnecting synchronously when waiting for something\n");
        Check(object->m_activity != kSWClosing, "Disconnecting with pending activity\n");
        Check(object->m_waitingFor == kSWWaitingForDisconnection && !object->m_pb,
              "Synchronous disconnect without parameter block\n");
        object->AddRef();
    }
    ThMutexRelease(gDiagramSWMutex);
    if (!object)
        return;
    object->Disconnect();
    // No callback follows a disconnect: a close still waiting is done now.
    ThMutexAcquire(gDiagramSWMutex);
    // Checked again because the lock was free during Disconnect: the refnum may have been released
    // or the wait ended meanwhile. OnStatusUpdated2 releases the mutex itself.
    if (Lookup(refnum) == object && object->m_waitingFor == kSWWaitingForDisconnection)
        object->OnStatusUpdated2(nullptr, kSWStatusClosed, S_OK, "", 0);
    else
        ThMutexRelease(gDiagramSWMutex);
    object->Release();
}

// Releases a refnum when no node waits for the close. The object leaves the jar under the lock
// first, so callbacks that arrive during Disconnect are dropped by their lookup.
void DiagramSW::HandleReleaseRefNum(MagicCookie_t refnum) {
    ThMutexAcquire(gDiagramSWMutex);
    DiagramSW* const object = Remove(refnum);
    if (object) {
        ReleaseChecks(object);
        // A node still parked is let go: its time-out must not find the object.
        object->Detach(nullptr);
    } else {
        Report("Releasing RefNum with invalid refnum\n");
    }
    ThMutexRelease(gDiagramSWMutex);
    if (!object)
        return;
    object->Disconnect();
    object->Release();
}

// Last step of a close that a node waits for. The object leaves the jar and loses the refnum's
// reference before the node is queued, and the node is woken even for an invalid refnum, as it
// would sleep on otherwise.
void DiagramSW::HandleReleaseAndWakeup(MagicCookie_t refnum, DiagramSWParamBlock* pb, int32_t timedOut) {
    ThMutexAcquire(gDiagramSWMutex);
    DiagramSW* const object = Remove(refnum);
    if (object)
        ReleaseChecks(object);
    else
        Report("Invalid RefNum when releasing DiagramSW\n");
    ThMutexRelease(gDiagramSWMutex);
    if (object)
        object->Release();
    WakeupNode(timedOut, pb);
}

void DiagramSW::PostStartConnect(MagicCookie_t refnum) {
    Post(RefnumProc<HandleStartConnect>, 0, static_cast<intptr_t>(refnum));
}

void DiagramSW::PostStartDisconnect(MagicCookie_t refnum) {
    Post(RefnumProc<HandleStartDisconnect>, 0, static_cast<intptr_t>(refnum));
}

void DiagramSW::PostReleaseRefNum(MagicCookie_t refnum) {
    Post(ReleaseRefNumProc, 0, static_cast<intptr_t>(refnum));
}

// Only marks the object and posts its release, so the disconnect does not run inside the cleanup.
// A refnum already released is ignored and still gives mgNoErr.
MgErr DiagramSW::DiagramSWCleanup(uint32_t refnum) {
    ThMutexAcquire(gDiagramSWMutex);
    DiagramSW* const object = Lookup(refnum);
    if (object)
        object->m_cleanedUp = 1;
    ThMutexRelease(gDiagramSWMutex);
    if (object)
        PostReleaseRefNum(refnum);
    return mgNoErr;
}

void DiagramSW::HandleWriteAndWakeup(MagicCookie_t refnum) {
    ThMutexAcquire(gDiagramSWMutex);
    DiagramSW* const object = Lookup(refnum);
    DiagramSWParamBlock* const pb = object ? object->m_pb : nullptr;
    auto const doWrite = gDiagramSWHooks.doWrite.load();
    if (!pb || !doWrite) {
        Report("invalid refnum in HandleWriteAndWakeup");
        ThMutexRelease(gDiagramSWMutex);
        return;
    }
    // Cleared so that a callback running while the write step has the lock released does not find
    // the block left from the connect wait.
    object->m_pb = nullptr;
    // The write step releases the lock around the library: the object is
    // held, and the node sleeps on only while the result is pending.
    object->AddRef();
    pb->result = doWrite(object, pb);
    // Decided under the lock: once it is released, a block still pending may be completed by
    // another thread.
    bool const done = pb->result != kSWPending;
    ThMutexRelease(gDiagramSWMutex);
    object->Release();
    if (done)
        WakeupNode(0, pb);
}
