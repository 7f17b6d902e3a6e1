/*
 * Converts between numbers of seconds and time stamps, and builds addition, subtraction and
 * comparison on that conversion. A numeric operand first becomes an ATime128 through
 * TimeFromNumber and the arithmetic then runs in that type. The type code passed with each value
 * decides how its bytes are read or written, so a wrong code means a wrong read. The last function
 * puts the four routines into numbered callback slots.
 */
#include "execsupp/values/AbsTimeOps.h"

#include <algorithm>
#include <cmath>

#include "manager/app/GenCallbackSlots.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"

static const char _rcsid_[] = "";

namespace {

// The high byte is ignored. The time stamp's own code, 0x54 or 84, lies outside the range, which
// is how SubAbsTime tells the two kinds of operand apart.
bool IsNumericCode(short type) {
    int const low = type & 0xFF;
    return low >= 1 && low <= 30;
}

// Subtracts from a default-constructed value, so it relies on that value being time 0.
ATime128 Negated(ATime128 const& t) {
    ATime128 r;
    r -= t;
    return r;
}

// An extended value (a double in memory): beyond the range the limits,
// bits below 2^-64 dropped toward zero.
ATime128 TimeFromExtended(double v) {
    bool const negative = std::signbit(v);
    // The constant is 2^63, the first magnitude the cast to int64_t below cannot hold. NaN fails
    // every ordered comparison and needs its own test; its sign bit picks the limit.
    if (std::isnan(v) || std::fabs(v) >= 9223372036854775808.0)
        return negative ? kMinATime128 : kMaxATime128;
    // Splitting the magnitude and negating last is what rounds toward zero for both signs. For
    // -1.25 the whole part is 1 and the fraction 0.25 * 2^64 = 2^62, and the pair is then negated.
    double const magnitude = std::fabs(v);
    double const whole = std::floor(magnitude);
    ATime128 const t{static_cast<int64_t>(whole), static_cast<uint64_t>(std::ldexp(magnitude - whole, 64))};
    return negative ? Negated(t) : t;
}

// A number of seconds as a time. Integers convert exactly (UInt64 from 2^63
// on saturates); the floating-point types go through Float64.
ATime128 TimeFromNumber(short type, unsigned char const* value) {
    switch (type & 0xFF) {
    case kNumInt8:
    case kNumInt16:
    case kNumInt32:
    case kNumInt64:
        return ATime128{GetNumAsI64(type & 0xFF, value), 0};
    case kNumUInt8:
    case kNumUInt16:
    case kNumUInt32:
        return ATime128{static_cast<int64_t>(GetNumAsU64(type & 0xFF, value)), 0};
    case kNumUInt64: {
        uint64_t const u = zb::LoadNative<uint64_t>(value);
        // With the top bit set the value would turn negative as int64_t, so it becomes 2^63 - 1
        // seconds without a fraction.
        return u >> 63 ? ATime128{0x7FFFFFFFu, 0xFFFFFFFFu, 0u, 0u} : ATime128{static_cast<int64_t>(u), 0};
    }
    case kNumExtended:
        return TimeFromExtended(zb::LoadNative<double>(value));
    default: {
        double d = 0;
        ConvertNum(type & 0xFF, value, kNumDouble, &d);
        return ATime128::FromDoubles(d, 0.0);
    }
    }
}

// The low 32 bits of the seconds as a signed number, saturated to the range.
// Only those bits count, so present-day times give the lower limit; kept so
// that compiled code sees the values it always saw.
template <class T>
T NarrowSeconds(int64_t seconds, int32_t lo, int32_t hi) {
    // 300 seconds as Int8 clamp to 127, while 4294967301 seconds (2^32 + 5) keep only their low
    // half and give 5.
    int32_t const low = static_cast<int32_t>(static_cast<uint32_t>(seconds));
    return static_cast<T>(std::clamp(low, lo, hi));
}

// The side of a comparison as a time; another type is reported and counts as 0.
ATime128 CmpSide(short type, unsigned char* value, char const* badText) {
    ATime128 t;
    if (type == kTimeStampTypeCode)
        return zb::LoadNative<ATime128>(value);
    if (IsNumericCode(type)) {
        ConvertTime(&t, type, value, 1);
        return t;
    }
    DebugStream("execsupp/values/AbsTimeOps", __LINE__, _rcsid_, kDWarn) << badText;
    return t;
}

}  // namespace

ATime128* AddAbsTime(ATime128* time, short type, unsigned char* value, ATime128* result) {
    // The sum is built in a copy, so result may point to the same variable as time.
    ATime128 sum = *time;
    sum += TimeFromNumber(type, value);
    *result = sum;
    return result;
}

void SubAbsTime(ATime128* time, short type, unsigned char* value, unsigned char* result) {
    ATime128 difference = *time;
    if (IsNumericCode(type)) {
        difference -= TimeFromNumber(type, value);
        zb::StoreNative(result, difference);
        return;
    }
    // Every non-numeric code lands here and its bytes are read as a time stamp. The result is then
    // a Float64, not a time stamp, so the type code also decides how many bytes are written.
    difference -= zb::LoadNative<ATime128>(value);
    zb::StoreNative(result, static_cast<double>(difference));
}

int CmpTime(short xType, unsigned char* x, short yType, unsigned char* y) {
    ATime128 const a = CmpSide(xType, x, "Bad xtype in CmpTime");
    ATime128 const b = CmpSide(yType, y, "Bad ytype in CmpTime");
    // Needs only the less-than operator: two times count as equal when neither is earlier.
    return b < a ? 1 : a < b ? -1 : 0;
}

void ConvertTime(ATime128* time, short type, unsigned char* value, int direction) {
    if (direction) {
        *time = TimeFromNumber(type, value);
        return;
    }
    int64_t const s = time->WholeSeconds();
    switch (type & 0xFF) {
    case kNumInt8:
        return zb::StoreNative(value, NarrowSeconds<int8_t>(s, -128, 127));
    case kNumInt16:
        return zb::StoreNative(value, NarrowSeconds<int16_t>(s, -32768, 32767));
    case kNumUInt8:
        return zb::StoreNative(value, NarrowSeconds<uint8_t>(s, 0, 255));
    case kNumUInt16:
        return zb::StoreNative(value, NarrowSeconds<uint16_t>(s, 0, 65535));
    case kNumInt32:
    case kNumUInt32:
        // Not clamped, unlike the narrower types: the low 32 bits are stored for both, so -1
        // second is 0xFFFFFFFF, read back as -1 or as 4294967295.
        return zb::StoreNative(value, static_cast<uint32_t>(s));
    case kNumInt64:
        return zb::StoreNative(value, s);
    case kNumUInt64:
        // Negative seconds have no unsigned form and become 0, where a plain cast would give a
        // huge number.
        return zb::StoreNative(value, static_cast<uint64_t>(std::max<int64_t>(s, 0)));
    case kNumSingle:
        return zb::StoreNative(value, static_cast<float>(static_cast<double>(*time)));
    case kNumDouble:
    case kNumExtended:
        return zb::StoreNative(value, static_cast<double>(*time));
    default:
        DebugStream("execsupp/values/AbsTimeOps", __LINE__, _rcsid_, kDWarn)
            << "Conversion from timestamp to " << static_cast<int32_t>(type) << " type not supported";
    }
}

MgErr InstallAbsTimeGenCallbacks() {
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(747, ConvertTime),
        ZB_GEN_SLOT(748, CmpTime),
        ZB_GEN_SLOT(749, AddAbsTime),
        ZB_GEN_SLOT(750, SubAbsTime),
    };
    // The count comes from the table, so an added row is installed without another change.
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}
