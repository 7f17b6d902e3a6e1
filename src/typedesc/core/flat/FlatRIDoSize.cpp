/*
 * Measures a flat identity by walking its body from the kind word on. FlatRIDoSize picks a layout
 * through SizeByKind, whose helpers read through one shared BlockWalk. A read past the end yields
 * 0 and marks the walk failed for good, so the helpers compute on without checking and the result
 * is judged once at the end.
 */
#include "typedesc/core/flat/FlatRIDoSize.h"

#include "manager/numeric/ByteOrder.h"

namespace {

// Reads within the bytes of a block: a read that would leave them fails the walk.
class BlockWalk {
public:
    // A null block counts as zero bytes, so the first bounds check fails before anything is
    // dereferenced.
    BlockWalk(uint8_t const* p, uint32_t avail) : m_p(p), m_avail(p ? avail : 0) {}

    bool Ok() const { return m_ok; }
    uint32_t U8(uint32_t at) { return Has(at, 1) ? m_p[at] : 0; }
    // The cast keeps sizes of 0x8000 and above from turning negative.
    uint32_t U16(uint32_t at) { return Has(at, 2) ? static_cast<uint16_t>(GetAWord(m_p + at)) : 0; }
    uint32_t U32(uint32_t at) { return Has(at, 4) ? static_cast<uint32_t>(GetALong(m_p + at)) : 0; }
    // The offset after the Pascal string at at, padded to even.
    uint32_t AfterPadded(uint32_t at) { return at + ((U8(at) + 2u) & ~1u); }
    // The offset after the concatenated Pascal strings at at (a count, then each), padded to even.
    uint32_t AfterCPStr(uint32_t at) {
        uint32_t const count = U32(at);
        uint32_t off = at + 4;
        // Testing m_ok stops a huge count at the first read past the end. Strings of 2 and 1
        // characters end 4 + 3 + 2 = 9 bytes after at, padded to 10.
        for (uint32_t i = 0; m_ok && i < count; ++i)
            off += 1u + U8(off);
        return off + ((off - at) & 1u);
    }
    // The offset after the flat descriptor at at, or at when none lies whole
    // there (what follows is then the enclosing descriptor's name).
    uint32_t AfterOptionalTD(uint32_t at) {
        // Too few bytes here does not fail the walk, because the contained descriptor is optional.
        if (at > m_avail || m_avail - at < 4)
            return at;
        uint32_t const size = U16(at);
        return size >= 4 && size <= m_avail - at ? at + size : at;
    }
    bool Has(uint32_t at, uint32_t n) {
        // Subtracting from m_avail avoids the wrap that at + n could have.
        if (at > m_avail || m_avail - at < n)
            m_ok = false;
        return m_ok;
    }

private:
    uint8_t const* m_p;
    uint32_t m_avail;
    bool m_ok = true;
};

uint32_t ZBObjSize(BlockWalk& w, uint32_t version) {
    if (version != 0 && version <= kLastOldZBObjRIDoVersion) {
        uint32_t const part = w.U16(4);
        // The part's size word counts itself; a zero word means no part but still takes its own 2
        // bytes.
        return 4 + (part ? part : 2);
    }
    uint32_t const flags = w.U16(4);
    uint32_t off = 6;
    // The strict type comes before the class names, and its leading size word includes itself: a
    // 4-byte type moves off from 6 to 10.
    if (flags & kZBObjStrictTypeFlag)
        off += w.U16(off);
    if (flags & kZBObjClassNamesFlag)
        off = w.AfterCPStr(off);
    return off;
}

uint32_t DotNetSize(BlockWalk& w) {
    uint32_t const flags = w.U16(2);
    // Any bit of the mask means both names, whatever the two single flags say; without it, flags
    // 0x0001 give one name and 0x0003 give two.
    uint32_t const names = (flags & kDotNetNamesMask) ? 2
                           : ((flags & kDotNetAssemblyFlag) ? 1 : 0) + ((flags & kDotNetTypeNameFlag) ? 1 : 0);
    uint32_t off = 4;
    for (uint32_t i = 0; i < names; ++i)
        off = w.AfterPadded(off);
    return off;
}

uint32_t SizeByKind(BlockWalk& w, uint8_t const* block, uint32_t avail, int32_t kind, uint32_t version) {
    if (kind == kZBObjRIDoKind)
        return ZBObjSize(w, version);
    if (IsBasicRIDoKind(kind))
        return 2;
    if (IsContainerRIDoKind(kind))
        return w.AfterOptionalTD(FlatRIDoContainedOffset(block, avail));
    if (IsUserDefinedRIDoKind(kind))
        return w.AfterPadded(w.AfterPadded(2));
    if (kind == kEventRegRIDoKind)
        return 2 + w.U16(2);
    if (kind == kDotNetRIDoKind)
        return DotNetSize(w);
    // Every kind not matched above, unknown ones included, is measured as one padded Pascal
    // string.
    return w.AfterPadded(2);
}

}  // namespace

bool IsUserDefinedRIDoKind(int32_t kind) {
    return kind == 20 || kind == 21 || kind == 29 || kind == kIODriverRIDoKind;
}

bool IsContainerRIDoKind(int32_t kind) {
    return kind == 1 || kind == 17 || kind == 18 || kind == 25 || kind == 33;
}

bool IsBasicRIDoKind(int32_t kind) {
    switch (kind) {
        case 0: case 2: case 3: case 4: case 5: case 9: case 13: case 16: case 19: case 31: case 32: case 34:
            return true;
        default:
            return false;
    }
}

uint32_t FlatRIDoContainedOffset(uint8_t const* block, uint32_t avail) {
    constexpr uint32_t kAt = 2;
    if (block && avail >= kAt + 2 && static_cast<uint16_t>(GetAWord(block + kAt)) <= 3)
        return kAt + 2;
    return kAt;
}

int32_t FlatRIDoSize(uint8_t const* block, uint32_t avail, uint32_t version) {
    BlockWalk w(block, avail);
    if (!w.Has(0, 2))
        return -1;
    uint32_t const size = SizeByKind(w, block, avail, GetAWord(block), version);
    // Some sizes come from a length word whose bytes were never read, so the whole span is checked
    // here as well.
    return w.Ok() && w.Has(0, size) ? static_cast<int32_t>(size) : -1;
}
