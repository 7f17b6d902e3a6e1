// Seeds of the host-target dispatch written by the wire kit: for every host
// op-code a session that greets, sends the request with a tail of parameter
// words and pings, once with the host's authentication on, once off, and
// once off on the channel of a downloaded VI.
#include <string>

#include "SeedCorpus.h"
#include "context/execbehavior/RTOpCodes.h"
#include "wire/HTPWire.h"

namespace {

// Sixteen words counting up, as a request's leading tail fields.
Bytes Tail() {
    Bytes tail;
    for (uint32_t w = 0; w < 16; ++w)
        for (int shift = 24; shift >= 0; shift -= 8)
            tail.push_back(uint8_t(w >> shift));
    return tail;
}

Bytes Request(uint32_t seq, uint32_t op, Bytes const& tail) {
    wire::HTPHeader h;
    h.seq = seq;
    h.opCode = op;
    h.params[0] = 1;
    h.tailSz = int32_t(tail.size());
    return wire::EncodeHTPPacket(h, tail);
}

}  // namespace

void WriteHTPWireSeeds(SeedCorpus& corpus) {
    Bytes const greeting = wire::HTPGreeting(wire::kHTPBigEndianHost);
    for (uint8_t mode : {0, 16, 16 | 64})
        for (int32_t op = 0; op < kRTHostOpCodeCount; ++op)
            corpus.Add("RTCommandDispatchFuzz", "wire-" + std::to_string(op) + "-" + std::to_string(mode), {mode},
                       Concat({greeting, Request(1, uint32_t(op), Tail()), Request(2, kOpPing, {})}));
}
