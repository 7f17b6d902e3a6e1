/*
 * Converts numeric data, one datum or a run at a time. CopyDataConvertCore first offers the datum
 * to the foreign-data conversion, then refuses codes that are not numeric, then chooses by the
 * target: an enumeration gets its value by item text or by clamping, equal codes are copied
 * unconverted, and the rest go through ConvertNum. CopyDataConvertRun handles runs between plain
 * numbers in bulk and leaves the others to the base class. The event-type descriptor and the event
 * mapping come from the service table, and either entry may be absent.
 */
#include <algorithm>
#include <cstdint>

#include "manager/numeric/NumArrayConvert.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZbString.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/descriptor/TDDataOps.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/numeric/TDNumericCodes.h"
#include "typedesc/numeric/TDNumericImp.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TDNumeric";

// The built-in event-type enumeration, and the item counts of a source
// enumeration whose values are taken as event codes into it.
constexpr int32_t kEventTypeEntry = 344;
constexpr int32_t kEventEnumsFrom = 12;
constexpr int32_t kEventEnumsTo = 22;
constexpr uint32_t kLastEventCode = 22;
// Typedefs are not compared with the built-in descriptor.
constexpr int32_t kEventTypeCmpOptions = kCmpTypedefsHandled;

// The result is borrowed: it stays valid only as long as the descriptor keeps its enumeration.
TDEnumImp const* EnumOf(TDImp const* td) {
    auto const* n = dynamic_cast<TDBasicNumericImp const*>(td);
    return n ? n->GetEnumImpPtr().get() : nullptr;
}

int32_t ItemCount(TDEnumImp const* e) {
    return e ? e->GetNumItems() : 0;
}

// Whether the items at some index both have differ.
bool EnumsDiffer(TDEnumImp const* a, TDEnumImp const* b) {
    // Lists of which one merely continues the other count as equal, and their values are then
    // clamped instead of mapped. With source items A, B, C and target items A, B, the value 2
    // becomes 1.
    int32_t const n = std::min(ItemCount(a), ItemCount(b));
    for (int32_t i = 0; i < n; ++i) {
        auto const k = static_cast<uint32_t>(i);
        if (PStrCmp(a->GetItem(k), b->GetItem(k)) != 0)
            return true;
    }
    return false;
}

bool IsEventTypeEnum(TDImp const* dst) {
    auto const builtIn = GetTDServices().builtInTD;
    if (!builtIn)
        return false;
    TDR const entry = builtIn(kEventTypeEntry);
    return entry.GetTDImpPtr() && CmpTDs(dst, entry.GetTDImpPtr().get(), kEventTypeCmpOptions) == 0;
}

uint32_t EventTypeOf(uint32_t event) {
    // The value starts as the event code itself, so without a mapping service the code passes
    // through unchanged.
    auto const map = GetTDServices().eventToEventTypeEnum;
    uint32_t value = event;
    if (map)
        map(event, &value);
    return value;
}

// The value of one enumeration into a different one: by item text, an index
// out of the source's items giving 0.
void MapEnumValue(TDTypeCode tcSrc, TDEnumImp const* from, void const* src, TDImp const* dst, void* dstData) {
    TDTypeCode const tcDst = dst->GetTypeCode();
    TDEnumImp const* const to = EnumOf(dst);
    uint32_t v = 0;
    ConvertNum(tcSrc, src, kNumUInt32, &v);
    int32_t const nSrc = ItemCount(from);
    // This test must come before the item lookup below, which indexes the source's items with v. A
    // source without an enumeration has count 0, so any value ends here as 0.
    if (v >= static_cast<uint32_t>(nSrc)) {
        int32_t const zero = 0;
        ConvertNum(kNumInt32, &zero, tcDst, dstData);
        return;
    }
    // The item count is tested first, so the built-in descriptor is fetched and compared only for
    // sources of 12 to 22 items.
    if (nSrc >= kEventEnumsFrom && nSrc <= kEventEnumsTo && v <= kLastEventCode && IsEventTypeEnum(dst)) {
        v = EventTypeOf(v);
    } else {
        // With source items Red, Green, Blue and target items Blue, Red, the value 0 becomes 1 and
        // 2 becomes 0. Green has no match, so its index 1 is kept because the target has an item
        // there; into a one-item target it would become 0.
        int32_t const found = to ? to->FindItem(from->GetItem(v)) : -1;
        if (found >= 0)
            v = static_cast<uint32_t>(found);
        else if (v >= static_cast<uint32_t>(ItemCount(to)))
            v = 0;
    }
    ConvertNum(kNumUInt32, &v, tcDst, dstData);
}

