// Negotiates greetings of arbitrary unique ids and bodies. Input: the
// unique id (4 bytes, big-endian), then the body. The negotiated version is
// 0 or a version from 5 to 11, it is 0 for an oldest version above 11, and
// credentials lie inside the body. The greeting's header goes through the
// wire and back unchanged, and the unique id read as a message id has the
// table row its validity says.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "server/tcp/message/TSMessage.h"

namespace {

void CheckHeaderRoundTrip(uint32_t uid, uint32_t n) {
    TSMessageHeader const h{-int32_t(uid & 0xFFFF), kTSClientSaysHeaveno, uid, n};
    unsigned char wire[kTSHeaderSize];
    TSEncodeHeader(h, wire);
    TSMessageHeader const back = TSDecodeHeader(wire);
    Check(back.error == h.error && back.msgId == h.msgId && back.uniqueId == uid && back.length == n);
}

void CheckMessageRow(uint32_t id) {
    Check(TSCheckValidity(id, false, kTSClientSaysHeaveno, kTSMsgToServer) ==
          (id == kTSClientSaysHeaveno ? kTSMsgValid : kTSMsgShouldBeGreeting));
    TSValidity const v = TSCheckValidity(id, true, kTSClientSaysHeaveno, kTSMsgToServer);
    int32_t const reply = TSMessageReplyId(id);
    if (id > kTSLastMessage) {
        Check(v == kTSMsgOutOfRange && reply == -1 && std::strcmp(TSMessageName(id), "unknown") == 0);
        return;
    }
    Check(TSMessageName(id) != nullptr);
    Check(v == ((gMsgProp[id].flags & kTSMsgToServer) ? kTSMsgValid : kTSMsgWrongDirection));
    Check(reply == -1 || (v == kTSMsgValid && reply <= int32_t(kTSLastMessage) &&
                          TSCheckValidity(uint32_t(reply), true, 0, kTSMsgToClient) == kTSMsgValid));
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 4 || size > 0x10000)
        return 0;
    uint32_t const uid = uint32_t{data[0]} << 24 | uint32_t{data[1]} << 16 | uint32_t{data[2]} << 8 | data[3];
    uint8_t const* const body = data + 4;
    uint32_t const n = static_cast<uint32_t>(size - 4);
    TSGreeting const g = TSNegotiateGreeting(uid, body, n);
    Check(g.negotiated == 0 || (g.negotiated >= 5 && g.negotiated <= kTSProtocolVersion));
    Check(uid <= static_cast<uint32_t>(kTSProtocolVersion) || g.negotiated == 0);
    Check(g.wellFormed || g.negotiated == 0);
    Check(!g.credentials || (g.credentials >= body && g.credentials + g.credentialsLength <= body + n));
    if (g.wellFormed && g.negotiated)
        Check(static_cast<uint32_t>(g.negotiated) == (g.clientVersion < 11 ? g.clientVersion : 11u));
    MgErr const refusal = TSGreetingRefusal(g.negotiated);
    Check(refusal == 1037 || refusal == 1032 || refusal == 1379);
    CheckHeaderRoundTrip(uid, n);
    CheckMessageRow(uid);
    return 0;
}
