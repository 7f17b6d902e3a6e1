/*
 * Answers whether a type is fully defined by a recursive walk over its descriptor, and compares
 * the unit codes of two numerics. Defined tests groups of type codes in a fixed order and passes
 * depth + 1 to the parts of containers, which bounds the recursion. The count of known unit bases
 * comes from a hook that can be installed at run time, so the answer for a numeric with units can
 * change once it is set.
 */
#include "data/measure/DefinedUnits.h"

#include <algorithm>
#include <vector>

#include "data/core/DataSources.h"
#include "data/core/TDParts.h"
#include "data/measure/MDTBuiltIn.h"
#include "manager/report/DebugStream.h"
#include "manager/report/HookCensus.h"
#include "typedesc/core/flat/TDNesting.h"
#include "typedesc/numeric/TDNumericHandles.h"
#include "typedesc/refnum/TDContainerRefnum.h"

static const char _rcsid_[] = "";

namespace {

constexpr int32_t kDefaultUnitBases = 9;
constexpr int32_t kLowestUnitCode = -9;
constexpr int32_t kHighestUnitCode = 9;
constexpr int32_t kHighestBaseIndex = 8;

HookSlot<UnitBaseCountFn> g_unitBaseCount{"data.SetUnitBaseCount"};

// The codes of the units in code order.
std::vector<int32_t> UnitCodes(TDR const& td) {
    TDRUnits const units = TDRNumeric(td.GetTDImpPtr(), 1).GetUnits();
    std::vector<int32_t> codes;
    // Going upwards gives a sorted list without duplicates, which lets UnitNamesDiffer compare two
    // lists position by position.
    for (int32_t code = kLowestUnitCode; code <= kHighestUnitCode; ++code)
        if (units.GetUnit(code) != 0)
            codes.push_back(code);
    return codes;
}

int32_t DefinedUnits(TDR const& td) {
    TDRUnits const units = TDRNumeric(td.GetTDImpPtr(), 1).GetUnits();
    int32_t const known = UnitBaseCount();
    // With the default count of 9 no code up to 8 can fail. With a count of 7, a nonzero unit at
    // code 7 or 8 gives 0. Negative codes lie below either count and pass.
    for (int32_t code = kLowestUnitCode; code <= kHighestBaseIndex; ++code)
        if (code >= known && units.GetUnit(code) != 0)
            return 0;
    return 1;
}

bool IsPlainDefinedCode(TDTypeCode code) {
    return (code >= 0x30 && code <= 0x33) || code == 0x37 ||
           code == 0x3F || code == 0x53 || (code >= 0x60 && code <= 0x63);
}

int32_t Defined(TDR const& td, uint32_t depth);

int32_t AllEltsDefined(TDR const& td, uint32_t depth) {
    // One undefined element settles the answer; a type without elements gives 1.
    for (int32_t i = 0; i < NumElts(td); ++i)
        if (!Defined(EltAt(td, i), depth + 1))
            return 0;
    return 1;
}

int32_t Defined(TDR const& td, uint32_t depth) {
    // Nesting beyond the limit counts as undefined, which also stops the recursion.
    if (td.IsEmpty() || depth > kMaxNestingDepth)
        return 0;
    TDTypeCode const code = td.GetTypeCode();
    if (code == 0x00)
        return 0;
    // Must stay ahead of the IsNumeric test, so that these codes have their units checked instead
    // of passing as plain numerics.
    if (code >= 0x19 && code <= 0x1E)
        return DefinedUnits(td);
    if (IsPlainDefinedCode(code) || td.IsNumeric() || td.IsBool() || td.IsPolyVI())
        return 1;
    if (td.IsArrayBase())
        return Defined(EltOf(td), depth + 1);
    if (code == 0x50 || td.IsFunction())
        return AllEltsDefined(td, depth);
    if (td.IsRepeatedBlock())
        return RepeatCount(td) == 0 ? 0 : Defined(EltOf(td), depth + 1);
    if (td.IsMDT()) {
        MDTBuiltIn const* const mdt = TDRMeasureData(td.GetTDImpPtr(), 1).GetFlavorInfo();
        return mdt ? mdt->IsDefinedUnit() : 0;
    }
    if (td.IsRefnum()) {
        // Of the refnums, only a data log one has its contained type examined; without a contained
        // type it is still defined.
        if (!td.IsDataLogRef())
            return 1;
        TDR const contained = TDRContainerRefnum(td.GetTDImpPtr(), 1).GetContainedTD();
        return contained.IsEmpty() ? 1 : Defined(contained, depth + 1);
    }
    if (td.IsExtData()) {
        if (td.IsOleVariant())
            return 1;
        DebugStream(kDataTypeSource, __LINE__, _rcsid_, kDWarn) << "IUnknown and IDispatch aren't defined.";
        return 0;
    }
    DebugStream(kDataTypeSource, __LINE__, _rcsid_, kDWarn) << "Bad type to DefinedUnit";
    return 0;
}

}  // namespace

int32_t DefinedUnit(TDR const& td) {
    return Defined(td, 0);
}

int32_t UnitNamesDiffer(TDR const& a, TDR const& b) {
    if (!a.IsBasicNumeric() || !b.IsBasicNumeric())
        return 1;
    // A numeric without units does not differ from one with units.
    if (!a.GetTDImpPtr()->HasUnits() || !b.GetTDImpPtr()->HasUnits())
        return 0;
    std::vector<int32_t> const ca = UnitCodes(a);
    std::vector<int32_t> const cb = UnitCodes(b);
    // Only shared positions count, from the last down: codes {0, 2} against {0, 2, 5} give 0,
    // while {0, 2} against {1, 2} give 1 at index 0. The decrement inside the test ends the
    // unsigned loop at 0 and skips it for an empty list.
    for (size_t i = std::min(ca.size(), cb.size()); i-- > 0;)
        if (ca[i] != cb[i])
            return 1;
    return 0;
}

void SetUnitBaseCount(UnitBaseCountFn fn) {
    // The release store pairs with the acquire load in UnitBaseCount, so what the installer wrote
    // beforehand is visible to a thread that calls the function.
    g_unitBaseCount.store(fn, std::memory_order_release);
}

int32_t UnitBaseCount() {
    // Loaded once into a local, so the pointer tested is the one called even if the hook is
    // changed meanwhile.
    UnitBaseCountFn const fn = g_unitBaseCount.load(std::memory_order_acquire);
    return fn ? fn() : kDefaultUnitBases;
}