// A value into an enumeration: rounded and saturated or wrapped to 16 bits,
// negative signed values to 0, then at most the last item (all ones without
// items).
void ClampIntoEnum(TDTypeCode tcSrc, void const* src, TDImp const* dst, void* dstData) {
    uint16_t t = 0;
    // Signed sources pass through a signed 16-bit value so that a negative one is still seen as
    // negative and becomes 0. For a target of four items, -5 gives 0 and 9 gives 3.
    if (GetNumClass(tcSrc) == kNumClassSigned) {
        int16_t s = 0;
        ConvertNum(tcSrc, src, kNumInt16, &s);
        t = s < 0 ? 0 : static_cast<uint16_t>(s);
    } else {
        ConvertNum(tcSrc, src, kNumUInt16, &t);
    }
    auto const n = static_cast<uint16_t>(ItemCount(EnumOf(dst)));
    if (t >= n)
        t = static_cast<uint16_t>(n - 1);
    ConvertNum(kNumUInt16, &t, dst->GetTypeCode(), dstData);
}

}  // namespace

MgErr TDBasicNumericImp::CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData,
                                             int32_t options) const {
    MgErr err = mgNoErr;
    // This has to precede the code test below, since a foreign target need not have a numeric code
    // and would be refused there.
    if (ConvertIntoForeignData(this, dst, src, dstData, options, &err))
        return err;
    TDTypeCode const tcSrc = GetTypeCode();
    TDTypeCode const tcDst = dst->GetTypeCode();
    if (!IsNumericCode(tcSrc) || !IsNumericCode(tcDst)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "CopyDataConvert tcDst=0x" << DbgFmtNum(static_cast<long>(tcDst), "%lx") << ", tcSrc=0x"
            << DbgFmtNum(static_cast<long>(tcSrc), "%lx");
        return mgArgErr;
    }
    // Enumeration targets are handled before the equal-code copy: two descriptors of code 0x16 can
    // list different items, and the value may lie beyond the target's last one.
    if (IsEnumCode(tcDst)) {
        if (IsEnumCode(tcSrc) && EnumsDiffer(m_enum.get(), EnumOf(dst)))
            MapEnumValue(tcSrc, m_enum.get(), src, dst, dstData);
        else
            ClampIntoEnum(tcSrc, src, dst, dstData);
    } else if (tcSrc == tcDst) {
        CopyNumericData(src, dstData);
    } else {
        // Only the codes reach the conversion, so a value going from one floating-point width to
        // another is not scaled by its units.
        ConvertNum(tcSrc, src, tcDst, dstData);
    }
    return mgNoErr;
}

MgErr TDBasicNumericImp::CopyDataConvertRun(TDImp const* dst, void const* src, void* dstData, int32_t n,
                                            int32_t options) const {
    TDTypeCode const tcSrc = GetTypeCode();
    TDTypeCode const tcDst = dst ? dst->GetTypeCode() : 0;
    // Plain numbers on both sides: no enumeration to map, no foreign data.
    bool const plain = dst && dst->IsBasicNumeric() && !dst->IsRapidelDynamic() && !dst->IsUserDefinedRef() &&
                       IsNumericCode(tcSrc) && IsNumericCode(tcDst) && !IsEnumCode(tcDst);
    // Null pointers and counts below 1 also go to the base class. An enumeration as the source
    // still counts as plain, because only its number matters to a target without items.
    if (!plain || n <= 0 || !src || !dstData)
        return TDImp::CopyDataConvertRun(dst, src, dstData, n, options);
    // Equal codes move as one block, without calling CopyNumericData, so an override of that
    // method has no effect on runs.
    if (tcSrc == tcDst)
        MoveBlock(src, dstData, static_cast<uint32_t>(n) * static_cast<uint32_t>(DataSizeCore(0)));
    else
        ConvertNumArray(tcSrc, src, tcDst, dstData, n);
    return mgNoErr;
}
