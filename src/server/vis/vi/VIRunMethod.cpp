/*
 * Starts the run of a reference's VI and sees to its end. RunVIMethod reads the options and checks
 * the VI; StartRun registers the clean-up procedures and then issues the run command. When the run
 * ends, a procedure goes through EndRun, which posts CompleteRun to the user-interface thread to
 * finish and delete the asynchronous reference. The two halves share no pointer, just a cookie in
 * RunJar. The flags of the VIRef are read and changed under gVIRefMutex.
 */
#include "server/vis/vi/VIRunMethod.h"

#include <cstdio>
#include <new>

#include "context/app/ContextServices.h"
#include "context/app/TargetRefRequests.h"
#include "editor/events/EventPosting.h"
#include "exec/dataspace/CleanupTable.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/PanelFlags.h"
#include "exec/kernel/ExecContextCommands.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/CookieJar.h"
#include "manager/threads/ThreadManager.h"
#include "server/vis/refs/AppRefs.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefOpen.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/VIMethods";
constexpr int32_t kRunSelector = 1003;
constexpr int32_t kNotRunnableText = 3;
constexpr uint32_t kViroOwnInstance = 0x8;
constexpr MgErr kNotIdleErr = 1000;
// A Pascal string: the first byte, 0x0E, counts the 14 characters after it and must change with
// the text.
unsigned char const kAbortedText[] = "\x0E" "VI was aborted";

// The clean-up procedures take a 32-bit argument: the reference's cookie in
// this jar. Taking the cookie out claims the reference: only one procedure
// ends a run.
CookieJar<ThisAppVIMethAsyncRef*>& RunJar() {
    static CookieJar<ThisAppVIMethAsyncRef*> jar;
    // Create runs once, with the first call. If it fails the jar stays invalid, the constructor
    // below leaves the cookie 0, and StartRun answers mFullErr instead of starting a run whose end
    // could not be matched.
    [[maybe_unused]] static bool const created = jar.Create() == mgNoErr;
    return jar;
}

// Null means that another procedure has already claimed the reference or that it was deleted.
ThisAppVIMethAsyncRef* Claim(uint32_t cookie) {
    ThisAppVIMethAsyncRef* async = nullptr;
    return RunJar().DisposeCookie(cookie, &async) == mgNoErr ? async : nullptr;
}

// Prefers the posting service of the context and falls back on WPostUserProc. True means queued,
// not yet run.
bool PostToUIThread(WPostedProc proc, intptr_t a0, intptr_t a1) {
    auto const post = GetContextServices().postUserProc;
    MgErr const err = post ? post(proc, 0, 0, a0, a1, 0, 0, 0, nullptr)
                           : WPostUserProc(proc, 0, 0, a0, a1, 0, 0, 0, nullptr);
    return err == mgNoErr;
}

// The reference may be released while its run goes on, so the cookie is checked first and callers
// must handle null.
VIRef* LiveRef(VIReference_t cookie) {
    return IsLiveVIRef(cookie) ? ResolveVIRef(cookie) : nullptr;
}

void ClearRefFlag(VIRef* ref, uint32_t flag) {
    ThMutexLock lock(gVIRefMutex);
    ref->flags &= ~flag;
}

uint32_t RefFlags(VIRef const* ref) {
    ThMutexLock lock(gVIRefMutex);
    return ref->flags;
}

// Takes the VIRefRelease entry of this cookie off the clean-up table once the run's own path sees
// to the release. A result other than 1 is logged and otherwise ignored.
void RemoveMainVIRefReleaseCleanupProc(VIReference_t cookie) {
    if (SetCleanupProc(nullptr, nullptr, VIRefRelease, cookie, kCleanupRemove, nullptr) != 1)
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "RemoveMainVIRefReleaseCleanupProc: Could not remove cleanup proc ?? viRef = " << DbgFmtCookie(cookie);
}

void Unregister(RTCleanupProc proc, uint32_t cookie) {
    SetCleanupProc(nullptr, nullptr, proc, cookie, kCleanupRemove, nullptr);
}

// Idle finishes the reference without error and Reset with kVIRunAbortedErr; DisposeOnly has no
// waiting caller and finishes nothing. The underlying type lets the value travel as a posted
// argument.
enum class RunEnd : intptr_t { Idle, Reset, DisposeOnly };

