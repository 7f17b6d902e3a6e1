// A host-target connection as a host sees it, over a session of steps (see
// LiveSession.h), with the least establish and command actions: keep the
// greeting, answer it, then acknowledge every message (RTAckCommand.h).
// Whatever was sent, cut or closed, the connection is consistent after every
// pass of the loop (its received tail within "RTTarget.MaxTailBytes"), is
// gone once the host closes and leaves nothing pending or queued; a fresh
// host then greets, sends a message and gets the greeting's answer and the
// acknowledgement.
#include <cstddef>
#include <cstdint>

#include "LiveSession.h"
#include "RTAckCommand.h"
#include "RTFuzzSocket.h"
#include "server/remote/RTLeastEstablish.h"
#include "server/remote/connections/RTSyncCalls.h"
#include "wire/HTPWire.h"

namespace {

using namespace rtfuzz;

constexpr int32_t kTailCap = 0x10000;
constexpr uint32_t kFreshSeq = 7;

using live::gPeer;

// The target's close: what is pending then ends with 66, taking nothing.
MgErr Close(MagicCookie_t) {
    gPeer->shut = true;
    return mgNoErr;
}

// One pass: the queued writes as the engine's loop starts them, the pending
// write and read, and the posted messages.
void Pass() {
    RTProcessPendingWrites();
    gPeer->Pass(kSocket);
    for (WEvent event; WGetNextEvent(&event);)
        if (event.what == kWEvZBMessage || event.what == -kWEvZBMessage)
            HandleZBMessage(event);
}

void CheckConsistent(RTProtocol* protocol) {
    RTConnection* const conn = protocol->GetConnection();
    if (!conn)
        return;
    int32_t const state = conn->state.load();
    Check(state >= kConnConnecting && state <= kConnReadWrite);
    Check(conn->ReceivedTailSize() <= kTailCap);
}

RTProtocol* Open(live::PeerSocket& peer) {
    gPeer = &peer;
    RTProtocol* const protocol = NewFakeHostProtocol();
    StartHeaderRead(protocol);
    return protocol;
}

// The host closes; the connection is gone within a few passes, no read
// is left pending and no message queued.
void CloseAndCheckGone(RTProtocol* protocol) {
    gPeer->closed = true;
    for (size_t i = 0, most = 8 + gPeer->Buffered(); i < most && (protocol->GetConnection() || gPeer->Pending()); ++i)
        Pass();
    Check(protocol->GetConnection() == nullptr && !gPeer->Pending() && !RTAnyPendingWrite());
    WEvent event;
    Check(!WGetNextEvent(&event));
    delete protocol;
    gPeer = nullptr;
}

// A fresh big-endian host greets and sends a message; it is answered and
// acknowledged.
void CheckFreshHost() {
    live::PeerSocket peer;
    wire::HTPHeader header;
    header.seq = kFreshSeq;
    header.opCode = 2;
    header.params[0] = 2;  // answered with a ping's acknowledgement
    peer.inbox = wire::HTPGreeting(wire::kHTPBigEndianHost);
    wire::Bytes const message = wire::EncodeHTPPacket(header);
    peer.inbox.insert(peer.inbox.end(), message.begin(), message.end());
    RTProtocol* const protocol = Open(peer);
    for (int i = 0; i < 8; ++i)
        Pass();
    Check(peer.out.size() >= wire::kHTPGreetingBytes);
    auto const answer = wire::DecodeHTPGreetingAnswer(
        wire::Bytes(peer.out.begin(), peer.out.begin() + static_cast<std::ptrdiff_t>(wire::kHTPGreetingBytes)));
    Check(answer && answer->verifier == kHTPVerifier);
    bool acknowledged = false;
    ForEachSentPacket(peer.out, [&](uint8_t const* packet) {
        acknowledged |= wire::DecodeHTPHeader(packet).answeredSeq == kFreshSeq;
    });
    Check(acknowledged);
    CloseAndCheckGone(protocol);
}

bool Start() {
    if (!StartRemoteFuzzing(kTailCap))
        return false;
    RTSocketCalls& calls = GetRTSocketCalls();
    calls.read = live::PeerRead;
    calls.write = live::PeerWrite;
    calls.close = Close;
    GetRTActionHooks().establishAction = RTTestEstablish;
    InstallAckCommand();
    return true;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static bool const started = Start();
    if (!started || size > 0x20000)
        return 0;
    live::PeerSocket peer;
    RTProtocol* const protocol = Open(peer);
    live::Play(data, size, peer, [&](int passes) {
        for (int i = 0; i < passes; ++i) {
            Pass();
            CheckConsistent(protocol);
        }
    });
    CloseAndCheckGone(protocol);
    CheckFreshHost();
    return 0;
}
