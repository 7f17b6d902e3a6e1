/*
 * Implements the part of a VI-server connection that both sides share, and the registry that finds
 * live connections by cookie. Registering stores the cookie in the connection, and the destructor
 * takes it out again, so a cookie kept past the connection's end resolves to null instead of a
 * dead pointer. Operations on many connections walk a list of cookies and look each one up just
 * before using it.
 */
#include "server/tcp/connection/ConnInfo.h"

#include <new>

#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/CookieJar.h"
#include "server/net/TSConnWriteQueElm.h"
#include "server/tcp/message/TCPServerPacket.h"
#include "server/tcp/connection/TSServerSettings.h"
#include "server/tcp/connection/TSWritePump.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/tcpserver";
CookieJar<ConnInfo*> gTSConnections;
// Bit 0 of the flag word marks a VI-server connection.
constexpr uint32_t kConnIsVIServer = 1;

}  // namespace

ConnInfo::ConnInfo(unsigned char const* peerName, uint32_t peerAddr, int32_t peerPort)
    : PollingConnection(peerName, peerAddr, peerPort) {
    flags |= kConnIsVIServer;
}

ConnInfo::~ConnInfo() {
    // Skipped for a connection that was never registered and when the registry has already been
    // disposed, so either may go first at shutdown.
    if (conn && gTSConnections.IsValid() && gTSConnections.DisposeCookie(conn) != mgNoErr)
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "~ConnInfo: can't dispose connection cookie";
    if (writeBuffer) {
        DSDisposePtr(writeBuffer);
        writeBuffer = nullptr;
    }
    if (receiveBuffer)
        DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(&receiveBuffer));
}

unsigned char* ConnInfo::GetCurrentPacketPtr(uint32_t* size) {
    // The element must be a TSConnWriteQueElm, which both allocators below make; the cast does not
    // check it. With no current element the size is 0 and the result null.
    auto* const elm = static_cast<TSConnWriteQueElm*>(currentWriteElm);
    *size = elm ? elm->Length() : 0;
    return elm ? elm->TakeBuffer() : nullptr;
}

ConnWriteQueElm* ConnInfo::AllocNewQueElement() {
    return new (std::nothrow) TSConnWriteQueElm(nullptr, 0);
}

ConnWriteQueElm* ConnInfo::AllocNewQueElement(TCPServerPacket* packet) {
    // The size is read before ReleasePacket takes the block away from the packet.
    uint32_t const size = static_cast<uint32_t>(packet->GetSize());
    unsigned char* const block = packet->ReleasePacket();
    auto* const elm = new (std::nothrow) TSConnWriteQueElm(block, size);
    // The packet has given up the block by now, so without an element to take it nobody else would
    // free it.
    if (!elm && block)
        DSDisposePtr(block);
    return elm;
}

uint32_t ConnInfo::MaxBodyBytes() {
    return TSMaxBodyBytes();
}

// The level is ignored: both levels print the same.
void ConnInfo::DBPrint(char const* title, LogLevel) {
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << "======= " << title << ": @" << static_cast<void const*>(this) << " (ConnInfo)\n"
        << "\t\tconn=" << DbgFmtCookie(conn) << ";nc=" << DbgFmtCookie(nc) << "; ipAddr=0x" << DbgFmtNum(ipAddr, "%08x")
        << " \"" << DbgFmtPStr(name) << "\"\n\t\tport=" << port << "; state=" << state << "\n\t\tgreetingDone=" << greetingDone
        << "\n\t\thdr={err=" << header.error << "; uID=0x" << DbgFmtNum(header.uniqueId, "%08x")
        << "; len=" << header.length << "; msg=" << TSMessageName(header.msgId) << "}";
}

MgErr ConnInfo::SendPingMessage() {
    return TSSendMessage(this, kTSPingSend, 0, nullptr);
}

MgErr TSConnRegistryCreate() {
    if (gTSConnections.IsValid())
        return mFullErr;
    return gTSConnections.Create();
}

