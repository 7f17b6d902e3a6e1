/*
 * Compares numeric descriptors in two ways: CmpTD answers with a bit set of differences that the
 * caller's options can narrow, CompareForSorting with a signed order over the attributes alone.
 * CmpTD looks at units, then enumerations, then the bare representation, and ors the three
 * results, so one answer can carry several bits and 0 means that nothing the options count
 * differs.
 */
#include <algorithm>

#include "manager/numeric/NumTypes.h"
#include "manager/text/ZbString.h"
#include "typedesc/numeric/TDNumericCodes.h"
#include "typedesc/numeric/TDNumericImp.h"

namespace {

enum : int32_t {
    kSameLayout = 0x1,
    kConvertible = 0x10,
    kItemsDiffer = 0x80,
    kOtherKind = 0x100,
    kUnitsDiffer = 0x800,
};

enum : int32_t {
    kIgnoreOneSidedEnum = 0x100,
    kIgnoreOneSidedUnits = 0x4000,
    kSkipNegativeUnits = 0x80000,
};

constexpr TDTypeCode kPlainUInt32 = 0x07;
constexpr TDTypeCode kRefnumCode = 0x70;

// The attributes of a descriptor with a numeric code; none on one that is
// no basic numeric.
TDBasicNumericImp const* AsBasicNumeric(TDImp const* td) {
    return dynamic_cast<TDBasicNumericImp const*>(td);
}

// An attribute without entries counts as no units in a one-sided comparison: code 0x19 with empty
// units draws no 0x800 against plain 0x09.
bool HasEntries(TDUnitsImp const* u) {
    return u && u->GetNumUnits() > 0;
}

// 0x80 at the highest common index whose items differ; else 0x10 when the
// counts differ.
int32_t EnumsCmp(TDEnumImp const* a, TDEnumImp const* b) {
    int32_t const na = a ? a->GetNumItems() : 0;
    int32_t const nb = b ? b->GetNumItems() : 0;
    // A null side has count 0, so the loop never dereferences it. Items past the shorter list are
    // not compared: three items against the same three and a fourth give 0x10, not 0x80.
    for (int32_t i = std::min(na, nb) - 1; i >= 0; --i) {
        auto const k = static_cast<uint32_t>(i);
        if (PStrCmp(a->GetItem(k), b->GetItem(k)) != 0)
            return kItemsDiffer;
    }
    return na != nb ? kConvertible : 0;
}

// Both codes numeric, without attributes bits.
int32_t RepresentationCmp(TDTypeCode c1, TDTypeCode c2) {
    int32_t r = GetNumSize(c1) != GetNumSize(c2) ? kConvertible : 0;
    if (NumericKind(c1) != NumericKind(c2)) {
        int32_t const k1 = GetNumClass(c1);
        int32_t const k2 = GetNumClass(c2);
        // Int32 against UInt32 gives 0x01, since only the sign differs; Int32 against Int16 gives
        // 0x10.
        bool const integers = k1 <= kNumClassUnsigned && k2 <= kNumClassUnsigned;
        r |= integers && GetNumSize(c1) == GetNumSize(c2) ? kSameLayout : kConvertible;
    }
    return r;
}

}  // namespace

int32_t TDBasicNumericImp::CmpTD(TDImp const* other, int32_t options) const {
    TDTypeCode const c1 = GetTypeCode();
    TDTypeCode const c2 = other->GetTypeCode();
    if (!IsNumericCode(c2))
        return c1 == kPlainUInt32 && (options & kIgnoreOneSidedEnum) && c2 == kRefnumCode ? 0 : kOtherKind;
    TDBasicNumericImp const* const o = AsBasicNumeric(other);
    TDUnitsImp const* const otherUnits = o ? o->m_units.get() : nullptr;
    int32_t r = 0;
    bool const oneSidedUnitsCount = !(options & kIgnoreOneSidedUnits);
    if (IsUnitsCode(c1)) {
        // The skip option looks at this side's units only, so swapping the operands can change the
        // answer.
        if (!((options & kSkipNegativeUnits) && m_units->HasNegativeCodes())) {
            if (IsUnitsCode(c2))
                r |= otherUnits && m_units->IsSameAs(*otherUnits) ? 0 : kUnitsDiffer;
            else if (HasEntries(m_units.get()) && oneSidedUnitsCount)
                r |= kUnitsDiffer;
        }
    } else if (IsUnitsCode(c2) && HasEntries(otherUnits) && oneSidedUnitsCount) {
        r |= kUnitsDiffer;
    }
    if (IsEnumCode(c1) && IsEnumCode(c2))
        r |= EnumsCmp(m_enum.get(), o ? o->m_enum.get() : nullptr);
    else if ((IsEnumCode(c1) || IsEnumCode(c2)) && !(options & kIgnoreOneSidedEnum))
        r |= kConvertible;
    return r | RepresentationCmp(c1, c2);
}

// Type codes are not looked at: Int8 and Float64 without attributes compare as 0, so 0 does not
// mean the same type.
int32_t TDBasicNumericImp::CompareForSorting(TDImp const* other) const {
    auto const* o = dynamic_cast<TDBasicNumericImp const*>(other);
    if (!o)
        return 0;
    if (int32_t const d = static_cast<int32_t>(HasEnum()) - static_cast<int32_t>(o->HasEnum()))
        return d;
    // Past the test above both sides have an enumeration or neither has, so the other's pointer is
    // not null here; the units below rely on the same step.
    if (m_enum) {
        if (int32_t const d = m_enum->CompareForSorting(o->m_enum.get()))
            return d;
    }
    if (int32_t const d = static_cast<int32_t>(HasUnits()) - static_cast<int32_t>(o->HasUnits()))
        return d;
    return m_units ? m_units->CompareForSorting(o->m_units.get()) : 0;
}

