#include "server/tcp/server/TSVectorRequests.h"

#include "context/app/ZBTargetRef.h"
#include "server/base/AsyncRef.h"
#include "manager/app/WindowManager.h"
#include "manager/report/DebugStream.h"
#include "server/base/ServerLog.h"
#include "server/base/ZBObjRecords.h"
#include "server/base/ZBObjLookups.h"
#include "server/tcp/server/ServerConnection.h"
#include "server/tcp/message/TSMessage.h"
#include "server/tcp/server/TSObjRefWalk.h"
#include "server/tcp/server/TSRunAtOnce.h"
#include "server/tcp/connection/TSWritePump.h"
#include "server/vis/dispatch/TargetParamRequests.h"
#include "server/vis/dispatch/VIServerDispatch.h"
#include "server/vis/dispatch/ZBObjRef.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/TSVectorRequests";

// The completion of a run that reported 55: answers and ends the request.
template <class Ref>
void Completion(Ref* ref, void* request) {
    auto* const r = static_cast<ServerParamVectorRequest*>(request);
    r->Completed(ref->error, ref->errorText);
    delete r;
}

}  // namespace

ServerParamVectorRequest::ServerParamVectorRequest(ConnInfo* c, int32_t reply, bool isMethod)
    : TSBodyRequest(c, reply), m_isMethod(isMethod) {}

MgErr ServerParamVectorRequest::Inflate(TCPPacketInflateHelper& r) {
    if (MgErr const err = TSReadVectorPrefix(r, msgId, peerVersion, &m_prefix))
        return err;
    TSVectorRequest const req{msgId, peerVersion, m_prefix.classId, m_prefix.selector, m_isMethod};
    int32_t expected = -1;
    int32_t tolerance = 0;
    // Plug-in and external methods are the object's own: nothing to look up.
    bool const described = m_isMethod && !TSVectorHasExternalTypes(msgId);
    ZBMethInfo const* const info = described ? FindMethInfoByClassId(m_prefix.classId, m_prefix.selector) : nullptr;
    if (info) {
        expected = static_cast<int32_t>(info->paramCount);
        tolerance = static_cast<int32_t>(info->optionalCount);
    } else if (msgId == kTSObjDoMethodSend || msgId == kTSZBTargetMethSend) {
        return kTSBadMethodErr;
    }
    if (MgErr const err = m_vector.Inflate(r, req, expected, tolerance))
        return err;
    return m_isMethod ? mgNoErr : TSReadPropertyOptions(r, peerVersion, &m_options);
}

bool ServerParamVectorRequest::CanExecuteImmediatelySelf() {
    bool const atRoot = WIsAtRootLevel();
    // The application's methods as the others: one flagged for posting is
    // never run at once.
    if (m_isMethod)
        return TSMethodRunsAtOnce(atRoot, TSMethodFlags(m_prefix.classId, m_prefix.selector));
    return TSPropertiesRunAtOnce(atRoot, m_prefix.classId, m_vector.Records(), m_vector.Count());
}

MgErr ServerParamVectorRequest::SendReply(ConnInfo* c) {
    TCPServerParamPacket packet;
    TSVectorErrors const errors{m_errIndex, m_errCode, m_errText[0] ? m_errText : nullptr};
    if (MgErr const err = SrvrFlattenParamVector(packet, peerVersion, m_isMethod, static_cast<uint32_t>(replyId),
                                                 uniqueId, m_vector.Count(), m_vector.Records(),
                                                 m_vector.ClientTypes(), errors))
        return err;
    return TSQueuePacket(c, packet);
}