MgErr TSConnRegistryEnsure() {
    return gTSConnections.IsValid() ? MgErr{mgNoErr} : gTSConnections.Create();
}

void TSConnRegistryDispose() {
    if (gTSConnections.IsValid())
        gTSConnections.Dispose();
}

MagicCookie_t TSRegisterConnection(ConnInfo* c) {
    if (!gTSConnections.IsValid())
        return 0;
    // Kept in the connection as well as returned, because the destructor needs it to leave the
    // registry. Without a registry conn is left unchanged.
    c->conn = gTSConnections.NewCookie(c);
    return c->conn;
}

ConnInfo* TSFindConnection(MagicCookie_t cookie) {
    ConnInfo* c = nullptr;
    // A zero cookie, a missing registry and a cookie already disposed all give null, so callers
    // need only the one check.
    if (!cookie || !gTSConnections.IsValid() || gTSConnections.GetCookieInfo(cookie, &c) != mgNoErr)
        return nullptr;
    return c;
}

int32_t TSRegistryCount() {
    int32_t n = 0;
    if (!gTSConnections.IsValid() || gTSConnections.JarSize(&n) != mgNoErr)
        return 0;
    return n;
}

int32_t TSCloseConnection(ConnInfo* c, int32_t error) {
    // Polling ends before the close begins, so that the connection is no longer polled while it
    // shuts down.
    c->StopPolling();
    return c->Close(error);
}

int32_t TSServerConnCount() {
    CookieArray cookies;
    if (!gTSConnections.IsValid() || gTSConnections.GetCookies(cookies) != mgNoErr)
        return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < cookies.Size(); ++i)
        if (ConnInfo* const c = TSFindConnection(cookies[i]))
            n += c->ServerSide() != nullptr;
    return n;
}

namespace {

template <class Visit>
void ForEachConnection(char const* who, Visit const& visit) {
    CookieArray cookies;
    if (!gTSConnections.IsValid() || gTSConnections.GetCookies(cookies) != mgNoErr) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << who << ": error getting cookie list";
        return;
    }
    // Works on a copied list of cookies, so a visit may close connections. If visiting the first
    // destroys the third, the third's cookie no longer resolves and is passed over.
    for (int32_t i = 0; i < cookies.Size(); ++i)
        if (ConnInfo* const c = TSFindConnection(cookies[i]))
            visit(c);
}

}  // namespace

void TSCloseAllServerConns(ZBContext const* context) {
    // Client connections are visited too, but the base CloseIfServer does nothing, so only classes
    // that override it react.
    ForEachConnection("TSCloseAllServerConns", [context](ConnInfo* c) { c->CloseIfServer(context); });
}

void TSRecheckServerConns(ZBContext* context) {
    // As with closing, the base handler is empty and a connection without an override is left
    // alone.
    ForEachConnection("TSRecheckServerConns", [context](ConnInfo* c) { c->HandleACLChangeIfServer(context); });
}

void TSLogHeader(TSrvrLogType type, char const* who, ConnInfo* c, TSMessageHeader const* hdr) {
    // Tested first, so that the message and peer names are not formatted for a log type that is
    // off.
    if (!TSrvrLogEnabled(type))
        return;
    // Unlike in LogHeader, a null hdr does not stand for the connection's own header: the caller
    // must pass one.
    TSrvrLog(type, who,
             "hdr={err=%2ld; uID=0x%08lx; len=%3ld; msg=\"%s\"(%d)}\\n\t\tconn @0x%lx; cookie=0x%08lx; \"%s\"",
             static_cast<long>(hdr->error), static_cast<unsigned long>(hdr->uniqueId),
             static_cast<long>(hdr->length), TSMessageName(hdr->msgId), static_cast<int>(hdr->msgId),
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(c)), static_cast<unsigned long>(c->conn),
             TSLogPeerName(c->name).c_str());
}
