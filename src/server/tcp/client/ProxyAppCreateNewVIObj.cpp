// A new object made on the other engine in a VI or object the proxy holds
// there: the local stand-in is made first and paired with the server's
// object once the reply is in.
#include <new>
#include <string>

#include "editor/appres/VIServerTexts.h"
#include "manager/numeric/Geometry.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/client/GetVIRefRequest.h"
#include "server/tcp/client/ProxyApp.h"
#include "server/tcp/client/ProxyZBObjRef.h"
#include "server/tcp/client/RemoteObjOwner.h"
#include "server/tcp/client/RemoteRefAsyncRefs.h"
#include "server/tcp/client/ZBRefRelOffset.h"
#include "server/tcp/connection/TSWritePump.h"
#include "server/tcp/message/TCPServerPacket.h"
#include "server/tcp/message/TSBodyFields.h"
#include "typedesc/refnum/TDZBObjRefnum.h"

namespace {

constexpr MgErr kMismatchErr = 42;
// Peers above it take an object named by its names.
constexpr int32_t kByNameAbove = 10;
constexpr int32_t kByNameRefusedText = 8;

}  // namespace

MgErr ProxyApp::CreateNewVIObj(VIReference_t* vi, ZBObjReference_t* ownerObj, TDR const& type, int32_t style,
                               ZbVariant*, Path_t** path, CPStrList const& name, int32_t byName, Point where,
                               ZBObjReference_t* relative, ZBRefRelOffset* offset, ZBBounds* bounds,
                               int32_t options, uint32_t, ZBObjRef**, unsigned char* errText,
                               CreateNewVIObjAsyncRef** async) {
    if (async)
        *async = nullptr;
    if (MgErr const err = IsProxyUsable(this))
        return err;
    ClientConnection* const c = m_connInfo;
    RemoteObjOwner owner;
    if (MgErr const err = FindRemoteObjOwner(this, vi, ownerObj, &owner))
        return err;
    uint32_t remoteRelative = 0, remoteOffsetRef = 0;
    if (relative && *relative && !(remoteRelative = c->refPairs.objs.FindRemote(*relative, false)))
        return mgArgErr;
    if (offset && !(remoteOffsetRef = c->refPairs.objs.FindRemote(offset->ref, false)))
        return mgArgErr;
    if (byName && c->peerVersion <= kByNameAbove) {
        if (errText)
            FillVIServerErrorText(errText, kByNameRefusedText,
                                  "Objects are made by name only on engines of protocol version 11 or later", nullptr);
        return kMismatchErr;
    }
    TDRZBObjRefnum const refnum(type.GetTDImpPtr(), 1);
    ZBObjRef* local = nullptr;
    if (MgErr const err = NewProxyZBObjRef(this, owner.vi, refnum.IsEmpty() ? 0 : refnum.GetClassId(), &local, 0))
        return err;
    auto* const waiting = new (std::nothrow) CreateNewVIObjAsyncRef(this, local->cookie);
    if (!waiting) {
        ObroReleaseCore(local);
        return mFullErr;
    }
    int32_t const oldForm = TSPeerOldForm(c->peerVersion);
    std::string const joined = byName ? JoinedName(name) : std::string();
    int32_t pathSize = 0;
    if (!byName && path) {
        TCPServerPacket counter;
        pathSize = counter.PutPath(path);
    }
    TCPServerPacket packet;
    MgErr const sent = TSSendReply(c, packet, kTSCreateNewVIObjSend, waiting->requestId, [&](bool) {
        packet.PutLong(owner.remoteVI);
        packet.PutLong(owner.remoteOwner);
        packet.PutTypeOrNone(type, oldForm);
        packet.PutLong(static_cast<uint32_t>(style));
        packet.PutPoint(&where);
        packet.PutLong(remoteRelative);
        packet.PutLong(static_cast<uint32_t>(options));
        if (offset) {
            packet.PutLong(12);
            packet.PutLong(remoteOffsetRef);
            packet.PutLong(static_cast<uint32_t>(offset->value));
            packet.PutZBPoint(&offset->point);
        } else {
            packet.PutLong(0);
        }
        if (bounds) {
            packet.PutLong(sizeof(int32_t) * 2);
            packet.PutZBBounds(bounds);
        } else {
            packet.PutLong(0);
        }
        if (c->peerVersion > kByNameAbove)
            packet.PutLong(byName ? 1 : 0);
        if (byName) {
            PutLongText(packet, joined);
            packet.Align2();
        } else {
            packet.PutLong(static_cast<uint32_t>(pathSize));
            if (pathSize)
                packet.PutPath(path);
        }
    });
    if (sent != mgNoErr)
        ObroReleaseCore(local);
    return QueueOrDiscardAsyncRef(this, sent, waiting, async);
}
