/*
 * Moves a descriptor into and out of a counted byte string. Both directions standardize a private
 * flat copy in place, with 0 as the third argument when reading and 1 when writing, so the
 * caller's bytes or descriptor stay unchanged by that step.
 */
#include "data/flatten/LongTypeStrings.h"

#include <memory>
#include <vector>

#include "data/core/TDStandardize.h"
#include "data/flatten/FlattenVersion.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

namespace {

constexpr uint32_t kCountSize = 4;

}  // namespace

MgErr TDRFromTypeString(UHandle typeString, TDR* out, uint32_t options, uint32_t version) {
    if (!out)
        return mgArgErr;
    if (!typeString || !*typeString)
        return mCorruptErr;
    int32_t const held = DSGetHandleSize(typeString);
    if (held < static_cast<int32_t>(kCountSize))
        return mCorruptErr;
    int32_t const count = zb::LoadNative<int32_t>(*typeString);
    // Subtracting from held avoids the overflow that adding 4 to a huge count could cause. A
    // 20-byte handle admits counts 1 to 16.
    if (count <= 0 || count > held - static_cast<int32_t>(kCountSize))
        return mCorruptErr;
    std::vector<uint8_t> copy(*typeString + kCountSize, *typeString + kCountSize + count);
    auto const size = static_cast<uint32_t>(copy.size());
    // The header must be complete before FlatTDSize looks at it, hence the order of the two tests.
    if (size < kFlatTDHeaderSize || FlatTDSize(TDIter(copy.data(), size)) > size)
        return mCorruptErr;
    if (MgErr err = TDStandardizeCore(copy.data(), size, 0, version))
        return err;
    TDR const td = TDRFromFlatTD(copy.data(), size, options, version);
    if (td.IsEmpty())
        return mFullErr;
    *out = td;
    return mgNoErr;
}

MgErr TDRToTypeString(TDR const& td, UHandle typeString) {
    if (!typeString)
        return mgArgErr;
    ZBPtrBlock const flat(td.NewFlatTD(0));
    uint32_t const size = flat ? FlatTDSize(TDIter(flat.get(), kFlatTDHeaderSize)) : 0;
    if (!flat || size < kFlatTDHeaderSize || size > td.GetFlatTDSize(0))
        return mFullErr;
    // Runs before the handle is resized, so a failure here leaves typeString as it was.
    if (MgErr err = TDStandardizeCore(flat.get(), size, 1, gZBVersion))
        return err;
    if (MgErr err = DSSetHandleSize(typeString, kCountSize + size))
        return err;
    zb::StoreNative<int32_t>(*typeString, static_cast<int32_t>(size));
    MoveBlock(flat.get(), *typeString + kCountSize, size);
    return mgNoErr;
}
