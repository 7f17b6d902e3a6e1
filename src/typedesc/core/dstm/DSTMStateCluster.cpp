/*
 * Recognizes one particular cluster layout in flat descriptors by its shape, type codes and
 * element names. The outer cluster must have six elements: a cluster of three named flag words, a
 * datum, and four named elements of that datum's type code. Each step narrows an iterator to one
 * element, and the first mismatch answers 0.
 */
#include "typedesc/core/dstm/DSTMStateCluster.h"

#include <array>
#include <cstddef>

#include "manager/numeric/ByteOrder.h"
#include "manager/text/ZbString.h"
#include "typedesc/core/flat/FlatTD.h"

namespace {

constexpr uint8_t kClusterCode = 0x50;
constexpr uint8_t kUInt32Code = 0x07;
constexpr uint32_t kClusterCountAt = kFlatTDHeaderSize;
constexpr uint32_t kClusterEltsAt = kClusterCountAt + 2;
constexpr uint8_t kAttributeCodeBit = 0x10;
constexpr uint8_t kLastNumericCode = 30;

using Names = std::array<char const*, 2>;

// Each name is a Pascal string, length byte first. The literals are split because a hex escape
// swallows following hex digits: "\x03flg" would start with the single byte 0x3F.
constexpr Names kFlagNames[] = {{"\x03" "flg", "\x05" "flags"},
                                {"\x03" "oRt", "\x08" "opRights"},
                                {"\x03" "eof", "\x0D" "execOnlyFlags"}};
constexpr Names kDataNames[] = {{"\x03" "dfd", "\x03" "dfd"},
                                {"\x03" "txd", "\x03" "exd"},
                                {"\x03" "old", "\x03" "txd"},
                                {"\x03" "ext", "\x03" "old"}};

// The elements of a flat cluster, each limited to its own bytes; false when
// d is not a cluster of n whole elements.
template <std::size_t N>
bool ClusterElements(TDIter d, std::array<TDIter, N>* elts) {
    if (!d || FlatTDCode(d) != kClusterCode || d.Avail() < kClusterEltsAt ||
        static_cast<uint32_t>(GetAWord(d.Ptr() + kClusterCountAt) & 0xFFFF) != N)
        return false;
    uint32_t off = kClusterEltsAt;
    for (TDIter& elt : *elts) {
        // FlatTDWhole bounds the element to its own bytes, so its Avail is also the distance to
        // the next one.
        elt = FlatTDWhole(d.Advance(off));
        if (!elt)
            return false;
        off += elt.Avail();
    }
    return true;
}

// The element's name, or its inner descriptor's when a wrapper has none.
bool NamedOneOf(TDIter elt, Names const& names) {
    ConstPStr name = FlatTDNamePtr(elt, kFlatTDCurrentVersion);
    if (!name && FlatTDCode(elt) == kTypedefWrapperCode)
        name = FlatTDNamePtr(SkipTypedefWrappers(elt), kFlatTDCurrentVersion);
    if (!name)
        return false;
    for (char const* candidate : names) {
        if (PStrCmp(name, reinterpret_cast<ConstPStr>(candidate)) == 0)
            return true;
    }
    return false;
}

}  // namespace

int32_t IsOldStateClusterFlatTD(TDIter flat) {
    std::array<TDIter, 6> elts;
    if (!ClusterElements(SkipTypedefWrappers(flat), &elts))
        return 0;
    std::array<TDIter, 3> flags;
    if (!ClusterElements(SkipTypedefWrappers(elts[0]), &flags))
        return 0;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (FlatTDCode(flags[i]) != kUInt32Code || !NamedOneOf(flags[i], kFlagNames[i]))
            return 0;
    }
    TDIter const first = SkipTypedefWrappers(elts[1]);
    if (!first)
        return 0;
    uint8_t const c = FlatTDCode(first);
    // First code 0x13 gives plain 0x03, and later elements may have either; first code 0x03 does
    // not admit 0x13. The range test keeps codes such as 0x50, which also contain bit 0x10,
    // unchanged.
    uint8_t const plain = c >= 1 && c <= kLastNumericCode ? static_cast<uint8_t>(c & ~kAttributeCodeBit) : c;
    for (std::size_t i = 0; i < 4; ++i) {
        TDIter const inner = SkipTypedefWrappers(elts[2 + i]);
        // The code is compared beneath any typedef wrappers, but the name is looked up from the
        // wrapped element, whose own name takes precedence.
        if (!inner || (FlatTDCode(inner) != c && FlatTDCode(inner) != plain) || !NamedOneOf(elts[2 + i], kDataNames[i]))
            return 0;
    }
    return 1;
}
