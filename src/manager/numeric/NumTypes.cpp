/*
 * Describes numeric codes through two 16-entry tables indexed by a code's low 4 bits, and fits
 * integers and doubles into the range of a type. The conversion code reads the same size table
 * through GetNumSize, so a new extended size also moves the imaginary parts it loads and stores.
 * Reading a value as int32 is split: narrow integers are widened here, wider ones go to
 * GetNumAsU32 and the rest to ConvertNum.
 */
#include "manager/numeric/NumTypes.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numbers>

#include "manager/numeric/FloatClassify.h"
#include "manager/numeric/FloatingPointSupport.h"
#include "manager/numeric/MathSupport.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumRounding.h"

namespace {

int32_t LowCode(int32_t type) { return type & 0xF; }

// Indexed by type code. SetExtFloatSize rewrites entries 11 and 14; the integer sizes that
// PinInt64ToType relies on stay fixed.
int32_t gNumSize[16] = {0, 1, 2, 4, 8, 1, 2, 4, 8, 4, 8, 8, 8, 16, 16, 0};
int32_t const gNumClass[16] = {64, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 64};

constexpr double kPi = std::numbers::pi;
double const kPiHalf = kPi / 2;
double const kTwoPi = 2 * kPi;

// Each constant in its double and its extended form (both doubles here).
struct ConstantPair {
    double const* asDouble;
    double const* asExtended;
};
// Holds addresses, not values, so GetNumConstant reads DNaN and the others at the time of the
// call, whatever the order in which they were initialised.
ConstantPair const gConstants[6] = {
    {&DNaN, &ENaN}, {&DInfinity, &EInfinity}, {&DNegInfinity, &ENegInfinity},
    {&kPi, &kPi},   {&kPiHalf, &kPiHalf},     {&kTwoPi, &kTwoPi},
};

}  // namespace

extern "C" {

int32_t GetNumSize(int32_t type) { return gNumSize[LowCode(type)]; }

int32_t GetNumClass(int32_t type) { return gNumClass[LowCode(type)]; }

int32_t SetExtFloatSize(int32_t size) {
    int32_t const old = gNumSize[kNumExtended];
    gNumSize[kNumExtended] = size;
    gNumSize[kNumComplexExtended] = 2 * size;
    return old;
}

MgErr GetNumConstant(uint64_t* out, int32_t index, int32_t type) {
    // The type is compared whole, without the 4-bit mask used elsewhere; on an error out is left
    // untouched.
    if (!out || index < 0 || index > 5 || (type != kNumDouble && type != kNumExtended))
        return mgArgErr;
    ConstantPair const& pair = gConstants[index];
    std::memcpy(out, type == kNumDouble ? pair.asDouble : pair.asExtended, sizeof *out);
    return mgNoErr;
}

int32_t GetNumAsI32(int32_t type, void const* value) {
    if (!value)
        return 0;
    switch (LowCode(type)) {
    case kNumInt8: return *static_cast<int8_t const*>(value);
    case kNumUInt8: return *static_cast<uint8_t const*>(value);
    case kNumInt16:
    case kNumUInt16: {
        uint16_t v;
        std::memcpy(&v, value, sizeof v);
        return LowCode(type) == kNumInt16 ? int32_t(int16_t(v)) : int32_t(v);
    }
    case kNumInt32:
    case kNumUInt32:
    case kNumInt64:
    case kNumUInt64:
        return int32_t(GetNumAsU32(type, value));
    default: {
        int32_t v = 0;
        ConvertNum(type, value, kNumInt32, &v);
        return v;
    }
    }
}

int64_t PinInt64ToType(int64_t value, uint8_t type, int32_t sourceUnsigned, int32_t sourceSigned) {
    int32_t const code = LowCode(type);
    auto const unsignedValue = uint64_t(value);
    switch (code) {
    case kNumInt8:
    case kNumInt16:
    case kNumInt32: {
        int const bits = 8 * gNumSize[code];
        int64_t const high = (int64_t(1) << (bits - 1)) - 1;
        // The test is on the width, not on high: for int8 an unsigned 200 passes as 200, while 300
        // has bits above the eighth and gives 127.
        if (sourceUnsigned)
            return (unsignedValue >> bits) == 0 ? value : high;
        return std::clamp(value, -high - 1, high);
    }
    case kNumUInt8:
    case kNumUInt16:
    case kNumUInt32: {
        int64_t const high = int64_t((uint64_t(1) << (8 * gNumSize[code])) - 1);
        if (sourceSigned)
            return std::clamp<int64_t>(value, 0, high);
        // Compared as unsigned, so for uint8 a value of -5 counts as 2^64 - 5 and gives 255; from
        // a signed source the clamp above makes it 0.
        return unsignedValue > uint64_t(high) ? high : value;
    }
    default:
        return value;
    }
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
int32_t RndToNearest(double x) { return zb::numeric::RoundToI32(x); }

uint32_t RndToNearestU32(double x) { return zb::numeric::RoundToU32(x); }

int64_t RndToNearestI64(double x) { return zb::numeric::RoundToI64(x); }

uint64_t RndToNearestU64(double x) { return zb::numeric::RoundToU64(x); }

}  // extern "C"
