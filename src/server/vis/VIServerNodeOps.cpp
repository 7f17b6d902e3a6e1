#include "server/vis/VIServerNodeOps.h"

#include "context/app/TargetRefRequests.h"
#include "context/app/ZBTargetRef.h"
#include "diagram/calls/PropMethNodes.h"
#include "diagram/calls/VIRefNodes.h"
#include "server/base/AsyncRef.h"
#include "server/vis/dispatch/TargetParamRequests.h"
#include "server/vis/dispatch/VIServerDispatch.h"
#include "server/vis/dispatch/ZBObjRef.h"
#include "server/vis/refs/AppRefs.h"
#include "server/vis/refs/GetVIAsyncRef.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefOpen.h"

namespace {

// A property vector's completion: the failing index, then the failure.
void AttrDone(PropAsyncRefBase* async, void* record) {
    VIServerCompletion const result{async, async->error, async->errorText,
                                    {0, static_cast<uint32_t>(async->errorIndex),
                                     static_cast<uint32_t>(async->entryError)}};
    ZBObjAttrCallback(&result, static_cast<ExecPostedProcRec*>(record));
}

void MethDone(MethAsyncRef* async, void* record) {
    VIServerCompletion const result{async, async->error, async->errorText, {0, 0, 0}};
    ZBObjMethCallback(&result, static_cast<ExecPostedProcRec*>(record));
}

// A pending operation gets the node's completion.
template <class Async, class Done>
MgErr Pending(MgErr err, Async* pending, Done done, void** async, ExecPostedProcRec* record) {
    if (err == kAsyncInProgress && pending) {
        pending->SetCallback(done, record);
        *async = pending;
    }
    return err;
}

MgErr VIAttr(int32_t, uint32_t ref, uint32_t n, ZBObjParamRec* params, PropMethOptions const& options,
             DSHeader* callerDS, int32_t* failed, uint32_t* failIndex, unsigned char* errText, void** async,
             ExecPostedProcRec* record) {
    PropAsyncRefBase* pending = nullptr;
    MgErr const err = VIRefAttrVector(ref, n, params, options, failed, failIndex, errText, &pending, callerDS);
    return Pending(err, pending, AttrDone, async, record);
}

MgErr AppAttr(int32_t, uint32_t ref, uint32_t n, ZBObjParamRec* params, PropMethOptions const& options, DSHeader*,
              int32_t* failed, uint32_t* failIndex, unsigned char* errText, void** async, ExecPostedProcRec* record) {
    PropAsyncRefBase* pending = nullptr;
    MgErr const err = AppRefAttrVector(ref, n, params, options, failed, failIndex, errText, &pending);
    return Pending(err, pending, AttrDone, async, record);
}

MgErr ObjAttr(int32_t classId, uint32_t ref, uint32_t n, ZBObjParamRec* params, PropMethOptions const& options,
              DSHeader*, int32_t* failed, uint32_t* failIndex, unsigned char* errText, void** async,
              ExecPostedProcRec* record) {
    PropAsyncRefBase* pending = nullptr;
    MgErr const err =
        ZBObjRefAttrVector(ref, classId, n, params, options, failed, failIndex, errText, &pending, nullptr);
    return Pending(err, pending, AttrDone, async, record);
}

// A target's property vector and method are never later.
MgErr TargetAttr(int32_t classId, uint32_t ref, uint32_t n, ZBObjParamRec* params, PropMethOptions const& options,
                 DSHeader*, int32_t* failed, uint32_t* failIndex, unsigned char*, void**, ExecPostedProcRec*) {
    return ZBTargetRefParamAttr(ref, classId, params, static_cast<int32_t>(n), options, failed, failIndex);
}

MgErr TargetMeth(int32_t classId, uint32_t ref, ZBMethCallRec* call, PropMethOptions const& options, DSHeader*,
                 unsigned char*, void**, ExecPostedProcRec*) {
    return ZBTargetRefParamMethod(ref, classId, call->selector, call->params, static_cast<int32_t>(call->paramCount),
                                  options);
}

MgErr VIMeth(int32_t, uint32_t ref, ZBMethCallRec* call, PropMethOptions const& options, DSHeader*,
             unsigned char* errText, void** async, ExecPostedProcRec* record) {
    MethAsyncRef* pending = nullptr;
    MgErr const err = VIRefDoMethod(ref, call->selector, static_cast<int32_t>(call->paramCount), call->params, options,
                                    errText, &pending, nullptr);
    return Pending(err, pending, MethDone, async, record);
}

MgErr AppMeth(int32_t, uint32_t ref, ZBMethCallRec* call, PropMethOptions const& options, DSHeader*,
              unsigned char* errText, void** async, ExecPostedProcRec* record) {
    MethAsyncRef* pending = nullptr;
    MgErr const err = AppRefDoMethod(ref, call->selector, static_cast<int32_t>(call->paramCount), call->params,
                                     options, errText, &pending, nullptr);
    return Pending(err, pending, MethDone, async, record);
}

MgErr ObjMeth(int32_t classId, uint32_t ref, ZBMethCallRec* call, PropMethOptions const& options, DSHeader*,
              unsigned char* errText, void** async, ExecPostedProcRec* record) {
    MethAsyncRef* pending = nullptr;
    MgErr const err = ZBObjRefDoMethod(ref, classId, call, options, errText, &pending, nullptr);
    return Pending(err, pending, MethDone, async, record);
}

// An open's completion: the reference it opened.
void OpenDone(GetVIAsyncRef* async, void* record) {
    VIServerCompletion const result{async, async->error, async->errorText, {async->vRef, 0, 0}};
    GetVIRefCallback(&result, static_cast<ExecPostedProcRec*>(record));
}

template <class Name, MgErr (*kServerOpen)(ZBAppReference_t, Name, TDR const&, uint32_t, LStr**, VirtualInstrument*,
                                           VIReference_t*, unsigned char*, GetVIAsyncRef**)>
MgErr Open(uint32_t app, Name name, TDR const& type, uint32_t options, LStr** pw, VirtualInstrument* caller,
           uint32_t* out, unsigned char* errText, void** async, ExecPostedProcRec* record) {
    GetVIAsyncRef* pending = nullptr;
    MgErr const err = kServerOpen(app, name, type, options, pw, caller, out, errText, &pending);
    return Pending(err, pending, OpenDone, async, record);
}

}  // namespace

