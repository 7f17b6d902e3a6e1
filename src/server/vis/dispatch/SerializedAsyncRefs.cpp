/*
 * Holds a property vector or method call that had to wait, and runs it when the queue finishes it.
 * A constructor stores the arguments and enters the object in its owner's list; the destructor
 * takes it out again. Finish with error 0 calls the virtual CallMethod or CallAttrVector, whose
 * overrides go straight to the internal functions for the application, a VI or an object, and then
 * notifies with the result. The internal functions take no serialization guard for the call
 * itself, so a drained call is not queued a second time.
 */
#include "server/vis/dispatch/SerializedAsyncRefs.h"

#include "context/app/ThisApp.h"
#include "manager/report/DebugStream.h"
#include "server/vis/dispatch/VIServerDispatch.h"
#include "server/vis/dispatch/ZBObjRef.h"
#include "server/vis/refs/AppRefs.h"
#include "server/vis/refs/VIRef.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/appserver";
constexpr MgErr kCannotWaitErr = 42;

// Only reports the missing owner; the object is still built, which is why the list handling and
// Finish test owner before using it.
void CheckOwner(ThisApp* app) {
    if (!app)
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn)
            << "SerializeMethAsyncRef::SerializeMethAsyncRef : We do not have a ThisApp!";
}

// The call's result as the queue can take it: a call that would wait again
// cannot be waited for here.
MgErr Settled(MgErr result, char const* what) {
    // The overrides of CallMethod and CallAttrVector pass a local slot for an asynchronous
    // reference, so nobody could pick up a reply that comes later. An in-progress answer therefore
    // becomes error 42, while other results pass unchanged.
    if (result != kAsyncInProgress)
        return result;
    DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << what << "::Finish : Unable to handle ncInProgress here";
    return kCannotWaitErr;
}

// Server data is reported but otherwise ignored: a queued call stands for a local one and takes
// its results from the call it makes.
void CheckServerData(void* serverData, char const* what) {
    if (serverData)
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
            << what << "::Finish : We should not have been given serverData";
}

}  // namespace

SerializeMethAsyncRef::SerializeMethAsyncRef(ThisApp* app, uint32_t classId_, int32_t selector_, int32_t n,
                                             ZBObjParamRec* params_, PropMethOptions const& options,
                                             unsigned char* errText)
    : MethAsyncRef(app, classId_, selector_, n, params_), m_options(options), m_errText(errText) {
    CheckOwner(app);
    // Listed with its owner for as long as it waits; the destructor makes the matching removal.
    if (owner)
        AsyncRefListAppend(owner, this);
}

SerializeMethAsyncRef::~SerializeMethAsyncRef() {
    if (owner)
        AsyncRefListRemove(owner, this);
}

void SerializeMethAsyncRef::UserCancel() {
    // Leaves the owner's list before the callback, so the callback finds the reference already
    // unlisted.
    if (owner)
        AsyncRefListRemove(owner, this);
    CancelCallback();
}

void SerializeMethAsyncRef::Finish(int err, unsigned char* text, void* serverData) {
    CheckServerData(serverData, "SerializeMethAsyncRef");
    errorText = text;
    MgErr result = err;
    // An incoming error means the call must not run, as when the server stops and finishes the
    // queue with 43. That error is then reported as the call's own result.
    if (result == mgNoErr && owner)
        result = Settled(CallMethod(static_cast<ThisApp*>(owner)), "SerializeMethAsyncRef");
    if (result != mgNoErr) {
        // A failed call leaves no half-filled outputs: gets that carry their own type go back to
        // default data, and the caller's text gains the method line.
        FreeParamData(params, 0, paramCount);
        AddErrNameLine(m_errText, true, nullptr);
    }
    // The result must be stored before Notify, which is the point where the waiting side learns of
    // it.
    error = result;
    Notify();
    // The text belongs to whoever called Finish; in a drain it is a buffer in the drain's stack
    // frame. The pointer is dropped here so that it does not outlast that frame.
    errorText = nullptr;
}

SerializeAppMethAsyncRef::SerializeAppMethAsyncRef(ThisApp* app, int32_t selector_, int32_t n,
                                                   ZBObjParamRec* params_, PropMethOptions const& options,
                                                   unsigned char* errText, void const* conn)
    : SerializeMethAsyncRef(app, kAppClassId, selector_, n, params_, options, errText), m_conn(conn) {}

MgErr SerializeAppMethAsyncRef::CallMethod(ThisApp* app) {
    MethAsyncRef* pending = nullptr;
    return AppDoMethodInternal(app, selector, paramCount, params, m_options, m_errText, &pending, m_conn);
}

SerializeVIMethAsyncRef::SerializeVIMethAsyncRef(ThisApp* app, uint32_t classId_, VIReference_t ref,
                                                 int32_t selector_, int32_t n, ZBObjParamRec* params_,
                                                 PropMethOptions const& options, unsigned char* errText,
                                                 VIRefMethPB* pb)
    : SerializeMethAsyncRef(app, classId_, selector_, n, params_, options, errText), m_ref(ref), m_pb(pb) {}

MgErr SerializeVIMethAsyncRef::CallMethod(ThisApp* app) {
    // The VI may have been closed while the call waited, so the cookie is looked up now. A record
    // that is gone or marked gives the bad-reference error, and the method does not run.
    VIRef* const ref = ResolveVIRef(m_ref);
    if (!ref || (ref->flags & kViroMarked))
        return kViroBadRefErr;
    MethAsyncRef* pending = nullptr;
    return VIDoMethodInternal(app, ref, selector, paramCount, params, m_options, m_errText, &pending, m_pb);
}

