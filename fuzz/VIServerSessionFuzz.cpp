// A VI-server connection as a peer sees it, over a session of steps (see
// LiveSession.h), holding a reference of each kind that the peer may
// release: whatever was sent, cut or closed, the connection is
// consistent after every pass of the loop (its body buffer within the
// server's cap, what it wrote whole frames), ends once the peer closes and
// leaves no connection registered; a fresh client then greets, pings and
// gets its answer.
#include <cstddef>
#include <cstdint>

#include "LiveSession.h"
#include "ServerFuzzSocket.h"
#include "server/base/ServerLog.h"
#include "server/tcp/connection/TSReadMachine.h"
#include "wire/VIServerWire.h"

namespace {

constexpr int32_t kBodyCap = 0x10000;
// The references a connection holds from its start, one of each kind
// (kHeldRefs + kind), which resolve to nothing: the peer may release them,
// the close releases the rest.
constexpr uint32_t kHeldRefs = 0x5100;

using live::gPeer;

// A connection that went closed its socket, which ends what is pending on
// it with 66.
void ShutIfGone(live::PendingIO const& io) {
    if (io.active && !TSFindConnection(static_cast<MagicCookie_t>(io.arg)))
        gPeer->shut = true;
}

// One pass: the pending write, then the pending read when its bytes are
// there; the server traces while the peer's mode asks.
void Pass() {
    gTS.trace = (gPeer->mode & live::kVerbose) != 0;
    ShutIfGone(gPeer->write);
    gPeer->CompleteWrite(0);
    ShutIfGone(gPeer->read);
    gPeer->CompleteRead(0);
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
    ServerConnection* const c =
        TSNewServerConnection(nullptr, reinterpret_cast<unsigned char const*>("\x04" "fuzz"), 0x7F000001, 1, 0);
    Check(c != nullptr);
    for (int32_t kind = 0; kind < kTSRefKinds; ++kind)
        Check(c->Retain(static_cast<TSRefKind>(kind), kHeldRefs + static_cast<uint32_t>(kind)) == mgNoErr);
    MagicCookie_t const cookie = c->conn;
    TSStartHeaderRead(c);
    return cookie;
}

// The peer closes; the connection ends within a few passes (one a message
// still buffered, where reads wait for the next pass) and leaves none.
void CloseAndCheckGone(MagicCookie_t cookie) {
    gPeer->closed = true;
    for (size_t i = 0, most = 8 + gPeer->Buffered(); i < most && (TSFindConnection(cookie) || gPeer->Pending()); ++i)
        Pass();
    Check(!TSFindConnection(cookie) && !gPeer->Pending());
    Check(TSRegistryCount() == 0);
    gTS.trace = 0;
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
    GetTSSocketCalls().read = live::PeerRead;
    GetTSSocketCalls().write = live::PeerWrite;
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
