// A new VI made on the other engine, from a template there or none: the
// request goes out, and its reply names the VI whose local reference the
// waiting request then makes.
#include <cstdio>
#include <cstring>
#include <new>

#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/client/CreateNewVIAsyncRef.h"
#include "server/tcp/client/ProxyApp.h"
#include "server/tcp/message/TCPServerPacket.h"
#include "server/tcp/message/TSBodyFields.h"
#include "server/tcp/connection/TSWritePump.h"

namespace {

constexpr MgErr kBadAppRefErr = 1025;

void SetText(unsigned char* errText, char const* text) {
    if (!errText)
        return;
    size_t const n = std::strlen(text);
    errText[0] = static_cast<unsigned char>(n < 255 ? n : 255);
    std::memcpy(errText + 1, text, errText[0]);
}

}  // namespace

MgErr ProxyApp::CreateNewVI(ZBAppReference_t* app, uint32_t options, VIRefVIType viType, VIReference_t* tmpl,
                            Path_t** path, LStr** pw, TDR const& type, VIRef**, unsigned char* errText,
                            CreateNewVIAsyncRef** async) {
    if (async)
        *async = nullptr;
    if (MgErr const err = IsProxyUsable(this))
        return err;
    ZBAppReference_t const cookie = app ? *app : kNoRefCookie;
    AppRefCore* const owner = ResolveZBAppRef(cookie);
    if (!owner) {
        char text[64];
        std::snprintf(text, sizeof text, "couldn't resolve App reference 0x%08lx", static_cast<unsigned long>(cookie));
        SetText(errText, text);
        return kBadAppRefErr;
    }
    uint32_t remoteTemplate = 0;
    if (tmpl && *tmpl && !(remoteTemplate = m_connInfo->refPairs.vis.FindRemote(*tmpl, false))) {
        SetText(errText, "invalid template reference");
        return mgArgErr;
    }
    auto* const ref = new (std::nothrow) CreateNewVIAsyncRef(owner, cookie);
    if (!ref) {
        SetText(errText, "couldn't create async ref");
        return mFullErr;
    }
    int32_t const oldForm = TSPeerOldForm(m_connInfo->peerVersion);
    int32_t pathSize = 0;
    if (path) {
        TCPServerPacket counter;
        pathSize = counter.PutPath(path);
    }
    TCPServerPacket packet;
    MgErr const sent = TSSendReply(m_connInfo, packet, kTSCreateNewVISend, ref->requestId, [&](bool) {
        packet.PutLong(options);
        packet.PutLong(static_cast<uint32_t>(viType));
        packet.PutLong(remoteTemplate);
        packet.PutLong(static_cast<uint32_t>(pathSize));
        if (path) {
            packet.PutPath(path);
            packet.Align2();
        }
        if (pw && *pw)
            packet.PutLStrHandle(pw);
        else
            packet.PutLong(0);
        packet.PutTypeOrNone(type, oldForm);
    });
    return QueueOrDiscardAsyncRef(this, sent, ref, async);
}
