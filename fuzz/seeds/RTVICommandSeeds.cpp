// Seeds of the host's requests on a VI's node flags and queue elements and
// of the end of a property call, written by the wire kit: the mode byte of
// RTVICommandsFuzz, then the header and its tail.
#include <string>

#include "SeedCorpus.h"
#include "wire/HTPWire.h"

namespace {

constexpr uint8_t kNodeFlag = 0, kEnQRunQ = 1, kDeQSSQ = 2, kEnqPrEQ = 3, kAttrCallDone = 4;
constexpr uint8_t kOwnChannel = 8, kBothStopped = 16, kSecondParked = 32;

Bytes Word(uint32_t w) {
    return {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)};
}

Bytes Seed(uint8_t mode, wire::HTPHeader h, Bytes const& tail = {}) {
    h.seq = 1;
    h.hostChannelID = 7;
    h.tailSz = int32_t(tail.size());
    return Concat({Bytes{mode}, wire::EncodeHTPPacket(h, tail)});
}

wire::HTPHeader OnElement(uint32_t qeIndex) {
    wire::HTPHeader h;
    h.Param(56) = qeIndex;
    return h;
}

}  // namespace

void WriteRTVICommandSeeds(SeedCorpus& corpus) {
    for (uint8_t mode : {uint8_t{kNodeFlag}, uint8_t{kNodeFlag | kOwnChannel}})
        for (uint32_t node : {0u, 1u, 2u, 3u, 0xFFFFFFFFu}) {
            wire::HTPHeader h;
            h.Param(68) = node;
            h.Param(72) = 0xA5C30000;
            corpus.Add("RTVICommandsFuzz", "node-" + std::to_string(node) + "-" + std::to_string(mode), Seed(mode, h));
        }
    struct {
        uint8_t mode;
        uint32_t qeIndex;
    } const elements[] = {{kEnQRunQ, 0},
                          {kEnQRunQ, 2},
                          {kEnQRunQ | kSecondParked, 2},
                          {kEnQRunQ | kSecondParked, 1},
                          {kDeQSSQ, 1},
                          {kDeQSSQ | kBothStopped, 1},
                          {kDeQSSQ | kBothStopped, 2},
                          {kDeQSSQ | kBothStopped | kSecondParked, 9},
                          {kDeQSSQ | kOwnChannel, 1},
                          {kEnqPrEQ, 1},
                          {kEnqPrEQ | kBothStopped, 2},
                          {kEnqPrEQ | kBothStopped, 9}};
    for (auto const& e : elements)
        corpus.Add("RTVICommandsFuzz", "element-" + std::to_string(e.qeIndex) + "-" + std::to_string(e.mode),
                   Seed(e.mode, OnElement(e.qeIndex)));
    // A finished property call: the answer's flag (40), the list's position
    // (36), then a count and one 32-byte record.
    wire::HTPHeader done;
    done.answeredSeq = 5;
    done.Param(36) = 4;
    done.Param(40) = 1;
    Bytes const list = Concat({Word(0), Word(1), Bytes(32, 1)});
    for (uint8_t mode : {uint8_t{kAttrCallDone}, uint8_t{kAttrCallDone | kOwnChannel}})
        corpus.Add("RTVICommandsFuzz", "attr-call-done-" + std::to_string(mode), Seed(mode, done, list));
}
