/*
 * Gives each connection an id and turns ids back into pointers. NewFPServerConnection registers,
 * the connection's destructor unregisters through DisposeConnectionID, and every access to the jar
 * and count takes one lock. That lock guards the table, not the connection: a pointer from
 * ResolveConnectionID is good only as long as nothing deletes the connection.
 */
#include "server/remote/frontpanel/connection/FPConnTable.h"

#include <cstring>
#include <mutex>
#include <new>

#include "manager/report/DebugStream.h"
#include "server/remote/frontpanel/connection/FPConnection.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/FPProtocol";

// The jar and its number of connections, under one lock: a lookup from any
// thread never meets a jar being disposed.
std::mutex gLock;
MagicCookieJar gTable = nullptr;
int32_t gCount = 0;

}  // namespace

FPServerConnection* NewFPServerConnection(unsigned char const* name, uint32_t ipAddr, int32_t port,
                                          MagicCookie_t socket, bool remoteDebug) {
    auto* const conn = new (std::nothrow) FPServerConnection(name, ipAddr, port, socket, remoteDebug);
    if (!conn)
        return nullptr;
    // The constructor does not report a failed buffer allocation, so both handles are checked
    // here.
    if (!conn->body || !conn->packet) {
        delete conn;
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> const hold(gLock);
        if (!gTable)
            gTable = MCNewBigJar(static_cast<int32_t>(sizeof(FPConnection*)));
        // The jar stores FPConnection pointers, which ResolveConnectionID reads back as such, so
        // the derived pointer is converted before its address is passed.
        FPConnection* const info = conn;
        conn->conn = gTable ? MCNewCookie(gTable, &info) : 0;
        if (conn->conn)
            ++gCount;
    }
    // With conn still 0 the destructor skips DisposeConnectionID, so the count is not lowered for
    // a connection never counted.
    if (!conn->conn) {
        delete conn;
        return nullptr;
    }
    return conn;
}

FPConnection* ResolveConnectionID(MagicCookie_t id) {
    std::lock_guard<std::mutex> const hold(gLock);
    if (!gTable)
        return nullptr;
    FPConnection* conn = nullptr;
    if (MCGetCookieInfo(gTable, id, &conn) != mgNoErr || !conn) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "ResolveConnectionID: could not resolve " << id;
        return nullptr;
    }
    return conn;
}

FPServerConnection* FindFPServerConnectionByAddress(uint32_t ipAddr, int32_t port) {
    // Walks a copy of the ids, because ResolveConnectionID takes the same non-recursive lock. An
    // id that went since the copy resolves to null and is skipped.
    for (MagicCookie_t const id : FPConnectionIDs()) {
        FPConnection* const conn = ResolveConnectionID(id);
        if (conn && conn->IsServer() && conn->ipAddr == ipAddr && conn->port == port)
            return static_cast<FPServerConnection*>(conn);
    }
    return nullptr;
}

void DisposeConnectionID(MagicCookie_t id) {
    std::lock_guard<std::mutex> const hold(gLock);
    // A failed disposal returns before the count falls, which keeps gCount equal to the cookies in
    // the jar.
    if (!gTable || MCDisposeCookie(gTable, id, nullptr) != mgNoErr) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "~FPConnection: can't dispose connection cookie";
        return;
    }
    if (--gCount == 0) {
        MCDisposeJar(gTable);
        // Null again, so that the next connection makes a fresh jar.
        gTable = nullptr;
    }
}

std::vector<MagicCookie_t> FPConnectionIDs() {
    std::vector<MagicCookie_t> ids;
    std::lock_guard<std::mutex> const hold(gLock);
    UHandle list = nullptr;
    if (!gTable || MCGetCookieList(gTable, &list) != mgNoErr || !list)
        return ids;
    // The list begins with an int32_t count, then the cookies: a count of 3 copies three cookies
    // from byte 4 on. A negative count is taken as empty.
    int32_t n = 0;
    std::memcpy(&n, *list, sizeof n);
    ids.resize(n > 0 ? static_cast<size_t>(n) : 0);
    if (!ids.empty())
        std::memcpy(ids.data(), *list + sizeof n, ids.size() * sizeof(MagicCookie_t));
    DSDisposeHandle(list);
    return ids;
}