SerializeObjMethAsyncRef::SerializeObjMethAsyncRef(ThisApp* app, int32_t classId_, ZBObjReference_t ref,
                                                   ZBMethCallRec const& call, PropMethOptions const& options,
                                                   unsigned char* errText, VIRefMethPB* pb)
    : SerializeMethAsyncRef(app, static_cast<uint32_t>(classId_), call.selector, static_cast<int32_t>(call.paramCount),
                            call.params, options, errText),
      m_ref(ref),
      m_call(call),
      m_pb(pb) {}

MgErr SerializeObjMethAsyncRef::CallMethod(ThisApp* app) {
    ZBObjRef* ref = nullptr;
    // An object reference that no longer resolves ends the call with the resolver's own error.
    if (MgErr err = ZBObjRefResolve(m_ref, &ref))
        return err;
    MethAsyncRef* pending = nullptr;
    return ObjDoMethodInternal(app, ref, static_cast<int32_t>(classId), m_call, m_options, m_errText, &pending, m_pb);
}

SerializePropAsyncRef::SerializePropAsyncRef(ThisApp* app, uint32_t classId_, uint32_t n, ZBObjParamRec* params,
                                             PropMethOptions const& options, int32_t* errCode, uint32_t* errIndex,
                                             unsigned char* errText)
    : PropAsyncRefBase(app, classId_, static_cast<int32_t>(n), params),
      m_options(options),
      m_errCode(errCode),
      m_errIndex(errIndex),
      m_errText(errText) {
    CheckOwner(app);
    if (owner)
        AsyncRefListAppend(owner, this);
}

SerializePropAsyncRef::~SerializePropAsyncRef() {
    if (owner)
        AsyncRefListRemove(owner, this);
}

// Same order as for methods: off the list first, then the callback.
void SerializePropAsyncRef::UserCancel() {
    if (owner)
        AsyncRefListRemove(owner, this);
    CancelCallback();
}

void SerializePropAsyncRef::Finish(int err, unsigned char* text, void* serverData) {
    CheckServerData(serverData, "SerializePropAsyncRef");
    errorText = text;
    MgErr result = err;
    // The vector writes its entry errors through m_errCode and m_errIndex, so those can be read
    // only after this call.
    if (result == mgNoErr && owner)
        result = Settled(CallAttrVector(static_cast<ThisApp*>(owner)), "SerializePropAsyncRef");
    error = result;
    // Copies the entry error and its index into the reference itself, for Notify to deliver. The
    // index counts from 1: if the third entry failed, errorIndex becomes 3. Either pointer may be
    // null, and its field then keeps its earlier value.
    if (m_errCode)
        entryError = *m_errCode;
    if (m_errIndex)
        errorIndex = static_cast<int32_t>(*m_errIndex);
    Notify();
    errorText = nullptr;
}

MgErr SerializeAppPropAsyncRef::CallAttrVector(ThisApp* app) {
    PropAsyncRefBase* pending = nullptr;
    return AppAttrVectorInternal(app, static_cast<uint32_t>(entryCount), entries, m_options, m_errCode, m_errIndex,
                                 m_errText, &pending);
}

SerializeVIPropAsyncRef::SerializeVIPropAsyncRef(ThisApp* app, uint32_t classId_, VIReference_t ref, uint32_t n,
                                                 ZBObjParamRec* params, PropMethOptions const& options,
                                                 int32_t* errCode, uint32_t* errIndex, unsigned char* errText,
                                                 DSHeader* callerDS)
    : SerializePropAsyncRef(app, classId_, n, params, options, errCode, errIndex, errText),
      m_ref(ref),
      m_callerDS(callerDS) {}

MgErr SerializeVIPropAsyncRef::CallAttrVector(ThisApp* app) {
    // The check is repeated at run time for the same reason as for a queued method: the reference
    // may have died in the queue.
    VIRef* const ref = ResolveVIRef(m_ref);
    if (!ref || (ref->flags & kViroMarked))
        return kViroBadRefErr;
    PropAsyncRefBase* pending = nullptr;
    return VIAttrVectorInternal(app, ref, static_cast<uint32_t>(entryCount), entries, m_options, m_errCode,
                                m_errIndex, m_errText, &pending, m_callerDS);
}

SerializeObjPropAsyncRef::SerializeObjPropAsyncRef(ThisApp* app, int32_t classId_, ZBObjReference_t ref, uint32_t n,
                                                   ZBObjParamRec* params, PropMethOptions const& options,
                                                   int32_t* errCode, uint32_t* errIndex, unsigned char* errText,
                                                   VIRefAttrPB* pb)
    : SerializePropAsyncRef(app, static_cast<uint32_t>(classId_), n, params, options, errCode, errIndex, errText),
      m_ref(ref),
      m_pb(pb) {}

MgErr SerializeObjPropAsyncRef::CallAttrVector(ThisApp* app) {
    ZBObjRef* ref = nullptr;
    if (MgErr err = ZBObjRefResolve(m_ref, &ref))
        return err;
    PropAsyncRefBase* pending = nullptr;
    // The class id and count are cast back to the signedness the internal function takes; the
    // constructor converted them the other way for the base class.
    return ObjAttrVectorInternal(app, ref, static_cast<int32_t>(classId), static_cast<uint32_t>(entryCount), entries,
                                 m_options, m_errCode, m_errIndex, m_errText, &pending, m_pb);
}
