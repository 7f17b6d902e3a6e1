/*
 * Decides whether a datum equals the default value of its type by walking the type descriptor and
 * the bytes together. IsDefaultDefaultValue switches on the type code; clusters and repeated
 * blocks come back to it for their elements, and measurement data go to the class of their flavor,
 * or are tested as their carried cluster when the flavor has no class. The answers are 1 or 0, and
 * no state is kept between calls.
 */
#include <cstring>

#include "data/core/DataSources.h"
#include "data/core/DefaultData.h"
#include "data/core/TDParts.h"
#include "data/measure/MDTBuiltIn.h"
#include "data/measure/MDTRegistry.h"
#include "data/variant/ZbVariant.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/core/descriptor/TDServices.h"

static const char _rcsid_[] = "";

namespace {

constexpr int32_t kAbsolutePath = 0;

// Answers 1 after logging, so a type that cannot be tested does not make the cluster around it
// non-default.
int32_t Report(int line, char const* text) {
    DebugStream(kDataSource, line, _rcsid_, kDWarn) << text;
    return 1;
}

bool AllZero(void const* data, int32_t size) {
    auto const* p = static_cast<uint8_t const*>(data);
    for (int32_t i = 0; i < size; ++i)
        if (p[i])
            return false;
    return true;
}

// Elements at their aligned offsets; padding is not looked at.
int32_t EltsDefault(TDR const& td, void const* data, int32_t count, bool repeated) {
    auto const* p = static_cast<uint8_t const*>(data);
    // The visitor gives 1 for a non-default element, so a nonzero result of the walk means "not
    // default" and is negated.
    return !VisitElts(td, count, repeated,
                      [&](TDR const& elt, int32_t offset) { return IsDefaultDefaultValue(elt, p + offset) ? 0 : 1; });
}

int32_t ArrayDefault(TDR const& td, void const* data) {
    DSHandle const h = zb::LoadNative<DSHandle>(data);
    if (!h || !*h)
        return 1;
    int32_t const dims = TDRArrayBase(td.GetTDImpPtr(), 1).GetNumDims();
    // Keeps the loop below inside the block: 2 dimensions need 8 bytes of sizes, and a shorter
    // handle is not default.
    if (DSGetHandleSize(h) < 4 * dims)
        return 0;
    // Every dimension size must be 0. A 0 by 3 array has no elements, yet its second size makes it
    // non-default.
    for (int32_t i = 0; i < dims; ++i)
        if (zb::LoadNative<int32_t>(*h + 4 * i) != 0)
            return 0;
    return 1;
}

int32_t StringDefault(void const* data) {
    LStrHandle const h = zb::LoadNative<LStrHandle>(data);
    return !h || !*h || (*h)->cnt == 0;
}

int32_t PathDefault(void const* data) {
    Path_t** const p = zb::LoadNative<Path_t**>(data);
    // Being empty is not enough: an empty path of another type than kAbsolutePath is not default.
    return !p || (FIsEmptyPath(p) && FIsAPathOfType(p, kAbsolutePath));
}

// The length of the resource name the tag refnum's object holds, through
// the refnum-object layer; 0 without it.
int32_t RefObjNameLength(void const* refnum) {
    auto const copy = GetTDServices().copyRefObjName;
    if (!copy)
        return 0;
    LStrHandle name = nullptr;
    copy(static_cast<uint32_t const*>(refnum), &name, -1);
    // The length must be taken before the handle is disposed; a name left null counts as length 0.
    int32_t const length = name && *name ? (*name)->cnt : 0;
    DSDisposeHandle(reinterpret_cast<UHandle>(name));
    return length;
}

int32_t RefnumDefault(TDR const& td, void const* data) {
    if (td.IsRefnumTag())
        return RefObjNameLength(data) == 0;
    if (td.IsDataLogRef())
        return zb::LoadNative<uint32_t>(data) == 0;
    // Other refnums count as default whatever value they hold.
    return 1;
}

int32_t MeasureDefault(TDR const& td, void const* data) {
    TDR const carried = CarriedCluster(td);
    MDTBuiltIn const* const cls = MDTClassFromFlavor(TDRMeasureData(td.GetTDImpPtr(), 1).GetFlavor());
    return cls ? cls->IsDefaultMeasureData(data, carried) : IsDefaultDefaultValue(carried, data);
}

}  // namespace

int32_t IsDefaultDefaultValue(TDR const& td, void const* data) {
    if (td.IsEmpty())
        return 1;
    switch (td.GetTypeCode()) {
        case 0x50: return EltsDefault(td, data, NumElts(td), false);
        case 0x64: return EltsDefault(td, data, RepeatCount(td), true);
        case 0x40: return ArrayDefault(td, data);
        case 0x30: case 0x33: case 0x37:
            return StringDefault(data);
        case 0x31: {
            UHandle const h = zb::LoadNative<UHandle>(data);
            return !h || DSGetHandleSize(h) == 0;
        }
        case 0x32: return PathDefault(data);
        case 0x53: return ZbVariantIsEmpty(zb::LoadNative<ZbVariant*>(data));
        case 0x54: return MeasureDefault(td, data);
        case 0x70: return RefnumDefault(td, data);
        case 0x84:
            // An OLE variant is answered without a look at its data, so a cluster that holds one
            // is not default.
            if (td.IsOleVariant())
                return 0;
            if (td.IsIUnknown() || td.IsIDispatch())
                return Report(__LINE__, "IsDefaultDefaultValue is not valid for IUnknown or IDispatch");
            return AllZero(data, td.DataSizeCore(0));
        case 0xF0: case 0xF2:
            return Report(__LINE__, "IsDefaultDefaultValue?");
        default:
            // This compares bytes, not values: a floating-point -0.0 equals 0.0 but has its sign
            // bit set, so it is not default here.
            return AllZero(data, td.DataSizeCore(0));
    }
}
