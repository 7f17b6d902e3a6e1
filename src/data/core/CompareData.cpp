#include "data/core/CompareData.h"

#include <algorithm>
#include <cstring>

#include "data/core/ArraySizing.h"
#include "data/core/DataSources.h"
#include "data/core/FixedPoint128.h"
#include "data/core/TDParts.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/NumTypes.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"
#include "manager/text/StringLStr.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/measure/TDMeasureFlavor.h"
#include "typedesc/measure/TDMeasureHandles.h"
#include "typedesc/measure/TDMeasureServices.h"

static const char _rcsid_[] = "";

namespace {

constexpr int32_t kInt32Code = 0x03;
constexpr int32_t kTimestampWords = 4;

template <class T>
int32_t Order(T a, T b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

// Codes of numbers with enum or units compare as their base codes.
int32_t BaseCode(TDR const& td) {
    int32_t const code = td.GetTypeCode();
    return code >= 1 && code <= 0x1E ? code & ~0x10 : code;
}

// An unsigned value of width bytes: the target's big-endian byte order.
int32_t CompareUnsigned(void const* a, void const* b, int32_t width) {
    switch (width) {
        case 1: return Order(zb::LoadNative<uint8_t>(a), zb::LoadNative<uint8_t>(b));
        case 2: return Order(zb::LoadNative<uint16_t>(a), zb::LoadNative<uint16_t>(b));
        case 4: return Order(zb::LoadNative<uint32_t>(a), zb::LoadNative<uint32_t>(b));
        case 8: return Order(zb::LoadNative<uint64_t>(a), zb::LoadNative<uint64_t>(b));
        default: return BlockCmp(a, b, width);
    }
}

// Whether the n bytes are the same: small data word by word, inline.
bool SameBytes(void const* a, void const* b, size_t n) {
    constexpr size_t kInline = 64;
    if (n > kInline)
        return std::memcmp(a, b, n) == 0;
    auto const* pa = static_cast<uint8_t const*>(a);
    auto const* pb = static_cast<uint8_t const*>(b);
    uint64_t diff = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        diff |= zb::LoadNative<uint64_t>(pa + i) ^ zb::LoadNative<uint64_t>(pb + i);
    for (; i < n; ++i)
        diff |= static_cast<uint64_t>(pa[i] ^ pb[i]);
    return diff == 0;
}

FixedPoint128 TimestampAt(void const* p) {
    return FixedPoint128(zb::LoadNative<tFixedPoint128Types::i128DataUnion>(p));
}

// The four words of two time stamps in turn, as the target's bytes order them.
int32_t CompareTimestamps(void const* a, void const* b) {
    FixedPoint128 const ta = TimestampAt(a);
    FixedPoint128 const tb = TimestampAt(b);
    for (int32_t i = 0; i < kTimestampWords; ++i)
        if (int32_t r = Order(ta.Word(i), tb.Word(i)))
            return r;
    return 0;
}

using EltCompare = int32_t (*)(TDR const&, void const*, void const*);

// Elements of a cluster (or count repeats of one element) in turn, each at
// its aligned offset; padding is skipped.
int32_t CompareElts(TDR const& td, void const* a, void const* b, int32_t count, bool repeated, EltCompare cmp) {
    auto const* pa = static_cast<uint8_t const*>(a);
    auto const* pb = static_cast<uint8_t const*>(b);
    return VisitElts(td, count, repeated,
                     [&](TDR const& elt, int32_t offset) { return cmp(elt, pa + offset, pb + offset); });
}

// The data of a type without handles, as the target compares their bytes.
int32_t CompareFlat(TDR const& td, void const* a, void const* b) {
    int32_t const code = BaseCode(td);
    if (code >= 1 && code <= 0x0B)
        return CompareUnsigned(a, b, GetNumSize(code));
    switch (code) {
        case 0x0C: case 0x0D: case 0x0E: {
            int32_t const half = GetNumSize(code) / 2;
            if (int32_t r = CompareUnsigned(a, b, half))
                return r;
            return CompareUnsigned(static_cast<uint8_t const*>(a) + half, static_cast<uint8_t const*>(b) + half, half);
        }
        case 0x20: return CompareUnsigned(a, b, 2);
        case 0x21: return CompareUnsigned(a, b, 1);
        case 0x70: return CompareUnsigned(a, b, 4);
        case 0x50: return CompareElts(td, a, b, NumElts(td), false, CompareFlat);
        case 0x54:
            return IsBuiltLayoutTimestamp(td) ? CompareTimestamps(a, b) : CompareFlat(CarriedCluster(td), a, b);
        case 0x64: return CompareElts(td, a, b, RepeatCount(td), true, CompareFlat);
        default: return BlockCmp(a, b, td.DataSizeCore(0));
    }
}

DSHandle HandleAt(void const* p) {
    return zb::LoadNative<DSHandle>(p);
}

int32_t CompareArrays(TDR const& td, void const* a, void const* b) {
    int32_t const dims = TDRArrayBase(td.GetTDImpPtr(), 1).GetNumDims();
    DSHandle const ha = HandleAt(a);
    DSHandle const hb = HandleAt(b);
    int32_t const na = ArrayHandleEltCount(ha, dims);
    int32_t const nb = ArrayHandleEltCount(hb, dims);
    if (na != nb)
        return na - nb;
    if (na <= 0)
        return 0;
    for (int32_t i = 0; i < dims; ++i)
        if (int32_t r = CompareUnsigned(*ha + 4 * i, *hb + 4 * i, 4))
            return r;
    TDR const elt = EltOf(td);
    int32_t const header = ArrayHeaderSize(elt, dims);
    int32_t const eltSize = elt.DataSizeCore(0);
    uint8_t const* const ea = *ha + header;
    uint8_t const* const eb = *hb + header;
    if (elt.DataShape1()) {
        for (int32_t i = 0; i < na; ++i)
            if (int32_t r = CompareData(elt, ea + static_cast<intptr_t>(i) * eltSize, eb + static_cast<intptr_t>(i) * eltSize))
                return r;
        return 0;
    }
    size_t const bytes = static_cast<size_t>(na) * static_cast<size_t>(eltSize);
    int const raw = std::memcmp(ea, eb, bytes);
    if (raw == 0 || eltSize == 1)
        return raw < 0 ? -1 : raw > 0 ? 1 : 0;
    // Elements before the first differing byte are equal whatever their type.
    size_t const first = static_cast<size_t>(std::mismatch(ea, ea + bytes, eb).first - ea);
    for (size_t off = first - first % static_cast<size_t>(eltSize); off < bytes; off += static_cast<size_t>(eltSize))
        if (int32_t r = CompareFlat(elt, ea + off, eb + off))
            return r;
    return 0;
}

int32_t CompareBooleans(void const* a, void const* b, int32_t width) {
    if (std::memcmp(a, b, static_cast<size_t>(width)) == 0)
        return 0;
    return (width == 1 ? zb::LoadNative<uint8_t>(a) : zb::LoadNative<uint16_t>(a)) != 0 ? 1 : -1;
}

int32_t CompareByHandleSize(void const* a, void const* b) {
    DSHandle const ha = HandleAt(a);
    DSHandle const hb = HandleAt(b);
    int32_t const sa = ha ? DSGetHandleSize(ha) : 0;
    int32_t const sb = hb ? DSGetHandleSize(hb) : 0;
    if (sa != sb || sa == 0)
        return sa - sb;
    return BlockCmp(*ha, *hb, sa);
}

}  // namespace

bool IsBuiltLayoutTimestamp(TDR const& td) {
    TDRMeasureData const md(td.GetTDImpPtr(), 1);
    if (md.GetFlavor() != kTimestampFlavor)
        return false;
    TDRCluster const cluster = md.GetClusterTD();
    if (cluster.GetNumElts() != kTimestampWords)
        return false;
    for (uint32_t i = 0; i < kTimestampWords; ++i)
        if (cluster.GetEltTD(i).GetTypeCode() != kInt32Code)
            return false;
    return true;
}

int32_t CompareData(TDR const& td, void const* a, void const* b) {
    // A cluster of plain bytes, from its cached layout without a virtual call.
    if (TDImp const* const imp = td.GetTDImpPtr().get(); imp && imp->IsClusterObject()) {
        int32_t const plain = static_cast<TDClusterImp const*>(imp)->PlainDataSize();
        if (plain >= 0)
            return SameBytes(a, b, static_cast<size_t>(plain)) ? 0 : CompareFlat(td, a, b);
    }
    int32_t const code = BaseCode(td);
    switch (code) {
        case 0x00: case 0x62:
            return 0;
        case 0x01: return zb::LoadNative<int8_t>(a) - zb::LoadNative<int8_t>(b);
        case 0x02: return zb::LoadNative<int16_t>(a) - zb::LoadNative<int16_t>(b);
        case 0x05: return zb::LoadNative<uint8_t>(a) - zb::LoadNative<uint8_t>(b);
        case 0x06: return zb::LoadNative<uint16_t>(a) - zb::LoadNative<uint16_t>(b);
        case 0x03: return Order(zb::LoadNative<int32_t>(a), zb::LoadNative<int32_t>(b));
        case 0x04: return Order(zb::LoadNative<int64_t>(a), zb::LoadNative<int64_t>(b));
        case 0x07: return Order(zb::LoadNative<uint32_t>(a), zb::LoadNative<uint32_t>(b));
        case 0x08: return Order(zb::LoadNative<uint64_t>(a), zb::LoadNative<uint64_t>(b));
        case 0x09: return CompareFloat32(a, b, code);
        case 0x0A: return CompareFloat64(a, b, code);
        case 0x0B: return CompareFloatExt(a, b, code);
        case 0x0C: case 0x0D: case 0x0E: case 0x70:
            return CompareFlat(td, a, b);
        case 0x20: return CompareBooleans(a, b, 2);
        case 0x21: return CompareBooleans(a, b, 1);
        case 0x30: case 0x33: case 0x37:
            return LHStrCmp(zb::LoadNative<LStrHandle>(a), zb::LoadNative<LStrHandle>(b));
        case 0x31:
            return CompareByHandleSize(a, b);
        case 0x32:
            return FPathCmpLexical(zb::LoadNative<Path>(a), zb::LoadNative<Path>(b));
        case 0x3F: case 0x4F: {
            int32_t const r = BlockCmp(a, b, td.DataSizeCore(0));
            DebugStream(kDataSuppSource, __LINE__, _rcsid_, kDWarn)
                << "CompareData for subtypes should be implemented correctly.";
            return r;
        }
        case 0x40:
            return CompareArrays(td, a, b);
        case 0x50:
            if (!td.DataShape1()) {
                // A cluster without a layout holds no data to compare.
                int32_t const size = td.DataSizeCore(0);
                if (size < 0)
                    return 0;
                // Equal bytes are equal values; only a difference needs the fields.
                if (SameBytes(a, b, static_cast<size_t>(size)))
                    return 0;
                return CompareFlat(td, a, b);
            }
            return CompareElts(td, a, b, NumElts(td), false, CompareData);
        case 0x53:
            return measure::VariantCompare(zb::LoadNative<ZbVariant*>(a), zb::LoadNative<ZbVariant*>(b));
        case 0x54:
            return IsBuiltLayoutTimestamp(td) ? CompareTimestamps(a, b) : CompareData(CarriedCluster(td), a, b);
        case 0x60: case 0x61: case 0x63:
            return td.DataSizeCore(0) == 0 ? 0 : BlockCmp(a, b, td.DataSizeCore(0));
        case 0x64:
            if (td.DataSizeCore(0) == 0)
                return 0;
            return CompareElts(td, a, b, RepeatCount(td), true, CompareData);
        case 0x84:
            DebugStream(kDataSuppSource, __LINE__, _rcsid_, kDWarn) << "CompareData: DS how to compare?";
            return 0;
        default:
            DebugStream(kDataSuppSource, __LINE__, _rcsid_, kDWarn)
                << "CompareData: tc=0x" << DbgFmtNum(static_cast<long>(code), "%lx") << "?";
            return 0;
    }
}

int32_t CompareNumeric(TDR const& td, void const* a, void const* b) {
    int32_t const raw = td.GetTypeCode();
    if ((raw & 0xFF) == 0 || (raw & 0xFF) > 0x1E) {
        DebugStream(kDataSuppSource, __LINE__, _rcsid_, kDWarnInternal)
            << "CompareNumeric: tc=0x" << DbgFmtNum(static_cast<long>(raw), "%lx") << "?";
        return 0;
    }
    if (!a || !b) {
        DebugStream(kDataSuppSource, __LINE__, _rcsid_, kDWarnInternal) << "Null passed to CompareNumericForRing";
        return 0;
    }
    int32_t const code = BaseCode(td);
    switch (code) {
        case 0x01: return Order(zb::LoadNative<int8_t>(a), zb::LoadNative<int8_t>(b));
        case 0x02: return Order(zb::LoadNative<int16_t>(a), zb::LoadNative<int16_t>(b));
        case 0x03: return Order(zb::LoadNative<int32_t>(a), zb::LoadNative<int32_t>(b));
        case 0x04: return Order(zb::LoadNative<int64_t>(a), zb::LoadNative<int64_t>(b));
        case 0x05: case 0x06: case 0x07: case 0x08:
            return CompareUnsigned(a, b, GetNumSize(code));
        case 0x09: {
            auto const fa = zb::LoadNative<float>(a);
            auto const fb = zb::LoadNative<float>(b);
            return fa < fb ? -1 : fa == fb ? 0 : 1;
        }
        case 0x0A: case 0x0B: {
            auto const da = zb::LoadNative<double>(a);
            auto const db = zb::LoadNative<double>(b);
            return da < db ? -1 : da == db ? 0 : 1;
        }
        default:
            DebugStream(kDataSuppSource, __LINE__, _rcsid_, kDWarnInternal) << "what typecode did we get?";
            return CompareFlat(td, a, b);
    }
}
