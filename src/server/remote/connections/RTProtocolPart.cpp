/*
 * Manages the part attached to each protocol, from its making on first need to
 * RTProtocolLayerDestroy, and the replacement of the protocol's connection. ProtocolPart makes a
 * missing part, while FindProtocolPart returns null, so plain queries do not create state.
 * Protocols with a part are also kept in one process-wide list, which ForEachRTProtocol walks.
 */
#include "server/remote/connections/RTProtocolPart.h"

#include <algorithm>
#include <new>
#include <vector>

#include "context/app/ZBContext.h"
#include "context/execbehavior/RTProtocol.h"
#include "manager/report/DebugStream.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTListener.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtprotocol";

// Built on the first call, so it does not depend on the order in which static objects are
// initialised.
std::vector<RTProtocol*>& Protocols() {
    static std::vector<RTProtocol*> list;
    return list;
}

template <class T>
MgErr CreateJar(CookieJar<T>& jar) {
    // A valid jar is kept with the cookies it has given out; only a missing one is created.
    return jar.IsValid() ? mgNoErr : jar.Create();
}

}  // namespace

RTProtocolPart::~RTProtocolPart() {
    channels.Dispose();
    connections.Dispose();
}

RTProtocolPart* FindProtocolPart(RTProtocol const* protocol) {
    return IsValidRTProtocol(protocol) ? protocol->Part() : nullptr;
}

RTProtocolPart* ProtocolPart(RTProtocol* protocol) {
    if (!IsValidRTProtocol(protocol))
        return nullptr;
    if (!protocol->Part()) {
        auto* const part = new (std::nothrow) RTProtocolPart();
        if (!part)
            return nullptr;
        protocol->SetPart(part);
        // Listed only when the part is made, so repeated calls do not add the protocol twice.
        Protocols().push_back(protocol);
    }
    return protocol->Part();
}

int32_t RTProtocolState(RTProtocol const* protocol) {
    RTProtocolPart const* const part = FindProtocolPart(protocol);
    return part ? part->state.load() : kRTProtoClosed;
}

MgErr RTRenewChannelJar(RTProtocol* protocol) {
    RTProtocolPart* const part = ProtocolPart(protocol);
    if (!part)
        return mFullErr;
    // Without this, CreateJar would keep a valid jar and its old records.
    part->channels.Dispose();
    return CreateJar(part->channels) ? mFullErr : mgNoErr;
}

MgErr RTAllocateConnection(RTProtocol* protocol, uint32_t ipAddr, int32_t word) {
    RTProtocolPart* const part = ProtocolPart(protocol);
    if (!part)
        return mFullErr;
    if (!protocol->GetZBContext())
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "RTProtocol can not live without ZBContext";
    if (RTEmbConnection* const old = protocol->GetConnection(); IsValidRTConnection(old)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "RTProtocol::AllocateConn: Connection already exists";
        // The jar is made anew below: its records go first. The new
        // connection replaces the old, which closes and goes.
        CloseAllConnChannels(old);
        RTCloseSocket(old);
        // Tested again because the connection may have gone with its socket; deleting it unchecked
        // could free it twice.
        if (IsValidRTConnection(old))
            delete old;
        protocol->SetConnection(nullptr);
    }
    MgErr err = mFullErr;
    auto* conn = new (std::nothrow) RTEmbConnection(protocol->GetZBContext(), nullptr, ipAddr, word);
    if (conn) {
        conn->Init(protocol);
        if (CreateJar(part->connections) == mgNoErr)
            conn->conn = part->connections.NewCookie(conn);
        // A connection counts only when complete: a missing cookie, buffer or list discards it,
        // and err stays mFullErr.
        if (!conn->conn || !conn->receiveBuffer || !conn->outBuffer || !conn->uQSynchronizeList) {
            delete conn;
            conn = nullptr;
        } else {
            err = mgNoErr;
        }
    }
    // Stores null after a failure, so the protocol does not point to the deleted connection.
    protocol->SetConnection(conn);
    if (RTRenewChannelJar(protocol) != mgNoErr)
        return mFullErr;
    return err;
}

void RTProtocolLayerInit(RTProtocol* protocol) {
    RTProtocolPart* const part = ProtocolPart(protocol);
    if (!part)
        return;
    // A failed jar is not reported here; RTAllocateConnection tries to create it again.
    if (CreateJar(part->connections) != mgNoErr)
        part->connections.Dispose();
    if (RTEmbConnection* const conn = protocol->GetConnection())
        conn->Init(protocol);
}

void RTProtocolLayerUnInit(RTProtocol* protocol) {
    RTProtocolPart* const part = FindProtocolPart(protocol);
    if (part)
        part->connections.Dispose();
    if (RTEmbConnection* const conn = protocol->GetConnection(); IsValidRTConnection(conn))
        conn->unInit();
}

void RTProtocolLayerDestroy(RTProtocol* protocol) {
    // Closed first, while the part that holds the listener cookie is still attached, so no new
    // host is accepted during the teardown.
    RTCloseListener(protocol);
    // Read directly, since FindProtocolPart would give null for a protocol that no longer passes
    // the validity test, and the part would not be freed.
    RTProtocolPart* const part = protocol->Part();
    RTEmbConnection* const conn = protocol->GetConnection();
    if (IsValidRTConnection(conn)) {
        CloseAllConnChannels(conn);
        RTCloseSocket(conn);
        if (IsValidRTConnection(conn))
            delete conn;
    }
    protocol->SetConnection(nullptr);
    auto& list = Protocols();
    list.erase(std::remove(list.begin(), list.end(), protocol), list.end());
    // Detached before the delete, so that lookups no longer reach a part being destroyed.
    protocol->SetPart(nullptr);
    delete part;
}

int32_t RTConnectionActive(ZBContext* context) {
    RTProtocol* const protocol = context ? context->GetRTProtocol() : nullptr;
    // Accepted (2) gives 0 and established (3) gives 1. A null context counts as closed and gives
    // 0.
    return RTProtocolState(protocol) > kRTProtoAccepted ? 1 : 0;
}

void ForEachRTProtocol(void (*visit)(RTProtocol* protocol)) {
    // Walks a copy, so visit may add or destroy protocols; each entry is tested again before its
    // turn.
    std::vector<RTProtocol*> const list = Protocols();
    for (RTProtocol* protocol : list)
        if (IsValidRTProtocol(protocol) && protocol->Part())
            visit(protocol);
}