void InstallVIServerNodeOps() {
    gVIRefOpenByPath.store(Open<Path_t**, VIRefOpenByPath>);
    gVIRefOpenByName.store(Open<CPStrList*, VIRefOpenByName>);
    gVIRefAttr.store(VIAttr);
    gAppRefAttr.store(AppAttr);
    gZBTargetRefAttr.store(TargetAttr);
    gZBObjRefAttr.store(ObjAttr);
    gVIRefMeth.store(VIMeth);
    gAppRefMeth.store(AppMeth);
    gZBTargetRefMeth.store(TargetMeth);
    gZBObjRefMeth.store(ObjMeth);
    gVIRefRelease.store([](int32_t, uint32_t ref) { return VIRefRelease(ref); });
    gZBAppRefRelease.store([](int32_t, uint32_t ref) { return ZBAppRefRelease(RefWord<ZBAppReference_t>(ref)); });
    gZBTargetRefRelease.store([](int32_t, uint32_t ref) { return CloseZBTargetRef(ref); });
    gZBObjRefRelease.store([](int32_t, uint32_t ref) { return ZBObjRefRelease(ref); });
    gVIRefClearFlags.store([](uint32_t cookie, uint32_t flags) {
        if (VIRef* const ref = ResolveVIRef(cookie))
            ref->flags &= ~flags;
    });
    gZBObjUIDGetImplicitControlRef.store(
        [](VirtualInstrument* vi, int32_t uid, int32_t classId, int32_t index, int32_t subKind, uint32_t* out) {
            return ZBObjUIDGetImplicitControlRef(vi, uid, classId, index, static_cast<ZBObjSubKindEnum>(subKind),
                                                 out);
        });
}
