// Opening an object reference on the other engine, through a VI or an
// object the proxy holds there: the local stand-in is made first and
// paired with the server's reference once the reply is in.
#include <new>

#include "manager/text/StringSupport.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/client/ProxyApp.h"
#include "server/tcp/client/ProxyZBObjRef.h"
#include "server/tcp/client/RemoteObjOwner.h"
#include "server/tcp/client/RemoteRefAsyncRefs.h"
#include "server/tcp/message/TCPServerPacket.h"
#include "server/tcp/message/TSBodyFields.h"
#include "server/tcp/connection/TSWritePump.h"
#include "typedesc/refnum/TDZBObjRefnum.h"

namespace {

// The long string (none: the empty one), then the pad.
void PutPadded(TCPServerPacket& p, LStr** text) {
    if (text && *text)
        p.PutLStrHandle(text);
    else
        p.PutLong(0);
    p.Align2();
}

}  // namespace

MgErr ProxyApp::GetObjRef(VIReference_t* vi, ZBObjReference_t* obj, TDR const& type, int32_t fourth, LStr** fifth,
                          LStrArray** sixth, int32_t seventh, LStr** eighth, uint32_t, ZBObjRef**, unsigned char*,
                          GetObjAsyncRef** async) {
    if (async)
        *async = nullptr;
    if (MgErr const err = IsProxyUsable(this))
        return err;
    ClientConnection* const c = m_connInfo;
    RemoteObjOwner owner;
    if (MgErr const err = FindRemoteObjOwner(this, vi, obj, &owner))
        return err;
    TDRZBObjRefnum const refnum(type.GetTDImpPtr(), 1);
    ZBObjRef* local = nullptr;
    if (MgErr const err = NewProxyZBObjRef(this, owner.vi, refnum.IsEmpty() ? 0 : refnum.GetClassId(), &local, 0))
        return err;
    auto* const waiting = new (std::nothrow) GetObjAsyncRef(this, local->cookie);
    if (!waiting) {
        ObroReleaseCore(local);
        return mFullErr;
    }
    int32_t const oldForm = TSPeerOldForm(c->peerVersion);
    TCPServerPacket packet;
    MgErr const sent = TSSendReply(c, packet, kTSGetObjRefSend, waiting->requestId, [&](bool) {
        packet.PutLong(owner.remoteVI);
        packet.PutLong(owner.remoteOwner);
        packet.PutTypeOrNone(type, oldForm);
        packet.PutLong(static_cast<uint32_t>(fourth));
        packet.PutLong(static_cast<uint32_t>(seventh));
        PutPadded(packet, eighth);
        int32_t const n = sixth && *sixth ? (*sixth)->dimSize : 0;
        packet.PutLong(static_cast<uint32_t>(n > 0 ? n : 0));
        for (int32_t i = 0; i < n; ++i)
            PutPadded(packet, (*sixth)->elt[i]);
        if (fifth && *fifth)
            packet.PutLStrHandle(fifth);
        else
            packet.PutLong(0);
    });
    if (sent != mgNoErr)
        ObroReleaseCore(local);
    return QueueOrDiscardAsyncRef(this, sent, waiting, async);
}
