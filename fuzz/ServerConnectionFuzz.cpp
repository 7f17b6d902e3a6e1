// Runs a VI-server connection over an arbitrary byte stream through a fake
// socket layer. Input: a mode byte (bit 0: greetings allowed, bit 1: reads
// complete later through the read callback, bit 2: so do writes, bit 3:
// writes fail), then the stream the peer sends. Once the stream ends the
// connection is gone, and what it wrote is whole frames back to back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "server/tcp/ConnInfo.h"
#include "server/tcp/ServerConnection.h"
#include "server/tcp/TSReadMachine.h"
#include "server/tcp/TSSocketCalls.h"
#include "server/tcp/TSWritePump.h"

namespace {

struct Pending {
    bool active = false;
    void* buffer = nullptr;
    int32_t want = 0;
    uintptr_t arg = 0;
};

struct FakeSocket {
    uint8_t const* in = nullptr;
    size_t left = 0;
    bool readsLater = false, writesLater = false, writesFail = false;
    std::vector<uint8_t> out;
    Pending read, write;

    // The bytes of a read of want: all of them, or 66 when the stream ends.
    MgErr Take(void* buffer, int32_t want, int32_t* count) {
        size_t const n = static_cast<size_t>(want) < left ? static_cast<size_t>(want) : left;
        std::memcpy(buffer, in, n);
        in += n;
        left -= n;
        *count = static_cast<int32_t>(n);
        return n == static_cast<size_t>(want) ? MgErr{mgNoErr} : MgErr{ncConnClosedErr};
    }
    MgErr Put(void const* buffer, int32_t n) {
        if (writesFail)
            return ncConnClosedErr;
        auto const* p = static_cast<uint8_t const*>(buffer);
        out.insert(out.end(), p, p + n);
        return mgNoErr;
    }
};
FakeSocket* gSocket = nullptr;

MgErr FakeRead(MagicCookie_t, void* buffer, int32_t* count, int32_t, NCCompletionProc, uintptr_t arg, int32_t) {
    Check(!gSocket->read.active);
    if (gSocket->readsLater) {
        gSocket->read = {true, buffer, *count, arg};
        return ncInProgress;
    }
    return gSocket->Take(buffer, *count, count);
}

MgErr FakeWrite(MagicCookie_t, void const* buffer, int32_t* count, int32_t, NCCompletionProc, uintptr_t arg) {
    Check(!gSocket->write.active);
    if (gSocket->writesLater) {
        gSocket->write = {true, const_cast<void*>(buffer), *count, arg};
        return ncInProgress;
    }
    return gSocket->Put(buffer, *count);
}

MgErr FakeNoDelay(MagicCookie_t, int32_t, int32_t*) {
    return mgNoErr;
}

void Complete(Pending& p, bool isRead) {
    p.active = false;
    NCEvt evt = {};
    evt.what = isRead ? kNCEvtRead : kNCEvtWrite;
    evt.arg = p.arg;
    evt.u.io.requested = p.want;
    evt.u.io.buffer = p.buffer;
    int32_t done = 0;
    evt.result = isRead ? gSocket->Take(p.buffer, p.want, &done) : gSocket->Put(p.buffer, p.want);
    evt.u.io.done = isRead ? done : p.want;
    if (isRead)
        TSReadCallback(&evt, 0);
    else
        TSWriteCallback(&evt, 0);
}

bool Start() {
    EnsureZoneAndQuietReports();
    char const* args[] = {"zbrt"};
    if (CfgInit(1, const_cast<char**>(args)) != mgNoErr || TSConnRegistryCreate() != mgNoErr)
        return false;
    // Bodies the stream can hold, without allocating what a header claims.
    int32_t const cap = 0x10000;
    CfgGlobalAccess()->CfgWrite(kCfgLong, CfgKey("server.tcp.maxBodyBytes").text, &cap, 1);
    TSSocketCalls& calls = GetTSSocketCalls();
    calls.read = FakeRead;
    calls.write = FakeWrite;
    calls.setNoDelay = FakeNoDelay;
    return true;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static bool const started = Start();
    if (!started || size == 0 || size > 0x20000)
        return 0;
    FakeSocket socket;
    socket.in = data + 1;
    socket.left = size - 1;
    socket.readsLater = data[0] & 2;
    socket.writesLater = data[0] & 4;
    socket.writesFail = data[0] & 8;
    gSocket = &socket;
    gTSIncommingConnsAllowed = data[0] & 1;
    ServerConnection* const c =
        TSNewServerConnection(nullptr, reinterpret_cast<unsigned char const*>("\x04" "fuzz"), 0x7F000001, 1, 0);
    Check(c != nullptr);
    MagicCookie_t const cookie = c->conn;
    TSStartHeaderRead(c);
    // Writes first, so that a close waiting on its goodbye goes before the
    // stream's end is read.
    while (TSFindConnection(cookie) && (socket.read.active || socket.write.active))
        Complete(socket.write.active ? socket.write : socket.read, !socket.write.active);
    Check(TSRegistryCount() == 0);
    for (size_t at = 0; at < socket.out.size();) {
        Check(socket.out.size() - at >= kTSHeaderSize);
        TSMessageHeader const h = TSDecodeHeader(socket.out.data() + at);
        Check(h.msgId <= kTSLastMessage && (gMsgProp[h.msgId].flags & kTSMsgToClient));
        at += kTSHeaderSize;
        Check(socket.out.size() - at >= h.length);
        at += h.length;
    }
    gSocket = nullptr;
    return 0;
}
