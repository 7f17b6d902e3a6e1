// A host-target connection as a host sees it, over a session of steps (see
// LiveSession.h), with the least establish and command actions: keep the
// greeting, answer it, then acknowledge every message. Whatever was sent,
// cut or closed, the connection is consistent after every pass of the loop
// (its received tail within "RTTarget.MaxTailBytes"), is gone once the host
// closes and leaves nothing queued; a fresh host then greets, sends a
// message and gets the greeting's answer and the acknowledgement.
#include <cstddef>
#include <cstdint>

#include "LiveSession.h"
#include "RTFuzzSocket.h"
#include "server/remote/RTLeastEstablish.h"
#include "server/remote/connections/RTSyncCalls.h"
#include "wire/HTPWire.h"

namespace {

using namespace rtfuzz;

constexpr int32_t kTailCap = 0x10000;
constexpr uint32_t kFreshSeq = 7;

live::PeerSocket* gPeer = nullptr;
Pending gRead;

MgErr Read(MagicCookie_t, void* buffer, int32_t* count, int32_t, NCCompletionProc proc, uintptr_t arg, int32_t) {
    Check(!gRead.active);
    if (gPeer->Ready(*count))
        return gPeer->Take(buffer, *count, count);
    gRead = {true, buffer, *count, proc, arg};
    return ncInProgress;
}

MgErr Write(MagicCookie_t, void const* buffer, int32_t* count, int32_t, NCCompletionProc, uintptr_t) {
    return gPeer->Put(buffer, *count);
}

// The target's close: a pending read then ends with 66, taking nothing.
MgErr Close(MagicCookie_t) {
    gPeer->shut = true;
    return mgNoErr;
}

// Acknowledges every message with the op-code it names in its first
// parameter word (kept within the target's range).
int32_t Command(RTEmbConnection* conn, MgErr err) {
    if (err)
        return 0;
    ReceivedAck(conn);
    RTProtocol* const protocol = conn->m_zbCntxPtr;
    MsgInfo msg;
    uint32_t const op = 1101 + conn->HeaderWord(kHTPParams) % 120;
    InitMsgInfo(nullptr, &msg, op, nullptr, protocol, conn);
    msg.ansSeqNo = conn->HeaderWord(kHTPSeq);
    RTSendMsg(protocol, &msg, conn);
    return 1;
}

// One pass: the queued writes, the pending read once its bytes are there,
// and the posted messages.
void Pass(RTProtocol* protocol) {
    RTWritePending(protocol);
    if (gRead.active && gPeer->Ready(gRead.want)) {
        gRead.active = false;
        NCEvt evt = {};
        evt.what = kNCEvtRead;
        evt.arg = gRead.arg;
        evt.u.io.requested = gRead.want;
        evt.u.io.buffer = gRead.buffer;
        int32_t done = 0;
        evt.result = gPeer->Take(gRead.buffer, gRead.want, &done);
        evt.u.io.done = done;
        gRead.proc(&evt, kSocket);
    }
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
    gRead = {};
    RTProtocol* const protocol = NewFakeHostProtocol();
    StartHeaderRead(protocol);
    return protocol;
}

// The host closes; the connection is gone within a few passes, no read
// is left pending and no message queued.
void CloseAndCheckGone(RTProtocol* protocol) {
    gPeer->closed = true;
    for (int i = 0; i < 8 && protocol->GetConnection(); ++i)
        Pass(protocol);
    Pass(protocol);
    Check(protocol->GetConnection() == nullptr && !gRead.active);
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
        Pass(protocol);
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
    calls.read = Read;
    calls.write = Write;
    calls.close = Close;
    GetRTActionHooks().establishAction = RTTestEstablish;
    GetRTActionHooks().commandAction = Command;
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
            Pass(protocol);
            CheckConsistent(protocol);
        }
    });
    CloseAndCheckGone(protocol);
    CheckFreshHost();
    return 0;
}
