// A VI-server connection as a peer sees it, over a session of steps (see
// LiveSession.h): whatever was sent, cut or closed, the connection is
// consistent after every pass of the loop (its body buffer within the
// server's cap, what it wrote whole frames), ends once the peer closes and
// leaves no connection registered; a fresh client then greets, pings and
// gets its answer.
#include <cstddef>
#include <cstdint>

#include "LiveSession.h"
#include "ServerFuzzSocket.h"
#include "server/tcp/TSReadMachine.h"
#include "wire/VIServerWire.h"

namespace {

constexpr int32_t kBodyCap = 0x10000;

struct PendingRead {
    bool active = false;
    void* buffer = nullptr;
    int32_t want = 0;
    uintptr_t arg = 0;
};

live::PeerSocket* gPeer = nullptr;
PendingRead gRead;

MgErr Read(MagicCookie_t, void* buffer, int32_t* count, int32_t, NCCompletionProc, uintptr_t arg, int32_t) {
    Check(!gRead.active);
    if (gPeer->Ready(*count))
        return gPeer->Take(buffer, *count, count);
    gRead = {true, buffer, *count, arg};
    return ncInProgress;
}

MgErr Write(MagicCookie_t, void const* buffer, int32_t* count, int32_t, NCCompletionProc, uintptr_t) {
    return gPeer->Put(buffer, *count);
}

// One pass: the pending read completes when its bytes are there.
void Pass() {
    if (!gRead.active || !gPeer->Ready(gRead.want))
        return;
    gRead.active = false;
    NCEvt evt = {};
    evt.what = kNCEvtRead;
    evt.arg = gRead.arg;
    evt.u.io.requested = gRead.want;
    evt.u.io.buffer = gRead.buffer;
    int32_t done = 0;
    evt.result = gPeer->Take(gRead.buffer, gRead.want, &done);
    evt.u.io.done = done;
    TSReadCallback(&evt, 0);
}

void CheckConsistent(MagicCookie_t cookie) {
    ConnInfo* const c = TSFindConnection(cookie);
    if (!c)
        return;
    int32_t const state = c->state.load();
    Check(state >= kConnConnecting && state <= kConnReadWrite);
    Check(!c->receiveBuffer || DSGetHandleSize(reinterpret_cast<UHandle>(c->receiveBuffer)) <= kBodyCap);
}

// A server connection over the peer, its first read started; its cookie.
MagicCookie_t Open(live::PeerSocket& peer) {
    gPeer = &peer;
    gRead = {};
    ServerConnection* const c =
        TSNewServerConnection(nullptr, reinterpret_cast<unsigned char const*>("\x04" "fuzz"), 0x7F000001, 1, 0);
    Check(c != nullptr);
    MagicCookie_t const cookie = c->conn;
    TSStartHeaderRead(c);
    return cookie;
}

// The peer closes; the connection ends within a few passes and leaves none.
void CloseAndCheckGone(MagicCookie_t cookie) {
    gPeer->closed = true;
    for (int i = 0; i < 4 && TSFindConnection(cookie); ++i)
        Pass();
    Pass();
    Check(!TSFindConnection(cookie) && !gRead.active);
    Check(TSRegistryCount() == 0);
    gPeer = nullptr;
}

// What the connection wrote: whole frames a server sends.
void CheckFrames(live::PeerSocket const& peer) {
    for (size_t at = 0; at < peer.out.size();) {
        Check(peer.out.size() - at >= kTSHeaderSize);
        TSMessageHeader const h = TSDecodeHeader(peer.out.data() + at);
        Check(h.msgId <= kTSLastMessage && (gMsgProp[h.msgId].flags & kTSMsgToClient));
        at += kTSHeaderSize;
        Check(peer.out.size() - at >= h.length);
        at += h.length;
    }
}

// A fresh client greets and pings; the ping is answered.
void CheckFreshClient() {
    live::PeerSocket peer;
    wire::Bytes const greeting = wire::Message(0, kTSClientSaysHeaveno, 6, {0, 0, 0, 11, 0, 0, 0, 0});
    wire::Bytes const ping = wire::Message(0, kTSPingSend, 0x1234, {});
    peer.inbox = greeting;
    peer.inbox.insert(peer.inbox.end(), ping.begin(), ping.end());
    MagicCookie_t const cookie = Open(peer);
    Pass();
    bool answered = false;
    wire::Reader r(peer.out);
    while (auto const h = wire::DecodeHeader(r)) {
        answered |= h->messageId == kTSPingReturn && h->uniqueId == 0x1234;
        Check(r.Raw(h->bodyLength).size() == h->bodyLength && r.Ok());
    }
    Check(answered);
    CloseAndCheckGone(cookie);
}

bool Start() {
    if (!StartFuzzSockets())
        return false;
    GetTSSocketCalls().read = Read;
    GetTSSocketCalls().write = Write;
    gTSIncommingConnsAllowed = 1;
    return true;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    static bool const started = Start();
    if (!started || size > 0x20000)
        return 0;
    live::PeerSocket peer;
    MagicCookie_t const cookie = Open(peer);
    live::Play(data, size, peer, [&](int passes) {
        for (int i = 0; i < passes; ++i) {
            Pass();
            CheckConsistent(cookie);
        }
    });
    CloseAndCheckGone(cookie);
    CheckFrames(peer);
    CheckFreshClient();
    return 0;
}
