// Numeric type conversion.

#include "manager/numeric/NumConvert.h"

#include <algorithm>

#include "manager/numeric/NumTypes.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"
#include "manager/text/StringSupport.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "manager/NumConvert";

constexpr int32_t kMaxTypeCode = 30;
// Distance from a complex code to the code of its parts, 12 - 9 = 3; it holds for all three pairs,
// 12 to 9, 13 to 10 and 14 to 11.
constexpr int32_t kComplexToPart = kNumComplexSingle - kNumSingle;

using zb::LoadNative;
using zb::StoreNative;

int32_t Code(int32_t type) { return type & 0xF; }

// An integer of any width as 64 bits, sign- or zero-extended by its type.
uint64_t LoadInteger(int32_t code, void const* p) {
    switch (code) {
    case kNumInt8: return uint64_t(int64_t(LoadNative<int8_t>(p)));
    case kNumInt16: return uint64_t(int64_t(LoadNative<int16_t>(p)));
    case kNumInt32: return uint64_t(int64_t(LoadNative<int32_t>(p)));
    case kNumUInt8: return LoadNative<uint8_t>(p);
    case kNumUInt16: return LoadNative<uint16_t>(p);
    case kNumUInt32: return LoadNative<uint32_t>(p);
    default: return LoadNative<uint64_t>(p);
    }
}

// Only the width matters, as the low bits are the same for signed and unsigned targets: 300 stored
// as either 8-bit type leaves 44.
void StoreInteger(int32_t code, void* p, uint64_t v) {
    switch (GetNumSize(code)) {
    case 1: StoreNative(p, uint8_t(v)); break;
    case 2: StoreNative(p, uint16_t(v)); break;
    case 4: StoreNative(p, uint32_t(v)); break;
    default: StoreNative(p, v); break;
    }
}

void ReportUnsupported(int line) { DebugStream(kFile, line, _rcsid_, kDAbort) << "type not yet supported"; }

double LoadReal(int32_t code, void const* p) {
    switch (code) {
    case kNumInt8:
    case kNumInt16:
    case kNumInt32:
    case kNumUInt8:
    case kNumUInt16:
    case kNumUInt32:
        // LoadInteger has already extended the value by its type, so the int64 has the right sign,
        // and an integer of up to 32 bits is exact in a double.
        return double(int64_t(LoadInteger(code, p)));
    case kNumInt64:
        return double(LoadNative<int64_t>(p));
    case kNumUInt64: {
        uint64_t const v = LoadNative<uint64_t>(p);
        // For 2^63 + 1025 the halving gives 2^62 + 513, just above the midpoint 2^62 + 512, so the
        // result is 2^63 + 2048; without the sticky bit the tie would go down to 2^63.
        if (v < (uint64_t(1) << 63))
            return double(int64_t(v));
        // Halved with the lowest bit kept as a sticky bit, so one rounding.
        return 2.0 * double(int64_t((v >> 1) | (v & 1)));
    }
    case kNumSingle:
        return LoadNative<float>(p);
    case kNumDouble:
    case kNumExtended:
        return LoadNative<double>(p);
    default:
        ReportUnsupported(__LINE__);
        return 0;
    }
}

void StoreReal(int32_t code, void* p, double d) {
    switch (code) {
    // RndToNearest has already saturated to int32, so the clamp only narrows further: 300.2 gives
    // 127, and so does NaN, which rounds to the int32 maximum.
    case kNumInt8: StoreNative(p, int8_t(std::clamp(RndToNearest(d), -128, 127))); break;
    case kNumInt16: StoreNative(p, int16_t(std::clamp(RndToNearest(d), -32768, 32767))); break;
    case kNumInt32: StoreNative(p, RndToNearest(d)); break;
    case kNumInt64: StoreNative(p, RndToNearestI64(d)); break;
    case kNumUInt8: StoreNative(p, uint8_t(std::clamp(RndToNearest(d), 0, 255))); break;
    case kNumUInt16: StoreNative(p, uint16_t(std::clamp(RndToNearest(d), 0, 65535))); break;
    case kNumUInt32: StoreNative(p, RndToNearestU32(d)); break;
    case kNumUInt64: StoreNative(p, RndToNearestU64(d)); break;
    case kNumSingle: StoreNative(p, float(d)); break;
    case kNumDouble:
    case kNumExtended: StoreNative(p, d); break;
    default: ReportUnsupported(__LINE__); break;
    }
}

