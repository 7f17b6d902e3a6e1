/*
 * Computes how many bytes a flat object id takes without decoding it. RIDoFlatSize reads the kind,
 * BodySize picks the layout, and BlockWalk checks every read against the end of the block. A
 * failed read yields 0 and marks the walk, so the layout code needs no checks of its own and the
 * mark is tested once at the end.
 */
#include "objmgr/ObjectIds.h"

#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/TDServices.h"

namespace {

constexpr uint32_t kLastOldZBObjVersion = 0x08002126;
constexpr uint32_t kStrictTypeFlag = 0x1;
constexpr uint32_t kClassNamesFlag = 0x2;
constexpr uint32_t kDotNetNamesMask = 0x00F0;

// Reads of a block that stop at its end: a failed read marks the walk.
class BlockWalk {
public:
    // A null start, or an end not after it, gives an empty block whose first read fails.
    BlockWalk(unsigned char const* p, unsigned char const* end)
        : m_p(p), m_avail(p && end > p ? static_cast<uint32_t>(end - p) : 0) {}

    bool Ok() const { return m_ok; }
    uint32_t U8(uint32_t at) { return Has(at, 1) ? m_p[at] : 0; }
    uint32_t U16(uint32_t at) { return Has(at, 2) ? static_cast<uint16_t>(GetAWord(m_p + at)) : 0; }
    uint32_t U32(uint32_t at) { return Has(at, 4) ? static_cast<uint32_t>(GetALong(m_p + at)) : 0; }
    // The offset after the Pascal string at at, padded to even.
    uint32_t AfterPadded(uint32_t at) { return at + ((U8(at) + 2u) & ~1u); }
    // The size of the concatenated Pascal strings at at: the count, then each.
    uint32_t CPStrSize(uint32_t at) {
        uint32_t const count = U32(at);
        uint32_t off = at + 4;
        // Testing m_ok ends the loop at the first read past the block, however large the stored
        // count is.
        for (uint32_t i = 0; m_ok && i < count; ++i)
            off += 1u + U8(off);
        return off - at;
    }
    bool Has(uint32_t at, uint32_t n) {
        // The first test keeps the subtraction from wrapping below zero. A failure is never reset,
        // so later reads give 0 even inside the block.
        if (at > m_avail || m_avail - at < n)
            m_ok = false;
        return m_ok;
    }

private:
    unsigned char const* m_p;
    uint32_t m_avail;
    bool m_ok = true;
};

uint32_t ZBObjBody(BlockWalk& w, uint32_t version) {
    if (version != 0 && version <= kLastOldZBObjVersion) {
        uint32_t const part = w.U16(4);
        // The length at offset 4 counts its own two bytes: 10 gives a body of 12 and a block of
        // 14. A zero length still takes its word, hence 4.
        return part ? part + 2 : 4;
    }
    uint32_t const flags = w.U16(4);
    // Body sizes leave out the kind word, so 2 + body is the offset of the next part. A type part
    // of 10 and names of 7 bytes, padded to 8, give 4 + 10 + 8 = 22.
    uint32_t body = 4;
    if (flags & kStrictTypeFlag)
        body += w.U16(2 + body);
    if (flags & kClassNamesFlag)
        body += (w.CPStrSize(2 + body) + 1u) & ~1u;
    return body;
}

uint32_t BodySize(BlockWalk& w, int32_t kind, uint32_t version) {
    switch (kind) {
        case 8:
            return ZBObjBody(w, version);
        case 13: case 32:
            return 0;
        case 17: case 18: case 23: case 25: case 33:
            return w.U16(2);
        case 20: case 21: case 29: case 2000:
            // Two padded strings: lengths 3 and 4 end at offsets 6 and 12, a body of 10.
            return w.AfterPadded(w.AfterPadded(2)) - 2;
        case 24:
            return (w.U16(2) & kDotNetNamesMask) ? w.AfterPadded(w.AfterPadded(4)) - 2 : 2;
        default:
            return w.U8(2) + 1;
    }
}

}  // namespace

int32_t RIDoFlatSize(unsigned char const* flat, int32_t version, unsigned char const* end) {
    BlockWalk w(flat, end);
    if (!w.Has(0, 2))
        return -1;
    uint32_t const size = 2 + BodySize(w, GetAWord(flat), static_cast<uint32_t>(version));
    // The layouts read lengths but not all contents, so the whole size is checked once more.
    return w.Ok() && w.Has(0, size) ? static_cast<int32_t>(size) : -1;
}

void InstallObjectIdServices() {
    GetTDServices().flatRIDoSize = RIDoFlatSize;
}
