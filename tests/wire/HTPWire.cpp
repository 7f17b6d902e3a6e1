#include "wire/HTPWire.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace wire {

namespace {

uint32_t Get32(uint8_t const* p, bool little) {
    return little ? uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]
                  : uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

void Put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// The kinds of fields the layout names.
enum Kind : uint8_t { kWord, kHalf, kTailWord, kTailHalf };
struct Field {
    Kind kind;
    uint16_t offset;
};
// What a row does beyond its fields.
enum Extra : uint8_t { kNone, kBlocks, kConditional, kCounted };
struct Row {
    std::vector<std::pair<int, int>> ops;  // op-code ranges, both ends in
    std::vector<Field> fields;
    Extra extra = kNone;
};

// The per-op-code layout; op-codes in no row have only the header's fixed
// words converted.
std::vector<Row> const& Layout() {
    static std::vector<Row> const rows = {
        {{{15, 15}, {24, 24}, {41, 41}, {66, 66}, {93, 93}, {96, 98}, {1183, 1183}, {1187, 1187}}, {{kWord, 36}}},
        {{{27, 27}, {46, 46}, {59, 59}, {67, 67}, {88, 88}, {1212, 1212}}, {{kWord, 36}, {kWord, 40}}},
        {{{6, 6}, {28, 28}, {65, 65}, {1114, 1114}, {1151, 1151}, {1163, 1163}, {1174, 1174}, {1186, 1186},
          {1188, 1189}, {1218, 1218}},
         {{kWord, 36}, {kWord, 40}, {kWord, 44}}},
        {{{1184, 1185}}, {{kWord, 36}, {kWord, 40}, {kWord, 44}, {kWord, 48}}},
        {{{1211, 1211}}, {{kWord, 36}, {kWord, 40}, {kWord, 44}, {kWord, 52}}},
        {{{1220, 1220}}, {{kWord, 36}, {kWord, 40}, {kWord, 48}}},
        {{{51, 51}}, {{kWord, 36}, {kHalf, 40}}},
        {{{22, 22}}, {{kWord, 36}, {kHalf, 50}, {kWord, 52}}},
        {{{1217, 1217}}, {{kWord, 40}}},
        {{{1104, 1104}, {1167, 1167}}, {{kWord, 44}}},
        {{{23, 23}}, {{kWord, 52}}},
        {{{26, 26}}, {{kWord, 68}}},
        {{{1136, 1136}}, {{kWord, 56}, {kWord, 68}}},
        {{{30, 32}, {39, 39}, {44, 44}, {47, 47}, {1162, 1162}}, {{kWord, 56}, {kWord, 60}, {kWord, 64}, {kWord, 68}}},
        {{{1171, 1171}},
         {{kWord, 36}, {kWord, 40}, {kWord, 44}, {kWord, 48}, {kWord, 52}, {kWord, 56}, {kWord, 60}, {kWord, 64},
          {kWord, 68}, {kWord, 76}, {kWord, 80}, {kWord, 84}, {kWord, 88}, {kWord, 92}}},
        {{{29, 29}}, {{kHalf, 42}}},
        {{{52, 52}}, {{kHalf, 46}}},
        {{{34, 34}, {53, 53}, {55, 55}}, {{kHalf, 48}}},
        {{{1165, 1165}}, {{kHalf, 52}}},
        {{{3, 3}}, {{kTailWord, 0}, {kTailWord, 4}}},
        {{{1112, 1112}, {1129, 1129}}, {{kTailWord, 0}, {kTailWord, 4}, {kTailWord, 8}}},
        {{{1118, 1118}, {1126, 1126}},
         {{kTailWord, 0}, {kTailWord, 4}, {kTailWord, 8}, {kTailWord, 12}, {kTailHalf, 18}, {kTailHalf, 20},
          {kTailHalf, 22}, {kTailHalf, 24}, {kTailHalf, 26}, {kTailHalf, 28}, {kTailHalf, 30}, {kTailHalf, 32},
          {kTailWord, 36}}},
        {{{9, 9}, {1216, 1216}},
         {{kTailWord, 0}, {kTailWord, 4}, {kTailWord, 8}, {kTailWord, 12}, {kTailWord, 272}, {kTailWord, 276},
          {kTailWord, 280}, {kTailHalf, 284}, {kTailHalf, 286}, {kTailHalf, 288}, {kTailWord, 292}, {kTailWord, 296},
          {kTailWord, 316}, {kTailWord, 320}, {kTailWord, 324}, {kTailWord, 328}, {kTailWord, 332}},
         kBlocks},
        {{{20, 20}}, {}, kConditional},
        {{{64, 64}, {1193, 1193}}, {{kTailWord, 512}, {kTailWord, 516}}},
        {{{1194, 1194}}, {{kTailWord, 0}, {kTailWord, 520}, {kTailWord, 524}}},
        {{{1195, 1195}}, {{kTailWord, 516}, {kTailWord, 0}, {kTailWord, 520}, {kTailWord, 524}}},
        {{{1207, 1207}}, {}, kCounted},
    };
    return rows;
}

struct Swapper {
    Bytes& packet;
    bool little;
    std::size_t tailEnd;  // end of the tail within the packet
    bool fits = true;

    bool Fits(std::size_t at, std::size_t n) {
        if (at + n <= tailEnd)
            return true;
        fits = false;
        return false;
    }
    void Flip(std::size_t at, std::size_t n) {
        if (Fits(at, n))
            for (std::size_t i = 0; i < n / 2; ++i)
                std::swap(packet[at + i], packet[at + n - 1 - i]);
    }
    // The word as it stands before its own conversion; 0 when it is not there.
    uint32_t Peek(std::size_t at) { return Fits(at, 4) ? Get32(packet.data() + at, little) : 0; }
};

}  // namespace