// On the user-interface thread: the end of a run the reference waited or
// disposed for.
void CompleteRun(ThisAppVIMethAsyncRef* async, RunEnd end) {
    VIRef* const ref = LiveRef(async->vRef);
    if (end != RunEnd::DisposeOnly) {
        if (ref)
            ClearRefFlag(ref, kViroResetOnUnreserve);
        // Off the pending list before the delete below, or the list would keep a dangling pointer.
        if (async->owner)
            AsyncRefListRemove(async->owner, async);
        if (end == RunEnd::Reset)
            async->FinishOnce(kVIRunAbortedErr, const_cast<unsigned char*>(kAbortedText), nullptr);
        else
            async->FinishOnce(mgNoErr, nullptr, nullptr);
    }
    if (ref && async->m_disposeVIRef) {
        // Posts the cookie rather than a pointer, so the release does not depend on async, which
        // is deleted below.
        PostToUIThread(AutoVIRefReleaseProc, static_cast<intptr_t>(async->vRef), 0);
        async->m_disposeVIRef = 0;
        // For DisposeOnly, StartRun removed this entry as soon as the run had started.
        if (end != RunEnd::DisposeOnly)
            RemoveMainVIRefReleaseCleanupProc(async->vRef);
    }
    delete async;
}

int32_t PostedRunEnd(intptr_t async, intptr_t end, intptr_t, intptr_t) {
    CompleteRun(reinterpret_cast<ThisAppVIMethAsyncRef*>(async), static_cast<RunEnd>(end));
    return 0;
}

// Idle and reset can both fire for one run. Say idle comes first with cookie 5: it claims the
// reference and unregisters the reset procedure. A reset already under way with 5 then gets null
// from Claim and leaves with mgNoErr, so the completion is posted once.
MgErr EndRun(uint32_t cookie, RunEnd end, RTCleanupProc other) {
    ThisAppVIMethAsyncRef* const async = Claim(cookie);
    if (!async)
        return mgNoErr;
    if (other)
        Unregister(other, cookie);
    // Posted even from the user-interface thread: the run's caller has its
    // answer and has set its callback before the end is handled.
    if (!PostToUIThread(PostedRunEnd, reinterpret_cast<intptr_t>(async), static_cast<intptr_t>(end)))
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "RunVIMethod: could not post the end of the run";
    return mgNoErr;
}

// Registers the procedures that end the run before it starts, so that a run
// that ends at once is not missed. 2 when the table cannot grow.
MgErr RegisterEnd(ThisAppVIMethAsyncRef* async, bool wait) {
    // A waiting run needs two entries because it reports idle and reset differently; a run that
    // just disposes needs one. If the second entry does not fit, the first is still registered, so
    // the caller must call UnregisterEnd after a failure.
    uint32_t const cookie = async->Cookie();
    if (!wait)
        return SetCleanupProc(async->vi, async->ds, RunVIMethodVIRefReleaseIdleProc, cookie, kCleanupOutermostDS,
                              nullptr) == mFullErr
                   ? mFullErr
                   : mgNoErr;
    if (SetCleanupProc(async->vi, async->ds, RunVIMethodCleanIdleProc, cookie, kCleanupOutermostDS, nullptr) ==
            mFullErr ||
        SetCleanupProc(async->vi, async->ds, RunVIMethodCleanResetProc, cookie, kCleanupOutermostVIIdle,
                       nullptr) == mFullErr)
        return mFullErr;
    return mgNoErr;
}

// Tries all three procedures whatever was registered, which lets it serve both kinds of run and a
// half-done RegisterEnd.
void UnregisterEnd(ThisAppVIMethAsyncRef* async) {
    for (RTCleanupProc proc : {RunVIMethodCleanIdleProc, RunVIMethodCleanResetProc, RunVIMethodVIRefReleaseIdleProc})
        Unregister(proc, async->Cookie());
}

// A record beyond n, a null array and null data all give the default. With n = 2, record 1 is read
// but dispose, record 2, falls back to false.
bool BoolParam(int32_t n, ZBObjParamRec* params, int32_t i, bool absent) {
    void* const data = i < n && params ? params[i].data : nullptr;
    return data ? *static_cast<uint8_t*>(data) != 0 : absent;
}

