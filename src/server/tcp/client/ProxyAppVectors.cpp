// The property vectors and method calls of the application, its VIs and
// their objects sent to the other engine: each request waits in the proxy's
// pending list as a PropAsyncRef or ProxyAppMethAsyncRef whose reply is read
// into the caller's records.
#include <new>
#include <vector>

#include "context/app/TargetRefRequests.h"
#include "context/app/ZBTargetRef.h"
#include "typedesc/builtin/TDTable.h"
#include "server/tcp/client/CliParamVector.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/client/PropAsyncRef.h"
#include "server/tcp/client/ProxyApp.h"
#include "server/tcp/client/ProxyAppMethAsyncRef.h"
#include "server/vis/app/AppMethodParams.h"
#include "server/vis/dispatch/ZBObjRef.h"
#include "server/vis/refs/VIRef.h"

namespace {

constexpr int32_t kAppClass = 1;
constexpr int32_t kVIClass = 2;
constexpr int32_t kPingSettingsMethod = 2040;
constexpr MgErr kBadAppRefErr = 1025;
constexpr MgErr kBadObjRefErr = 1055;
constexpr int32_t kNoSelector = -1;
// A first record with it makes an object vector a plug-in object's.
constexpr uint32_t kPlugInRecordFlag = 0x4;

// One request as the writer takes it.
struct VectorCall {
    int32_t kind;
    int32_t classId;
    int32_t selector;
    uint32_t methodId;
    uint32_t n;
    ZBObjParamRec* params;
    uint32_t msgId;
};

// The other engine's reference for an application cookie: 0 for one the
// proxy issued itself, else its pair; 1025 for neither.
MgErr RemoteAppRef(ProxyApp* proxy, ZBAppReference_t* app, uint32_t* remote) {
    uint32_t const cookie = app ? *app : 0;
    *remote = proxy->m_connInfo->refPairs.apps.FindRemote(cookie, false);
    if (*remote || ResolveZBAppRef(cookie) == proxy)
        return mgNoErr;
    return kBadAppRefErr;
}

MgErr RemoteObjRef(ProxyApp* proxy, ZBObjRef* ref, uint32_t* remote) {
    *remote = ref ? proxy->m_connInfo->refPairs.objs.FindRemote(ref->cookie, false) : 0;
    return *remote ? mgNoErr : kBadObjRefErr;
}

// The made request sent for the remote reference find gives, or deleted
// with find's error; find runs once the proxy is known to be usable.
template <class Ref, class Out, class Find>
MgErr SendVector(ProxyApp* proxy, Ref* ref, VectorCall const& call, uint32_t const* options, Find const& find,
                 Out** out) {
    if (!ref)
        return mFullErr;
    uint32_t remote = 0;
    if (MgErr const err = find(&remote)) {
        delete ref;
        return err;
    }
    MgErr const sent = SendParamVectorRequest(proxy->m_connInfo, call.kind, call.classId, call.selector,
                                              call.methodId, call.n, call.params, ref->requestId, call.msgId, remote,
                                              options);
    return QueueOrDiscardAsyncRef(proxy, sent, ref, out);
}

ProxyApp* OwnerProxy(VIRef* ref) {
    return ref ? dynamic_cast<ProxyApp*>(ref->owner) : nullptr;
}

// The record of a target's value: a wanted one is a get or returned
// parameter, typed by its built-in type.
ZBObjParamRec RecordOf(RequestValue const& v, int32_t selector) {
    ZBObjParamRec rec;
    rec.flags = v.output ? ZBObjParamRec::kGet : 0;
    rec.sel.selector = selector;
    rec.data = v.data;
    rec.type = v.data ? const_cast<TDR*>(&GetBuiltInTD(v.typeIndex)) : nullptr;
    return rec;
}

// A target's vectors are read into the caller's buffers when the reply
// comes: only a caller that waits for it may send one.
MgErr CheckTargetCall(ProxyApp* proxy, ZBTargetRef const* tref, void const* pb, void const* async) {
    if (MgErr const err = IsProxyUsable(proxy))
        return err;
    if (!tref || !pb)
        return mgArgErr;
    return async ? mgNoErr : MgErr{mgNotSupported};
}

// The twin of the target reference on the other engine; 1055 for none.
MgErr RemoteTargetRef(ProxyApp* proxy, ZBTargetRef* tref, uint32_t* remote) {
    *remote = proxy->m_connInfo->refPairs.targets.FindRemote(tref->Cookie(), false);
    return *remote ? mgNoErr : kBadObjRefErr;
}

uint32_t ObjMethodMessage(uint32_t kind) {
    if (kind == ZBMethCallRec::kPlugIn)
        return kTSObjDoMethodSendForPlugInObject;
    if (kind == ZBMethCallRec::kExternal)
        return kTSObjDoExternalMethodSend;
    return kTSObjDoMethodSend;
}

}  // namespace