int32_t ServerParamVectorRequest::ExecuteSelf() {
    ServerConnection* const c = Server();
    if (!c)
        return 0;
    char const* const format = !m_isMethod || msgId == kTSAppDoMethodSend ? "nAttrs=%ld"
                               : msgId == kTSVIDoMethodSend             ? "viRef=0x%08lx; meth=%d (%s)"
                                                                        : "zbObjRef=0x%08lx; meth=%d (%s)";
    bool const counted = format[0] == 'n';
    TSrvrLog(kTSServerDetail, TSMessageName(msgId), format,
             static_cast<unsigned long>(counted ? static_cast<uint32_t>(m_vector.Count()) : m_prefix.ref),
             static_cast<int>(m_prefix.selector), MethodNameText(m_prefix.selector));
    AsyncRef* async = nullptr;
    error = Perform(c, &async);
    if (error == kAsyncInProgress && async) {
        // The run keeps pointers to the records and outputs: the request
        // lives on until it completes.
        error = mgNoErr;
        if (m_isMethod)
            static_cast<MethAsyncRef*>(async)->SetCallback(Completion<MethAsyncRef>, this);
        else
            static_cast<PropAsyncRefBase*>(async)->SetCallback(Completion<PropAsyncRefBase>, this);
        return 1;
    }
    if (error == mgNoErr && RetainsReturnedRefs())
        error = RetainReturnedRefs(c);
    if (error == mgNoErr)
        error = SendReply(c);
    if (error != mgNoErr)
        RespondWithError(m_errText[0] ? m_errText : nullptr);
    return 0;
}

MgErr ServerParamVectorRequest::RetainReturnedRefs(ServerConnection* c) {
    ZBObjParamRec const* const recs = m_vector.Records();
    int32_t const n = m_vector.Count();
    if (m_isMethod) {
        ZBMethInfo const* const info = FindMethInfoByClassId(m_prefix.classId, m_prefix.selector);
        if (!info || !(info->flagsLo & kZBDescRetainRefs))
            return mgNoErr;
    }
    for (int32_t i = 0; i < n; ++i) {
        ZBObjParamRec const& rec = recs[i];
        if (!rec.data || !(rec.flags & ZBObjParamRec::kGet))
            continue;
        TDR type;
        if (m_isMethod) {
            type = GetMethParamTD(m_prefix.classId, m_prefix.selector, i);
        } else {
            bool const byPath = (rec.flags & ZBObjParamRec::kSelectorPath) != 0;
            // Only the descriptor says so: a record's extra word is the peer's.
            bool const retains = ZBPropTestFlag(m_prefix.classId, byPath ? 0 : rec.sel.selector,
                                                byPath ? rec.sel.list : nullptr, kZBDescRetainRefs);
            if (!retains || !rec.type)
                continue;
            type = *static_cast<TDR const*>(rec.type);
        }
        if (MgErr const err = VisitAllObjRefs(type, rec.data, ServerRetainObjRef, nullptr, c, 0)) {
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
                << (m_isMethod ? "MethRetainServerObjRefs:VisitAllObjRefs returned err "
                               : "ZBObjPropertyRequest::ExecuteSelf:VisitAllObjRefs returned err ")
                << err;
            return err;
        }
    }
    return mgNoErr;
}

void ServerParamVectorRequest::Completed(MgErr err, unsigned char const* text) {
    ConnInfo* const c = ResolveConnection();
    if (!c)
        return;
    error = err;
    if (error == mgNoErr)
        error = SendReply(c);
    if (error != mgNoErr)
        RespondWithError(text && text[0] ? text : m_errText[0] ? m_errText : nullptr);
}

MgErr AppPropertyRequest::Perform(ServerConnection* c, AsyncRef** async) {
    PropAsyncRefBase* prop = nullptr;
    MgErr const err = AppRefAttrVector(m_prefix.ref ? m_prefix.ref : c->app.SelfRef(),
                                       static_cast<uint32_t>(m_vector.Count()), m_vector.Records(),
                                       PropMethOptions(m_options), &m_errCode, &m_errIndex, m_errText, &prop);
    *async = prop;
    return err;
}

