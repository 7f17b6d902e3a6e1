/*
 * Gathers what a body-reading request needs from the connection's current message, and enters the
 * request kinds in the factory table. The constructor copies the ids, the length and the peer
 * version but keeps just the handle of the receive buffer, so InflateFromFlat has to run while
 * that message is still in the buffer. The result of the subclass's Inflate lands in error, where
 * TSRunRequest and Execute look for it.
 */
#include "server/tcp/server/TSBodyRequest.h"

#include <new>

#include "server/tcp/server/ServerConnection.h"
#include "server/tcp/server/TSCallRequests.h"
#include "server/tcp/message/TSMessage.h"
#include "server/tcp/server/TSRefRequests.h"
#include "server/tcp/server/TSVectorRequests.h"

namespace {

// Gives null for a connection without a server side, so the constructor can still build the
// request.
ZBContext* ContextOf(ConnInfo* c) {
    return c->ServerSide() ? c->ServerSide()->Context() : nullptr;
}

}  // namespace

TSBodyRequest::TSBodyRequest(ConnInfo* c, int32_t reply)
    : TCPServerRequestHandler(c->conn, c->header.uniqueId, ContextOf(c), c->receiveBuffer, reply),
      peerVersion(TSGetPeerVersion(c)),
      msgId(c->header.msgId),
      m_bodyLength(static_cast<int32_t>(c->header.length)) {}

void TSBodyRequest::InflateFromFlat() {
    // A body of length zero is read through a null handle, so bytes left in the buffer by an
    // earlier message are not taken for fields.
    TCPPacketInflateHelper r(context, reinterpret_cast<DSHandle>(m_bodyLength ? body : nullptr), m_bodyLength);
    error = Inflate(r);
}

// The result holds for immediate use; a request that runs later has to ask again, since the
// connection may have gone in between.
ServerConnection* TSBodyRequest::Server() {
    ConnInfo* const c = ResolveConnection();
    return c ? c->ServerSide() : nullptr;
}

void InstallTSRequestKinds() {
    struct Kind {
        uint32_t msgId;
        TSRequestFactory make;
    };
    // Several ids share one class, as the three type casts do; such a class tells them apart by
    // the msgId saved in the constructor. A new request kind needs a row here, otherwise
    // TSHandleRequest answers it as not supported.
    static constexpr Kind kKinds[] = {
        {kTSGetVIRefSend, TSMakeRequest<GetVIRefRequest>},
        {kTSCreateNewVISend, TSMakeRequest<CreateNewVIRequest>},
        {kTSGetObjRefSend, TSMakeRequest<GetObjRequest>},
        {kTSCreateNewVIObjSend, TSMakeRequest<CreateNewVIObjRequest>},
        {kTSTypeCastObjSend, TSMakeRequest<TypeCastRequestBase>},
        {kTSTypeCastZBTargetRefSend, TSMakeRequest<TypeCastRequestBase>},
        {kTSVITypeCastObjSend, TSMakeRequest<TypeCastRequestBase>},
        {kTSAppAttrVectorSend, TSMakeRequest<AppPropertyRequest>},
        {kTSVIAttrVectorSend, TSMakeRequest<VIPropertyRequest>},
        {kTSAppDoMethodSend, TSMakeRequest<AppMethodRequest>},
        {kTSVIDoMethodSend, TSMakeRequest<VIMethodRequest>},
        {kTSObjAttrVectorSend, TSMakeRequest<ZBObjPropertyRequest>},
        {kTSObjAttrVectorSendForPlugInObject, TSMakeRequest<ZBObjPropertyRequest>},
        {kTSObjDoMethodSend, TSMakeRequest<ZBObjMethodRequest>},
        {kTSObjDoMethodSendForPlugInObject, TSMakeRequest<ZBObjMethodRequest>},
        {kTSObjDoExternalMethodSend, TSMakeRequest<ZBObjMethodRequest>},
        {kTSZBTargetAttrVectorSend, TSMakeRequest<ZBTargetVectorRequest<false>>},
        {kTSZBTargetMethSend, TSMakeRequest<ZBTargetVectorRequest<true>>},
        {kTSProjAttrVectorSend, TSMakeRequest<ProjRequest>},
        {kTSProjMethSend, TSMakeRequest<ProjRequest>},
        {kTSCallSend, TSMakeRequest<CallVIRefRequest>},
        {kTSResetDownSend, TSMakeRequest<ResetDownRequest>},
    };
    for (Kind const& k : kKinds)
        TSSetRequestFactory(k.msgId, k.make);
}