MgErr StartRun(VIRef* ref, bool wait, bool dispose, int32_t n, ZBObjParamRec* params, MethAsyncRef** out) {
    DataSpace* const ds = PrepareVIRefForTopLevelCall(ref);
    // A reference with its own instance runs that instance.
    VirtualInstrument* const target = ds && ds->VI() ? ds->VI() : ref->vi;
    // Stays null when the caller neither waits nor disposes; the result of the run command is then
    // the whole answer.
    ThisAppVIMethAsyncRef* async = nullptr;
    if (wait || dispose) {
        async = new (std::nothrow) ThisAppVIMethAsyncRef(ref->owner, static_cast<uint32_t>(ref->classId), n, params,
                                                         ref->cookie);
        // A zero cookie is as bad as no memory: the clean-up procedures could never find the
        // reference.
        if (!async || !async->Cookie()) {
            delete async;
            return mFullErr;
        }
        // Set before RegisterEnd, which registers the procedures for this VI and data space.
        async->ds = ds;
        async->vi = target;
        if (RegisterEnd(async, wait) != mgNoErr) {
            UnregisterEnd(async);
            delete async;
            return mFullErr;
        }
        async->m_disposeVIRef = dispose ? 1 : 0;
        if (wait) {
            ThMutexLock lock(gVIRefMutex);
            ref->flags |= kViroResetOnUnreserve;
        }
    }
    MgErr err = ExecDoRunCommand(target, 0, 1, 0);
    // A static reference gets its own error for a VI that is not idle; others keep 1000, for which
    // RunVIMethod fills in a text.
    if (err == kNotIdleErr && (RefFlags(ref) & kViroStatic))
        err = kVIRunStaticRefNotIdleErr;
    if (!async)
        return err;
    // The run did not start, so the steps above are undone; the entries go before the object their
    // cookie names.
    if (err) {
        UnregisterEnd(async);
        if (wait)
            ClearRefFlag(ref, kViroResetOnUnreserve);
        delete async;
        return err;
    }
    // The caller gets no asynchronous reference here. The object lives on through its cookie until
    // RunVIMethodVIRefReleaseIdleProc claims it, and that path now releases the VIRef, so the
    // ordinary release entry goes.
    if (!wait) {
        RemoveMainVIRefReleaseCleanupProc(ref->cookie);
        ThMutexLock lock(gVIRefMutex);
        ref->flags |= kViroRemoteRunDone;
        return mgNoErr;
    }
    if (ref->owner)
        AsyncRefListAppend(ref->owner, async);
    if (out)
        *out = async;
    return kAsyncInProgress;
}

}  // namespace

ThisAppVIMethAsyncRef::ThisAppVIMethAsyncRef(AppRefCore* owner_, uint32_t classId_, int32_t paramCount_,
                                             ZBObjParamRec* params_, VIReference_t vRef_)
    : MethAsyncRef(owner_, classId_, kRunSelector, paramCount_, params_), vRef(vRef_) {
    CookieJar<ThisAppVIMethAsyncRef*>& jar = RunJar();
    m_cookie = jar.IsValid() ? jar.NewCookie(this) : 0;
}

ThisAppVIMethAsyncRef::~ThisAppVIMethAsyncRef() {
    // After a normal end Claim has already taken the cookie out; it is still in the jar when a
    // start failed.
    if (m_cookie && RunJar().IsACookie(m_cookie))
        RunJar().DisposeCookie(m_cookie);
}

void ThisAppVIMethAsyncRef::Finish(int err, unsigned char* errText, void*) {
    RecordResult(err, errText);
    Notify();
    // Dropped as soon as Notify returns, so the callback must use or copy the text while it runs.
    errorText = nullptr;
}