MgErr ProxyApp::AppAttrVector(ZBAppReference_t* app, uint32_t n, ZBObjParamRec* params,
                              PropMethOptions const& options, int32_t*, uint32_t*, unsigned char*,
                              PropAsyncRefBase** async) {
    if (MgErr const err = IsProxyUsable(this))
        return err;
    if (n == 0 || !params || static_cast<int32_t>(n) < 0)
        return mgArgErr;
    uint32_t const optionWord = options.Get();
    auto* const ref = new (std::nothrow) PropAsyncRef(this, kAppClass, static_cast<int32_t>(n), params, nullptr);
    VectorCall const call{kCliPropVector, kAppClass, -1, 0, n, params, kTSAppAttrVectorSend};
    return SendVector(this, ref, call, &optionWord, [&](uint32_t* remote) { return RemoteAppRef(this, app, remote); },
                      async);
}

MgErr ProxyApp::VIAttrVector(VIRef* vref, uint32_t n, ZBObjParamRec* params, PropMethOptions const& options,
                             int32_t*, uint32_t*, unsigned char*, PropAsyncRefBase** async, DSHeader*) {
    ProxyApp* const proxy = OwnerProxy(vref);
    if (MgErr const err = IsProxyUsable(proxy))
        return err;
    uint32_t const optionWord = options.Get();
    auto* const ref =
        new (std::nothrow) PropAsyncRef(proxy, static_cast<uint32_t>(vref->classId), static_cast<int32_t>(n), params,
                                        vref->vi);
    VectorCall const call{kCliPropVector, vref->classId, -1, 0, n, params, kTSVIAttrVectorSend};
    // A lost pair is sent as 0: the other engine answers it.
    return SendVector(proxy, ref, call, &optionWord,
                      [&](uint32_t* remote) {
                          *remote = proxy->m_connInfo->refPairs.vis.FindRemote(vref->cookie, false);
                          return mgNoErr;
                      },
                      async);
}

MgErr ProxyApp::ObjAttrVector(ZBObjRef* oref, int32_t classId, uint32_t n, ZBObjParamRec* params,
                              PropMethOptions const& options, int32_t*, uint32_t*, unsigned char*,
                              PropAsyncRefBase** async, VIRefAttrPB*) {
    if (MgErr const err = IsProxyUsable(this))
        return err;
    uint32_t const optionWord = options.Get();
    auto* const ref = new (std::nothrow) PropAsyncRef(this, static_cast<uint32_t>(classId), static_cast<int32_t>(n),
                                                      params, oref ? oref->GetOwnerVI() : nullptr);
    bool const plugIn = n > 0 && params && (params[0].flags & kPlugInRecordFlag);
    VectorCall const call{kCliPropVector, classId, -1, 0, n, params,
                          plugIn ? kTSObjAttrVectorSendForPlugInObject : kTSObjAttrVectorSend};
    return SendVector(this, ref, call, &optionWord, [&](uint32_t* remote) { return RemoteObjRef(this, oref, remote); },
                      async);
}

MgErr ProxyApp::AppDoMethod(ZBAppReference_t* app, int32_t selector, int32_t n, ZBObjParamRec* params,
                            PropMethOptions const&, unsigned char*, MethAsyncRef** async, void const*) {
    if (selector == kPingSettingsMethod) {
        ConnInfo* const conn = m_connInfo ? TSFindConnection(m_connInfo->conn) : nullptr;
        if (!conn)
            return mgArgErr;
        AppMethodParams const p(n, params);
        if (MgErr const err = conn->SetPingParams(p.As<int32_t>(1), p.As<int32_t>(3), p.As<int32_t>(2),
                                                  p.As<int32_t>(4)))
            return err;
        return IsProxyUsable(this);
    }
    if (MgErr const err = IsProxyUsable(this))
        return err;
    if (selector == kTSCheckConnectionMethod) {
        CheckConnAsyncRef* check = nullptr;
        if (MgErr const err = m_connInfo->SendPing(&check))
            return err;
        if (!check)
            return mgNoErr;
        if (async)
            *async = check;
        return kAsyncInProgress;
    }
    auto* const ref = new (std::nothrow) ProxyAppMethAsyncRef(this, kAppClass, selector, n, params);
    VectorCall const call{kCliMethodCall, kAppClass, selector, 0, static_cast<uint32_t>(n), params,
                          kTSAppDoMethodSend};
    return SendVector(this, ref, call, nullptr, [&](uint32_t* remote) { return RemoteAppRef(this, app, remote); },
                      async);
}