Bytes HTPGreeting(HTPHostKind host, uint32_t verifier, uint32_t version) {
    Bytes g(kHTPGreetingBytes, 0);
    Put32(&g[0], verifier);
    Put32(&g[4], version);
    Put32(&g[12], host.cpuKind);
    Put32(&g[60], host.osKind);
    return g;
}

std::optional<HTPGreetingAnswer> DecodeHTPGreetingAnswer(Bytes const& bytes) {
    if (bytes.size() != kHTPGreetingBytes)
        return std::nullopt;
    auto at = [&](std::size_t o) { return Get32(&bytes[o], false); };
    HTPGreetingAnswer a;
    a.verifier = at(0);
    a.version = at(4);
    a.versionWord = at(8);
    a.cpuKind = at(12);
    a.viCount = at(16);
    a.establishStatus = at(52);
    a.flags = at(56);
    a.osKind = at(60);
    a.zero = at(72);
    a.restZero = true;
    for (std::size_t o = 20; o < 52; o += 4)
        a.restZero = a.restZero && at(o) == 0;
    a.restZero = a.restZero && at(64) == 0 && at(68) == 0;
    return a;
}

uint16_t HTPHeader::Half(std::size_t offset) const {
    uint32_t const w = Param(offset & ~std::size_t{3});
    return uint16_t(offset % 4 ? w : w >> 16);
}

void HTPHeader::SetHalf(std::size_t offset, uint16_t v) {
    uint32_t& w = Param(offset & ~std::size_t{3});
    w = offset % 4 ? (w & 0xFFFF0000u) | v : (w & 0xFFFFu) | uint32_t{v} << 16;
}

Bytes EncodeHTPPacket(HTPHeader const& h, Bytes const& tail) {
    Writer w;
    w.U32(h.seq).U32(h.opCode).U32(h.hostChannelID).U32(h.channelID).U32(h.answeredSeq).I32(h.error);
    w.U32(h.result).U32(h.reserved1).U32(h.reserved2);
    for (uint32_t p : h.params)
        w.U32(p);
    w.I32(h.tailSz).Raw(tail);
    return w.bytes();
}

HTPHeader DecodeHTPHeader(uint8_t const* b) {
    HTPHeader h;
    h.seq = Get32(b, false);
    h.opCode = Get32(b + 4, false);
    h.hostChannelID = Get32(b + 8, false);
    h.channelID = Get32(b + 12, false);
    h.answeredSeq = Get32(b + 16, false);
    h.error = int32_t(Get32(b + 20, false));
    h.result = Get32(b + 24, false);
    h.reserved1 = Get32(b + 28, false);
    h.reserved2 = Get32(b + 32, false);
    for (std::size_t i = 0; i < h.params.size(); ++i)
        h.params[i] = Get32(b + 36 + 4 * i, false);
    h.tailSz = int32_t(Get32(b + 96, false));
    return h;
}

bool HTPSwapPacket(Bytes& packet, bool fromLittle) {
    if (packet.size() < kHTPHeaderBytes)
        return false;
    uint32_t const op = Get32(&packet[4], fromLittle);
    int32_t const tailSz = int32_t(Get32(&packet[96], fromLittle));
    std::size_t const tailBytes = tailSz > 0 ? std::size_t(tailSz) : 0;
    std::size_t const end = std::min(packet.size(), kHTPHeaderBytes + tailBytes);
    Swapper s{packet, fromLittle, end};
    for (std::size_t o : {0, 4, 8, 12, 16, 20, 24, 28, 32, 96})
        s.Flip(o, 4);
    if (op > 1220)
        return s.fits;
    std::size_t const t = kHTPHeaderBytes;
    for (Row const& row : Layout()) {
        bool hit = false;
        for (auto [lo, hi] : row.ops)
            hit = hit || (int64_t(op) >= lo && int64_t(op) <= hi);
        if (!hit)
            continue;
        for (Field f : row.fields) {
            std::size_t const at = f.offset + (f.kind == kTailWord || f.kind == kTailHalf ? t : 0);
            s.Flip(at, f.kind == kHalf || f.kind == kTailHalf ? 2 : 4);
        }
        if (row.extra == kBlocks) {
            std::size_t at = t + 336;
            for (int i = 0; i < 8 && s.Fits(at, 4); ++i) {
                int32_t const n = int32_t(s.Peek(at));
                s.Flip(at, 4);
                s.fits = s.fits && n >= 0;
                if (n < 0 || !s.Fits(at + 4, std::size_t(n)))
                    break;
                at += 4 + std::size_t(n);
            }
        } else if (row.extra == kConditional) {
            uint32_t const second = s.Peek(t + 4);
            uint32_t const n = s.Peek(t + 272);
            for (std::size_t o : {0, 4, 264, 268, 272})
                s.Flip(t + o, 4);
            if (second == 0 && n <= tailBytes)
                s.Flip(t + 272 + n, 4);
            else if (second == 0)
                s.fits = false;
        } else if (row.extra == kCounted) {
            uint32_t const n = s.Peek(t);
            s.Flip(t, 4);
            for (uint32_t i = 0; i < n && s.Fits(t + 4 + 4 * std::size_t(i), 4); ++i)
                s.Flip(t + 4 + 4 * std::size_t(i), 4);
        }
        break;
    }
    return s.fits;
}

}  // namespace wire