// Detaches the caller and resets the VI but does not delete this object; that is left to
// CompleteRun.
void ThisAppVIMethAsyncRef::UserCancel() {
    if (selector != kRunSelector) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn)
            << "ThisAppVIMethAsyncRef::UserCancel:some other asyncronous method??";
        return;
    }
    // Nobody waits any more; the clean-up procedures still end the run.
    CancelCallback();
    if (owner)
        AsyncRefListRemove(owner, this);
    VIRef* const ref = LiveRef(vRef);
    if (!ref) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "ThisAppVIMethAsyncRef::UserCancel unknown viref " << DbgFmtCookie(vRef);
        return;
    }
    // A reference with its own instance is not reset: the run goes on, and CompleteRun clears the
    // flag and does any disposal at its end.
    if (RefFlags(ref) & kViroOwnInstance)
        return;
    // The reset can fire RunVIMethodCleanResetProc. EndRun posts the completion instead of
    // deleting at once, so the members can still be used below.
    if (DataSpace* const callDS = VIRefCallDS(ref))
        ExecResetVI(callDS, 0);
    ClearRefFlag(ref, kViroResetOnUnreserve);
    if (m_disposeVIRef && !(RefFlags(ref) & kViroDestroying)) {
        // Cleared before the release, so that CompleteRun, which may still come, does not release
        // the reference again.
        m_disposeVIRef = 0;
        VIRefRelease(vRef);
        RemoveMainVIRefReleaseCleanupProc(vRef);
    }
}

void ThisAppVIMethAsyncRef::DBPrint(char const* prefix) {
    MethAsyncRef::DBPrint(prefix);
    char text[128];
    std::snprintf(text, sizeof text, "... (ThisAppVIMethAsyncRef continued)\n\t\tvRef=0x%08lx; m_disposeVIRef=%ld",
                  static_cast<unsigned long>(vRef), static_cast<long>(m_disposeVIRef));
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << text;
}

DataSpace* PrepareVIRefForTopLevelCall(VIRef* ref) {
    DataSpace* const ds = VIRefCallDS(ref);
    if (!ds)
        return nullptr;
    bool first = false;
    {
        ThMutexLock lock(gVIRefMutex);
        // Test and set happen under one lock, so of several callers just one sees first as true
        // and attaches the panel. The VI itself is changed after the lock is let go.
        first = !(ref->flags & kViroHoldsVIFlags3Bit0);
        ref->flags |= kViroHoldsVIFlags3Bit0;
    }
    if (first) {
        ref->vi->SetVIFlags3(ref->vi->GetVIFlags3() | 1u);
        DSAttachFrontPanel(ds, ref->vi->GetPanelHeap(), 0, 0);
    }
    return ds;
}

MgErr RunVIMethod(VIRef* ref, int32_t n, ZBObjParamRec* params, unsigned char* errText, MethAsyncRef** async) {
    bool const wait = BoolParam(n, params, 1, true);
    bool const dispose = BoolParam(n, params, 2, false);
    VirtualInstrument* const vi = ref->vi;
    MgErr err = mgNoErr;
    // The low four bits hold the state and zero refuses the run: 0x10 gives 0 and fails, 0x12
    // gives 2 and passes.
    if ((vi->GetExecState() & 0xF) == 0)
        err = kVIRunNotExecutableErr;
    else if (RefFlags(ref) & kViroNoLibraryAccess)
        err = kVIRunNoLibraryAccessErr;
    else
        err = StartRun(ref, wait, dispose, n, params, async);
    // The other errors, the static-reference one included, leave errText untouched.
    if (errText && (err == kVIRunNotExecutableErr || err == kNotIdleErr))
        FillVIServerErrorText(errText, kNotRunnableText, "<b>%z</b>", vi->GetVIPath());
    return err;
}

// This procedure and the reset one below name each other, so whichever claims the run unregisters
// its rival.
MgErr RunVIMethodCleanIdleProc(uint32_t arg) {
    return EndRun(arg, RunEnd::Idle, RunVIMethodCleanResetProc);
}

MgErr RunVIMethodCleanResetProc(uint32_t arg) {
    return EndRun(arg, RunEnd::Reset, RunVIMethodCleanIdleProc);
}

MgErr RunVIMethodVIRefReleaseIdleProc(uint32_t arg) {
    return EndRun(arg, RunEnd::DisposeOnly, nullptr);
}

int32_t AutoVIRefReleaseProc(intptr_t cookie, intptr_t, intptr_t, intptr_t) {
    auto const ref = static_cast<VIReference_t>(cookie);
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "\nAuto releasing viRef " << DbgFmtCookie(ref);
    VIRefRelease(ref);
    return 0;
}