MgErr VIPropertyRequest::Perform(ServerConnection* c, AsyncRef** async) {
    if (MgErr const err = TSCheckClientRef(c, kTSVIRefs, m_prefix.ref))
        return err;
    PropAsyncRefBase* prop = nullptr;
    MgErr const err = VIRefAttrVector(m_prefix.ref, static_cast<uint32_t>(m_vector.Count()), m_vector.Records(),
                                      PropMethOptions(m_options), &m_errCode, &m_errIndex, m_errText, &prop,
                                      nullptr);
    *async = prop;
    return err;
}

MgErr AppMethodRequest::Perform(ServerConnection* c, AsyncRef** async) {
    MethAsyncRef* meth = nullptr;
    MgErr const err = AppRefDoMethod(m_prefix.ref ? m_prefix.ref : c->app.SelfRef(), m_prefix.selector,
                                     m_vector.Count(), m_vector.Records(), PropMethOptions(), m_errText, &meth, c);
    *async = meth;
    return err;
}

MgErr VIMethodRequest::Perform(ServerConnection* c, AsyncRef** async) {
    if (MgErr const err = TSCheckClientRef(c, kTSVIRefs, m_prefix.ref))
        return err;
    MethAsyncRef* meth = nullptr;
    MgErr const err = VIRefDoMethod(m_prefix.ref, m_prefix.selector, m_vector.Count(), m_vector.Records(),
                                    PropMethOptions(), m_errText, &meth, nullptr);
    *async = meth;
    return err;
}

MgErr ZBObjPropertyRequest::Perform(ServerConnection* c, AsyncRef** async) {
    if (MgErr const err = TSCheckClientRef(c, kTSObjRefs, m_prefix.ref))
        return err;
    PropAsyncRefBase* prop = nullptr;
    MgErr const err = ZBObjRefAttrVector(m_prefix.ref, m_prefix.classId, static_cast<uint32_t>(m_vector.Count()),
                                         m_vector.Records(), PropMethOptions(m_options), &m_errCode, &m_errIndex,
                                         m_errText, &prop, nullptr);
    *async = prop;
    return err;
}

MgErr ZBObjMethodRequest::Perform(ServerConnection* c, AsyncRef** async) {
    if (MgErr const err = TSCheckClientRef(c, kTSObjRefs, m_prefix.ref))
        return err;
    m_call.kind = msgId == kTSObjDoMethodSendForPlugInObject ? ZBMethCallRec::kPlugIn
                  : msgId == kTSObjDoExternalMethodSend      ? ZBMethCallRec::kExternal
                                                             : ZBMethCallRec::kBuiltIn;
    m_call.selector = m_prefix.selector;
    m_call.methodId = static_cast<uint32_t>(m_prefix.methodExtra);
    m_call.paramCount = static_cast<uint32_t>(m_vector.Count());
    m_call.params = m_vector.Records();
    MethAsyncRef* meth = nullptr;
    MgErr const err = ZBObjRefDoMethod(m_prefix.ref, m_prefix.classId, &m_call, PropMethOptions(), m_errText, &meth,
                                       nullptr);
    *async = meth;
    return err;
}

MgErr ZBTargetRequest::Perform(ServerConnection* c, AsyncRef**) {
    if (MgErr const err = TSCheckClientRef(c, kTSTargetRefs, m_prefix.ref))
        return err;
    ZBObjParamRec const* const recs = m_vector.Records();
    int32_t const n = m_vector.Count();
    if (m_isMethod)
        return ZBTargetRefParamMethod(m_prefix.ref, m_prefix.classId, m_prefix.selector, recs, n, PropMethOptions());
    return ZBTargetRefParamAttr(m_prefix.ref, m_prefix.classId, recs, n, PropMethOptions(m_options), &m_errCode,
                                &m_errIndex);
}

bool ProjRequest::CanExecuteImmediatelySelf() {
    return WIsAtRootLevel();
}

int32_t ProjRequest::ExecuteSelf() {
    if (ResolveConnection()) {
        error = mgArgErr;
        RespondWithError(nullptr);
    }
    return 0;
}
