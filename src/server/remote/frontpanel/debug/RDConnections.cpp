// The debugging connections of the remote-debugging servers: making one of
// an accepted socket, its admission, and the lookups by context and by VI.
#include <cstdio>
#include <string>

#include "context/app/ZBContext.h"
#include "manager/net/NetAddress.h"
#include "manager/net/TCPConnections.h"
#include "manager/report/DebugStream.h"
#include "server/base/TcpAccessList.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/frontpanel/admission/FPAdmission.h"
#include "server/remote/frontpanel/connection/FPConnTable.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/connection/FPConnectionIO.h"
#include "server/remote/frontpanel/debug/RDProtocolGlobals.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/RDProtocol";

// Closes the socket and hands back the error it was given. It serves the exits where no connection
// object exists yet to own the socket.
MgErr Refuse(MagicCookie_t socket, MgErr err) {
    GetFPSocketCalls().close(socket);
    return err;
}

}  // namespace

MgErr NewRDServerConnection(RDProtocolGlobals* server, uint32_t ip, MagicCookie_t socket, uint16_t port) {
    ZBContext* const context = server->GetContext();
    auto const list = context ? reinterpret_cast<TcpAccessList>(context->Config().debugAccessList) : nullptr;
    if (!ZBSTcpAccessAllowed(list, ip, 1))
        return Refuse(socket, 42);
    unsigned char name[256] = {};
    // The second form is tried only when the first conversion fails. If both fail the name is
    // emptied, so a half-written one is never used and the peer is still served.
    if (NCIPToStr2(ip, name, 0) != mgNoErr && NCIPToStr2(ip, name, 1) != mgNoErr)
        name[0] = 0;
    if (!server->Listening())
        return Refuse(socket, mgArgErr);
    // From here on the connection holds the socket, so later failures go through CloseNow instead
    // of Refuse.
    FPServerConnection* const conn = NewFPServerConnection(name, ip, port, socket, true);
    if (!conn) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "NewRDServerConnection: Out of memory";
        return Refuse(socket, mFullErr);
    }
    // Set before the first read, because RDFindContextConnection matches on this field and
    // RDAdmitDebugClient searches with it.
    conn->rdContext = context;
    conn->state = kConnIdle;
    // A stepping client waits for each small answer: none may wait for the
    // acknowledgement of the one before it.
    int32_t on = 1;
    if (MgErr const err = GetFPSocketCalls().setNoDelay(socket, 0, &on)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "NewRDServerConnection: couldn't set nodelay option";
        conn->CloseNow(err);
        return err;
    }
    char socketHex[16];
    std::snprintf(socketHex, sizeof socketHex, "%lx", static_cast<unsigned long>(socket));
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << "\n<<<<<<<<Remote Debug Server New connection: conn = " << static_cast<void const*>(conn)
        << ", nc = 0x" << socketHex;
    // A client that never opens goes at its close time.
    conn->StartInactivityTimer();
    MgErr const err = FPReadPendingMsges(conn);
    // ncInProgress counts as success here: the connection stays open with its read pending. Any
    // other error closes it, and Accept then leaves the peer out of its count.
    if (err == mgNoErr || err == ncInProgress)
        return mgNoErr;
    conn->CloseNow(err);
    return err;
}

FPServerConnection* RDFindContextConnection(ZBContext const* context) {
    if (!context)
        return nullptr;
    // An ID that resolves to nothing or to another kind of connection gives null from the cast and
    // is passed over. A debugging connection not yet admitted is passed over too, so a second
    // client still opening does not hide the admitted one.
    for (MagicCookie_t const id : FPConnectionIDs()) {
        auto* const conn = dynamic_cast<FPServerConnection*>(ResolveConnectionID(id));
        if (conn && conn->rdContext == context && !conn->IsClosing() && conn->IsServer() && conn->remoteDebug &&
            conn->admitted)
            return conn;
    }
    return nullptr;
}

FPServerConnection* RDFindVIConnection(VirtualInstrument* vi, RemoteFPObserver** observer) {
    if (observer)
        *observer = nullptr;
    if (!vi)
        return nullptr;
    // The hold spans both the search for the controller and the reading of its connection, so the
    // observer list cannot change between them. The mutex is recursive, so a caller may already
    // hold it.
    std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
    auto* const controller = dynamic_cast<RemoteFPObserver*>(FPPFirstControllingObserver(vi));
    auto* const conn = controller ? dynamic_cast<FPServerConnection*>(controller->GetConnection()) : nullptr;
    if (!conn || !conn->remoteDebug || conn->IsClosing())
        return nullptr;
    // Set only once every test has passed; on each null return *observer is null as well.
    if (observer)
        *observer = controller;
    return conn;
}

MgErr RDAdmitDebugClient(FPServerConnection* conn, FPPacketHeader const& open, std::string* text) {
    // The version is checked first, so an unsuitable client gets that error even while another one
    // is connected.
    if (MgErr const err = FPPCheckClientVersion(open, text))
        return err;
    FPServerConnection* const other = RDFindContextConnection(conn->rdContext);
    // Finding conn itself is no conflict. This only decides: it does not set the admitted flag,
    // and text must not be null, since a refusal writes to it.
    if (other && other != conn) {
        *text = "another debugging client is connected";
        return kRDErrClientAdmitted;
    }
    return mgNoErr;
}
