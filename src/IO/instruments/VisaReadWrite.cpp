/*
 * Moves data to or from a VISA session, either in one blocking call or as a job that later calls
 * poll or abort. VisaRead and VisaWrite pack their arguments into a Transfer for VisaReadWrite,
 * which finds the session and acts on state->mode. A started job works on its own buffer, and its
 * id is saved in the session record for the next call. The caller must pass the same state again,
 * since it holds pending and the deadline. The return value tells argument, memory, binding and
 * lookup errors; the transfer's own status is in state->status.
 */
#include "IO/instruments/VisaReadWrite.h"

#include <cstring>

#include "IO/instruments/VisaJobs.h"
#include "IO/instruments/VisaLib.h"
#include "IO/instruments/VisaSessions.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/time/TimeManager.h"
#include "objmgr/sessions/RefObjRegistry.h"

namespace {

static const char _rcsid_[] = "";
constexpr char kModule[] = "IO/instruments/VisaReadWrite";

// Failures of a start that the library still counts as started.
constexpr ViStatus kStartedStatusA = ZB_VI_STATUS(0xBFFF003Bu);
constexpr ViStatus kStartedStatusB = ZB_VI_STATUS(0xBFFF0039u);

void Report(char const* text) {
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << text;
}

// One call's transfer: the read's string (a write's is never changed), the
// session and what the record keeps between calls.
struct Transfer {
    uint32_t refnum = 0;
    bool read = false;
    LStrHandle* data = nullptr;
    uint32_t count = 0;
    // Not null: VisaRead and VisaWrite point it at a local when the caller gave none.
    uint32_t* got = nullptr;
    VisaIOState* state = nullptr;
    // Kept only to be compared later; it is not dereferenced once the lock is released.
    VisaSessionRecord const* record = nullptr;
    ViSession session = 0;
    ViJobId job = 0;
    int32_t completion = 0;
};

// The read's string as the transfer left it: a count over the request is
// cut to it, nothing arrived frees it.
void FitRead(LStrHandle* data, uint32_t requested, uint32_t* got) {
    auto* h = reinterpret_cast<UHandle*>(data);
    // With 10 bytes requested and 12 reported, both the string and *got end at 10, so the two
    // agree.
    if (*got > requested)
        *got = requested;
    if (*got == 0) {
        DSDisposeHandle(*h);
        *data = nullptr;
    } else if (*data) {
        DSSetHandleSize(*h, *got + sizeof(int32_t));
        (**data)->cnt = static_cast<int32_t>(*got);
    }
}

MgErr SizeRead(LStrHandle* data, uint32_t count) {
    auto* h = reinterpret_cast<UHandle*>(data);
    // The limit keeps count plus the 4-byte header within 32 bits, and the length within cnt's
    // signed range.
    if (count > 0x7FFFFFF0u || DSSetHandleSizeOrNewHandle(h, count + sizeof(int32_t)) != mgNoErr || !*data)
        return mFullErr;
    (**data)->cnt = 0;
    return mgNoErr;
}

// Begins a transfer and, in synchronous mode, also finishes it. pending is 1 on return only when a
// job is running.
MgErr Start(Transfer& t, int32_t mode) {
    VisaIOState& state = *t.state;
    state.pending = 0;
    state.deadline = 0;
    t.job = 0;
    // Without the asynchronous entry the transfer is done at once; pending stays 0, so the caller
    // has the result from this same call.
    if (mode == kVisaIOStart && !VisaProc<void*>(t.read ? kViReadAsync : kViWriteAsync)) {
        Report("VISA Read/Write operations will be synchronous.");
        mode = kVisaIOSync;
    }
    bool transfer = true;
    if (mode == kVisaIOStart) {
        uint32_t timeout = 0;
        if (VisaCall(kViGetAttribute, t.session, ViAttr{kViAttrTmoValue}, static_cast<void*>(&timeout)) >= 0)
            state.deadline = timeout == kVisaNoDeadline ? timeout : timeout + MilliSecs();
        // A job's end arrives as a queued event, so the event must be enabled before the job
        // starts. If that fails nothing is transferred, and state.status tells why.
        if (!t.completion) {
            RefObjLock const lock;
            state.status = VisaCall(kViEnableEvent, t.session, ViEventType{kViEventIoCompletion}, uint16_t{kViQueue},
                                    uint32_t{0});
            t.completion = state.status >= 0 ? 1 : 0;
            transfer = t.completion != 0;
        }
    }
    std::unique_ptr<VisaJob> job;
    if (transfer) {
        if (t.read) {
            if (MgErr err = SizeRead(t.data, t.count))
                return err;
        }
        LStrHandle const text = t.data ? *t.data : nullptr;
        uint32_t const n = t.read ? t.count : text && *text && (*text)->cnt > 0 ? static_cast<uint32_t>((*text)->cnt) : 0;
        if (mode == kVisaIOSync) {
            if (t.read)
                state.status = VisaCall(kViRead, t.session, static_cast<void*>((**t.data)->str), n, t.got);
            else
                state.status = VisaCall(kViWrite, t.session, static_cast<void const*>(n ? (*text)->str : nullptr), n,
                                        t.got);
        } else {
            // The library uses this buffer after the call has returned, so the job owns it; the
            // VI's string may be resized or freed meanwhile.
            job = VMakeJob(t.session, n);
            if (!job)
                return mFullErr;
            if (!t.read && n)
                std::memcpy(job->data.get(), (*text)->str, n);
            void* const buffer = job->data.get();
            state.status = t.read ? VisaCall(kViReadAsync, t.session, buffer, n, &t.job)
                                  : VisaCall(kViWriteAsync, t.session, static_cast<void const*>(buffer), n, &t.job);
        }
    }
    if (mode == kVisaIOStart && transfer &&
        (state.status >= 0 || state.status == kStartedStatusA || state.status == kStartedStatusB)) {
        // The job is kept only now because its id comes from the start call. After a failed start,
        // job still owns the buffer and frees it on return.
        state.pending = 1;
        VKeepJob(std::move(job), t.job);
        return mgNoErr;
    }
    // Bytes that a synchronous read received before an error, such as a timeout, are kept.
    if (t.read)
        FitRead(t.data, t.count, t.got);
    return mgNoErr;
}

// What the completion event of a job told.
struct Completion {
    ViStatus status = kViSuccess;
    uint32_t count = 0;
    std::unique_ptr<VisaJob> job;
};

// Waits up to wait ms for the completion event of the transfer's job; the
// wait's status. An event of an earlier job that was given up frees that
// job's buffer, and the wait goes on without blocking.
ViStatus AwaitCompletion(Transfer const& t, uint32_t wait, bool* arrived, Completion* done) {
    *arrived = false;
    for (;;) {
        ViEventType type = 0;
        ViEvent context = 0;
        ViStatus const status =
            VisaCall(kViWaitOnEvent, t.session, ViEventType{kViEventIoCompletion}, wait, &type, &context);
        if (!context)
            return status;
        // Preset to this job, so an event whose id cannot be read counts as this job's.
        ViJobId id = t.job;
        VisaCall(kViGetAttribute, context, ViAttr{kViAttrJobId}, static_cast<void*>(&id));
        std::unique_ptr<VisaJob> job = VTakeJob(t.session, id);
        if (id == t.job) {
            *arrived = true;
            // Count and status belong to the event context and must be read before it is closed
            // below.
            VisaCall(kViGetAttribute, context, ViAttr{kViAttrRetCount}, static_cast<void*>(&done->count));
            VisaCall(kViGetAttribute, context, ViAttr{kViAttrStatus}, static_cast<void*>(&done->status));
            done->job = std::move(job);
        }
        VisaCall(kViClose, context);
        if (*arrived)
            return status;
        wait = 0;
    }
}

// The completed job's outputs: its count and status, a read's bytes copied
// into the VI's string.
MgErr Complete(Transfer& t, Completion& done) {
    t.state->pending = 0;
    t.state->status = done.status;
    *t.got = done.count;
    if (!t.read)
        return mgNoErr;
    // Without the job's buffer there are no bytes to deliver, so the read ends empty, with the
    // job's status.
    if (!done.job) {
        *t.got = 0;
        FitRead(t.data, 0, t.got);
        return mgNoErr;
    }
    // The size comes from the job's start, not from the count passed to this call.
    uint32_t const size = done.job->size;
    if (MgErr err = SizeRead(t.data, size))
        return err;
    std::memcpy((**t.data)->str, done.job->data.get(), *t.got < size ? *t.got : size);
    FitRead(t.data, size, t.got);
    return mgNoErr;
}

// A job given up: its buffer is freed when the library confirmed it stopped,
// else kept until its completion event or the session's close.
void GiveUp(Transfer const& t, ViStatus terminated) {
    // The returned owner is discarded at once, and this frees the buffer.
    if (terminated >= 0)
        VTakeJob(t.session, t.job);
}

MgErr Poll(Transfer& t) {
    VisaIOState& state = *t.state;
    Completion done;
    bool arrived = false;
    state.status = AwaitCompletion(t, 0, &arrived, &done);
    if (arrived)
        return Complete(t, done);
    // A timeout of the zero wait only means that the job is still running, so it is no error and
    // pending stays set.
    if (state.status == kViErrorTmo)
        state.status = kViSuccess;
    // Started at clock 10000 with a timeout of 2000 ms, the deadline is 12000, and a poll at 11999
    // still returns here.
    if (!state.pending || state.deadline == kVisaNoDeadline || MillisecCmp(MilliSecs(), state.deadline) < 0)
        return mgNoErr;
    state.pending = 0;
    ViStatus terminated = kViSuccess;
    if (t.job)
        terminated = VisaCall(kViTerminate, t.session, uint16_t{0}, t.job);
    Report("VISA: Async timeout forced");
    // Terminating the job raises its completion event too. This bounded wait collects it, and
    // bytes that had arrived are still delivered.
    state.status = AwaitCompletion(t, kVisaIOLastWaitMs, &arrived, &done);
    MgErr err = mgNoErr;
    if (arrived) {
        err = Complete(t, done);
    } else {
        *t.got = 0;
        if (t.read)
            FitRead(t.data, 0, t.got);
        GiveUp(t, terminated);
    }
    // The job ended because time ran out, so an abort, or success without a byte, is told as a
    // timeout. Success with some bytes stays success.
    if (state.status == kViErrorAbort || (state.status >= 0 && *t.got == 0))
        state.status = kViErrorTmo;
    return err;
}

// Unlike Poll, this delivers no bytes: *got stays 0, and state.status keeps the result of the
// terminate call.
void Abort(Transfer& t) {
    VisaIOState& state = *t.state;
    state.pending = 0;
    if (!t.job)
        return;
    state.status = VisaCall(kViTerminate, t.session, uint16_t{0}, t.job);
    Report("VISA: got abort in Read/Write");
    Completion done;
    bool arrived = false;
    // Collects the event so that it does not turn up in a later transfer; done then frees the
    // buffer on return.
    AwaitCompletion(t, kVisaIOLastWaitMs, &arrived, &done);
    if (!arrived)
        GiveUp(t, state.status);
}

MgErr VisaReadWrite(Transfer& t, DSTM const* map, int32_t entry) {
    *t.got = 0;
    if (!t.state || (t.read && !t.data))
        return mgArgErr;
    if (ViStatus const status = VisaEnsureLoaded())
        return status;
    if (!t.refnum)
        return mgNoErr;
    VisaSessionRecord* rec = nullptr;
    ViStatus const found = VFindEntrySesnRecord(t.refnum, map, entry, &rec, true);
    if (found < 0)
        return found;
    {
        RefObjLock const lock;
        // Looked up again under the lock, since the record found above may be gone by now. The
        // values are copied because the lock is not held during the transfer.
        rec = VRecordOf(t.refnum);
        if (!rec || !rec->session)
            return kViErrorInvObject;
        t.record = rec;
        t.session = rec->session;
        t.job = rec->jobId;
        t.completion = rec->completionEnabled;
    }
    t.state->status = kViSuccess;
    MgErr err = mgNoErr;
    switch (t.state->mode) {
    case kVisaIOSync:
    case kVisaIOStart: err = Start(t, t.state->mode); break;
    case kVisaIOPoll: err = Poll(t); break;
    case kVisaIOAbort: Abort(t); break;
    default: break;
    }
    if (t.state->pending) {
        RefObjLock const lock;
        VisaSessionRecord* const now = VRecordOf(t.refnum);
        // The session may have been closed or reopened meanwhile, so the job id is stored only if
        // record and session still match. t.record is not null, so the match also excludes a null
        // now.
        if (now == t.record && now->session == t.session) {
            now->jobId = t.job;
            now->completionEnabled = t.completion;
        }
    }
    return err;
}

}  // namespace

extern "C" {

MgErr VisaRead(uint32_t refnum, LStrHandle* data, uint32_t count, uint32_t* returned, VisaIOState* state,
               DSTM const* map, int32_t entry) {
    Transfer t;
    t.refnum = refnum;
    t.read = true;
    t.data = data;
    t.count = count;
    uint32_t local = 0;
    t.got = returned ? returned : &local;
    t.state = state;
    return VisaReadWrite(t, map, entry);
}

MgErr VisaWrite(uint32_t refnum, LStrHandle data, uint32_t* returned, VisaIOState* state, DSTM const* map,
                int32_t entry) {
    Transfer t;
    t.refnum = refnum;
    // Points at this function's own copy of the handle. read stays false, so the string is only
    // read, and its length comes from cnt.
    t.data = &data;
    uint32_t local = 0;
    t.got = returned ? returned : &local;
    t.state = state;
    return VisaReadWrite(t, map, entry);
}

}  // extern "C"
