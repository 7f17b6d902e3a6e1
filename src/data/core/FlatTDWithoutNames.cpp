/*
 * Rebuilds a descriptor tree front to back, leaving each name behind and rewriting the sizes that
 * shrink as a result. Copy writes a header with a provisional size, alternates between raw bytes
 * and recursive copies of the children, and fills in the size last. Output carries the write
 * position through the recursion and notes when the buffer is too small.
 */
#include "data/core/FlatTDWithoutNames.h"

#include "manager/memory/MemoryManager.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/flat/FlatTDChildren.h"
#include "typedesc/core/flat/TDNesting.h"
#include "typedesc/numeric/TDNumericCodes.h"

namespace {

constexpr uint8_t kArrayCode = 0x40;
constexpr uint8_t kClusterCode = 0x50;
constexpr uint8_t kMeasureDataCode = 0x54;

// The copy as it grows; with no buffer only its size.
struct Output {
    uint8_t* dst;
    uint32_t avail;
    uint32_t pos = 0;
    bool overflow = false;

    void Put(uint8_t const* bytes, uint32_t n) {
        // pos keeps growing after an overflow, so it is compared first; otherwise avail - pos
        // could wrap to a huge value.
        if (dst && (pos > avail || n > avail - pos))
            overflow = true;
        else if (dst && n)
            MoveBlock(bytes, dst + pos, n);
        pos += n;
    }
    void PutByte(uint8_t b) { Put(&b, 1); }
    void PatchSize(uint32_t at, uint32_t size) {
        // After an overflow the header may lie outside the buffer, so nothing is patched.
        if (dst && !overflow) {
            dst[at] = static_cast<uint8_t>(size >> 8);
            dst[at + 1] = static_cast<uint8_t>(size);
        }
    }
};

bool RecursesInto(TDIter d) {
    uint8_t const code = FlatTDCode(d);
    // Other refnum kinds are copied as raw bytes, including any names nested in them.
    if (code == flattd::kRefnumCode)
        return flattd::RefnumKind(d) == flattd::kObjectRefKind;
    return code == kArrayCode || code == kClusterCode || code == kFunctionCode || code == kMeasureDataCode;
}

bool Copy(TDIter d, Output& out, int32_t keep, uint32_t depth) {
    if (depth > kMaxNestingDepth)
        return false;
    uint8_t const code = FlatTDCode(d);
    uint8_t const flags = FlatTDFlags(d) & static_cast<uint8_t>(~kFlatFlagName);
    uint32_t const start = out.pos;
    if (!keep && IsNumericCode(code) && (code & kNumericAttributeBit)) {
        // Writing just a header is what drops the enumeration strings or units.
        uint8_t const plain[] = {0, 4, flags, static_cast<uint8_t>(NumericKind(code))};
        out.Put(plain, sizeof plain);
        return true;
    }
    int32_t const partsEnd = FlatTDPartsEnd(d, kFlatTDCurrentVersion);
    if (partsEnd < static_cast<int32_t>(kFlatTDHeaderSize) || static_cast<uint32_t>(partsEnd) > d.Avail())
        return false;
    uint8_t const header[] = {0, 0, flags, code};
    out.Put(header, sizeof header);
    uint32_t pos = kFlatTDHeaderSize;
    bool ok = true;
    if (RecursesInto(d)) {
        ok = flattd::EachChild(d, kFlatTDCurrentVersion, [&](TDIter e) {
            auto const at = static_cast<uint32_t>(e.Ptr() - d.Ptr());
            // Children must come in order and inside the parts, or the gap computed below would
            // wrap or read too far.
            if (at < pos || at + e.Avail() > static_cast<uint32_t>(partsEnd))
                return false;
            out.Put(d.Ptr() + pos, at - pos);
            pos = at + e.Avail();
            return Copy(e, out, keep, depth + 1);
        });
    }
    if (!ok)
        return false;
    // Stops at partsEnd, which leaves out the name that follows.
    out.Put(d.Ptr() + pos, static_cast<uint32_t>(partsEnd) - pos);
    out.PatchSize(start, out.pos - start);
    return true;
}

}  // namespace

int32_t CopyFlatTDWithoutNames(TDIter src, uint8_t* dst, uint32_t dstAvail, int32_t keepAttributes) {
    TDIter const whole = FlatTDWhole(src);
    if (!whole || !FlatTDIsWalkable(whole, kFlatTDCurrentVersion))
        return -1;
    Output out{dst, dstAvail};
    // On failure dst may already hold part of the copy.
    if (!Copy(whole, out, keepAttributes, 0) || out.overflow || out.pos > kFlatTDMaxSize)
        return -1;
    return static_cast<int32_t>(out.pos);
}
