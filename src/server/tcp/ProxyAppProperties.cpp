// The application's property vector sent to the other engine: the request
// waits in the proxy's pending list as a PropAsyncRef whose reply is read
// into the caller's entries.
#include <new>

#include "context/app/TargetRefRequests.h"
#include "server/base/ZBObjLookups.h"
#include "server/tcp/ClientConnection.h"
#include "server/tcp/PropAsyncRef.h"
#include "server/tcp/ProxyApp.h"
#include "server/tcp/TSBodyFields.h"
#include "server/tcp/TSWritePump.h"

namespace {

constexpr int32_t kAppClass = 1;
constexpr int32_t kRefFrom = 10;      // peers that take the application reference
constexpr int32_t kOptionsFrom = 6;   // peers that take the options word
constexpr int32_t kModernFrom = 9;    // peers that take the whole flag word

// The entries of the vector in both passes of the packet.
void PutEntries(TCPServerParamPacket& p, int32_t version, uint32_t n, ZBObjParamRec const* params, bool writing) {
    int32_t const oldForm = TSPeerOldForm(version);
    bool const modern = version >= kModernFrom;
    p.PutLong(n);
    for (uint32_t i = 0; i < n; ++i) {
        ZBObjParamRec const& rec = params[i];
        bool const byPath = (rec.flags & ZBObjParamRec::kSelectorPath) && rec.sel.list;
        uint32_t const flags = rec.flags & (ZBObjParamRec::kGet | ZBObjParamRec::kSelectorPath);
        p.PutLong(modern ? flags : flags & ZBObjParamRec::kGet);
        if (byPath) {
            p.PutLong(modern ? static_cast<uint32_t>(rec.sel.list->selectors[0]) : 0xFFFFFFFFu);
            p.PutLong(static_cast<uint32_t>(rec.sel.list->count));
            for (int32_t k = 0; k < rec.sel.list->count; ++k)
                p.PutLong(static_cast<uint32_t>(rec.sel.list->selectors[k]));
        } else {
            p.PutLong(static_cast<uint32_t>(rec.sel.selector));
        }
        p.PutLong(static_cast<uint32_t>(writing ? p.GetParamSize(i) : 0));
        TDR const* const type = static_cast<TDR const*>(rec.type);
        int32_t bytes = 0;
        if (type && !type->IsEmpty()) {
            bytes += p.PutTypeDescriptor(*type, oldForm);
            if (!(rec.flags & ZBObjParamRec::kGet) && rec.data)
                bytes += p.PutData(rec.data, *type);
        }
        bytes += p.Align2();
        if (!writing)
            p.SetParamSize(i, bytes);
    }
}

MgErr SendAppAttrVector(ClientConnection* c, uint32_t uniqueId, uint32_t n, ZBObjParamRec const* params) {
    int32_t const version = c->peerVersion;
    TCPServerParamPacket packet;
    if (MgErr const err = packet.SetNParams(n))
        return err;
    return TSSendReply(c, packet, kTSAppAttrVectorSend, uniqueId, [&](bool writing) {
        if (version >= kRefFrom)
            packet.PutLong(0);
        PutEntries(packet, version, n, params, writing);
        if (version >= kOptionsFrom)
            packet.PutLong(0);
    });
}

}  // namespace

MgErr ProxyApp::AppAttrVector(ZBAppReference_t*, uint32_t n, ZBObjParamRec* params, PropMethOptions const&,
                              int32_t*, uint32_t*, unsigned char*, PropAsyncRefBase** async) {
    if (MgErr const err = IsProxyUsable(this))
        return err;
    if (n == 0 || !params || static_cast<int32_t>(n) < 0)
        return mgArgErr;
    auto* const ref = new (std::nothrow) PropAsyncRef(this, kAppClass, static_cast<int32_t>(n), params, nullptr);
    if (!ref)
        return mFullErr;
    return QueueOrDiscardAsyncRef(this, SendAppAttrVector(m_connInfo, ref->requestId, n, params), ref, async);
}