// Picks one of five routes by the classes of both codes. Complex values recurse into their parts,
// whose codes are real, so the recursion goes one level deep. A code of class 64, 0 or 15, ends in
// the last route, where LoadReal or StoreReal reports it.
void Convert(int32_t fromType, void const* from, int32_t toType, void* to) {
    int32_t const f = Code(fromType);
    int32_t const t = Code(toType);
    int32_t const fromClass = GetNumClass(f);
    int32_t const toClass = GetNumClass(t);
    bool const fromInteger = fromClass == kNumClassSigned || fromClass == kNumClassUnsigned;
    bool const toInteger = toClass == kNumClassSigned || toClass == kNumClassUnsigned;
    if (fromInteger && toInteger) {
        StoreInteger(t, to, LoadInteger(f, from));
    } else if (fromClass == kNumClassComplex && toClass == kNumClassComplex) {
        int32_t const fromPart = f - kComplexToPart;
        int32_t const toPart = t - kComplexToPart;
        auto const* fromIm = static_cast<unsigned char const*>(from) + GetNumSize(fromPart);
        auto* toIm = static_cast<unsigned char*>(to) + GetNumSize(toPart);
        // In place, the part that would be overwritten first is read first.
        if (GetNumSize(fromPart) > GetNumSize(toPart)) {
            // In place from double to single, the real part goes to bytes 0 to 3 before the
            // imaginary one moves from 8 to 15 into 4 to 7; the other order would overwrite half
            // of the real double unread.
            Convert(fromPart, from, toPart, to);
            Convert(fromPart, fromIm, toPart, toIm);
        } else {
            Convert(fromPart, fromIm, toPart, toIm);
            Convert(fromPart, from, toPart, to);
        }
    } else if (fromClass == kNumClassComplex) {
        Convert(f - kComplexToPart, from, t, to);
    } else if (toClass == kNumClassComplex) {
        int32_t const toPart = t - kComplexToPart;
        Convert(f, from, toPart, to);
        StoreReal(toPart, static_cast<unsigned char*>(to) + GetNumSize(toPart), 0.0);
    } else {
        // The value is held in d before anything is stored, so source and target may share memory
        // whatever their sizes.
        double const d = LoadReal(f, from);
        StoreReal(t, to, d);
    }
}

// Relies on the order of the class values. Complex and class 64 pass too, so codes 0 and 15 go on
// to ConvertNum and are not read as integers.
bool IsFloatingType(int32_t type) { return GetNumClass(type) >= kNumClassFloat; }

}  // namespace

extern "C" {

int32_t ConvertNum(int32_t fromType, void const* from, int32_t toType, void* to) {
    // Tests the low byte, not just the 4 bits that Convert uses: 17 to 30 pass and act as 1 to 14
    // (15 and 16 are caught later), while 33 is reported although its low bits say 1.
    auto const nonNumeric = [](int32_t type) { return (type & 0xFF) == 0 || (type & 0xFF) > kMaxTypeCode; };
    if (nonNumeric(fromType) || nonNumeric(toType))
        DebugStream(kFile, __LINE__, _rcsid_, kDAbort) << "ConvertNum called with non-numeric";
    if (!from || !to) {
        DebugStream(kFile, __LINE__, _rcsid_, kDAbort) << "ConvertNum called with Empty Data";
        return 0;
    }
    Convert(fromType, from, toType, to);
    return 0;
}

uint32_t GetNumAsU32(int32_t type, void const* value) {
    if (!value)
        return 0;
    int32_t const code = Code(type);
    if (IsFloatingType(code)) {
        uint32_t v = 0;
        // Saturates, so -1.0 gives 0, whereas an int32 of -1 is read by its bits below and gives
        // 4294967295.
        ConvertNum(code, value, kNumUInt32, &v);
        return v;
    }
    switch (code) {
    case kNumInt8:
    case kNumUInt8: return LoadNative<uint8_t>(value);
    case kNumInt16:
    case kNumUInt16: return LoadNative<uint16_t>(value);
    case kNumInt32:
    case kNumUInt32: return LoadNative<uint32_t>(value);
    default: return uint32_t(LoadInteger(code, value));
    }
}

int64_t GetNumAsI64(int32_t type, void const* value) {
    if (!value)
        return 0;
    int32_t const code = Code(type);
    if (IsFloatingType(code)) {
        int64_t v = 0;
        ConvertNum(code, value, kNumInt64, &v);
        return v;
    }
    // A UInt64 of 2^63 or more keeps its bits and so comes out negative.
    return int64_t(LoadInteger(code, value));
}

uint64_t GetNumAsU64(int32_t type, void const* value) {
    if (!value)
        return 0;
    int32_t const code = Code(type);
    if (IsFloatingType(code)) {
        uint64_t v = 0;
        ConvertNum(code, value, kNumUInt64, &v);
        return v;
    }
    switch (code) {
    // Read as unsigned to avoid LoadInteger's sign extension: an int8 of -1 gives 255, while an
    // int32 of -1 takes the default and gives 2^64 - 1.
    case kNumInt8: return LoadNative<uint8_t>(value);
    case kNumInt16: return LoadNative<uint16_t>(value);
    default: return LoadInteger(code, value);
    }
}

}  // extern "C"
