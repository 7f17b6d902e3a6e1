// Negotiates greetings of arbitrary unique ids and bodies. Input: the
// unique id (4 bytes, big-endian), then the body. The negotiated version is
// 0 or a version from 5 to 11, it is 0 for an oldest version above 11, and
// credentials lie inside the body.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "server/tcp/TSMessage.h"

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
    return 0;
}