MgErr ProxyApp::VIDoMethod(VIRef* vref, int32_t selector, int32_t n, ZBObjParamRec* params, PropMethOptions const&,
                           unsigned char*, MethAsyncRef** async, VIRefMethPB*) {
    ProxyApp* const proxy = OwnerProxy(vref);
    if (MgErr const err = IsProxyUsable(proxy))
        return err;
    auto* const ref = new (std::nothrow) ProxyAppMethAsyncRef(proxy, kVIClass, selector, n, params);
    if (ref) {
        ref->ownerVI = vref->vi;
        ref->targetVIRef = vref->cookie;
    }
    VectorCall const call{kCliMethodCall, kVIClass, selector, 0, static_cast<uint32_t>(n), params, kTSVIDoMethodSend};
    return SendVector(proxy, ref, call, nullptr,
                      [&](uint32_t* remote) {
                          *remote = proxy->m_connInfo->refPairs.vis.FindRemote(vref->cookie, false);
                          return mgNoErr;
                      },
                      async);
}

MgErr ProxyApp::ObjDoMethod(ZBObjRef* oref, int32_t classId, ZBMethCallRec callRec, PropMethOptions const&,
                            unsigned char*, MethAsyncRef** async, VIRefMethPB*) {
    if (MgErr const err = IsProxyUsable(this))
        return err;
    auto* const ref = new (std::nothrow) ProxyAppMethAsyncRef(this, static_cast<uint32_t>(classId), callRec.selector,
                                                              static_cast<int32_t>(callRec.paramCount),
                                                              callRec.params);
    if (ref)
        ref->ownerVI = oref ? oref->GetOwnerVI() : nullptr;
    VectorCall const call{kCliMethodCall,        classId,        callRec.selector,
                          callRec.methodId,      callRec.paramCount, callRec.params,
                          ObjMethodMessage(callRec.kind)};
    return SendVector(this, ref, call, nullptr, [&](uint32_t* remote) { return RemoteObjRef(this, oref, remote); },
                      async);
}

MgErr ProxyApp::ZBTargetAttrVector(ZBTargetRef* tref, PropMethOptions const& options, VIRefAttrPB* pb,
                                   unsigned char*, PropAsyncRefBase** async) {
    if (MgErr const err = CheckTargetCall(this, tref, pb, async))
        return err;
    uint32_t const optionWord = options.Get();
    auto* const ref = new (std::nothrow) PropAsyncRef(tref->App() ? tref->App() : this,
                                                      static_cast<uint32_t>(pb->classID), 0, nullptr, nullptr);
    if (ref) {
        std::vector<ZBObjParamRec> recs;
        for (VIRefAttrEntry const& e : pb->attrs)
            recs.push_back(RecordOf(e.value, static_cast<int32_t>(e.selector)));
        ref->Own(std::move(recs));
    }
    VectorCall const call{kCliPropVector, pb->classID, kNoSelector, 0, ref ? static_cast<uint32_t>(ref->entryCount) : 0,
                          ref ? ref->entries : nullptr, kTSZBTargetAttrVectorSend};
    return SendVector(this, ref, call, &optionWord,
                      [&](uint32_t* remote) { return RemoteTargetRef(this, tref, remote); }, async);
}

MgErr ProxyApp::ZBTargetDoMethod(ZBTargetRef* tref, PropMethOptions const&, VIRefMethPB* pb, unsigned char*,
                                 MethAsyncRef** async) {
    if (MgErr const err = CheckTargetCall(this, tref, pb, async))
        return err;
    auto const selector = static_cast<int32_t>(pb->selector);
    auto* const ref = new (std::nothrow)
        ProxyAppMethAsyncRef(tref->App() ? tref->App() : this, static_cast<uint32_t>(pb->classID), selector, 0, nullptr);
    if (ref) {
        std::vector<ZBObjParamRec> recs;
        for (RequestValue const& v : pb->params)
            recs.push_back(RecordOf(v, 0));
        ref->Own(std::move(recs));
    }
    VectorCall const call{kCliMethodCall, pb->classID, selector, 0, ref ? static_cast<uint32_t>(ref->paramCount) : 0,
                          ref ? ref->params : nullptr, kTSZBTargetMethSend};
    return SendVector(this, ref, call, nullptr,
                      [&](uint32_t* remote) { return RemoteTargetRef(this, tref, remote); }, async);
}

// A project reference here names no cookie (this target has no project
// side), so it has no twin on the other engine.
MgErr ProxyApp::ProjAttrVector(ProjRef*, PropMethOptions const&, VIRefAttrPB*, unsigned char*, PropAsyncRefBase**) {
    if (MgErr const err = IsProxyUsable(this))
        return err;
    return kBadObjRefErr;
}

MgErr ProxyApp::ProjDoMethod(ProjRef*, PropMethOptions const&, VIRefMethPB*, unsigned char*, MethAsyncRef**) {
    if (MgErr const err = IsProxyUsable(this))
        return err;
    return kBadObjRefErr;
}
