// Reads arbitrary bytes as the list blocks and the qualified-name text that
// external code hands the type-data modifications of type variants, whose
// counts may claim anything: dimension sizes, unit records, connector
// entries and the typedef name. What a modification builds is queried back
// and agrees with what the block really holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "data/DataTDServices.h"
#include "data/variant/VariantTDRModify.h"
#include "data/variant/VariantTDRNames.h"
#include "data/variant/VariantTDRQueries.h"
#include "linker/LinkNames.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/container/TDArrayHandles.h"
#include "vi/LinkIdentity.h"

namespace {

// The selector's choice of what the rest of the input is.
enum Use : uint8_t { kDims, kUnits, kEntries, kTypedefName, kUseCount };

ZbVariant* TypeVariant(TDR const& td) {
    ZbVariant* v = nullptr;
    SetZbVariantData(nullptr, td, &v);
    return v;
}

TDR TypeOf(ZbVariant const* v) {
    return v ? v->GetType() : TDR();
}

// The elements the block of that many bytes holds for a count word.
int32_t Held(UHandle h, size_t first, size_t elementSize) {
    auto const size = static_cast<size_t>(DSGetHandleSize(h));
    if (size < sizeof(int32_t))
        return 0;
    int32_t count = 0;
    std::memcpy(&count, *h, sizeof count);
    size_t const fit = size < first ? 0 : (size - first) / elementSize;
    return std::clamp<int32_t>(count, 0, static_cast<int32_t>(std::min<size_t>(fit, INT32_MAX)));
}

void Dims(ZbVariant** tv, UHandle block) {
    ZbVariant* elt = TypeVariant(GetBuiltInTD(10));
    MgErr const err = GVariantTDR_ModifyArray(tv, &elt, &block);
    if (err == mgNoErr) {
        Check(TDRArrayBase(TypeOf(*tv).GetTDImpPtr(), 1).GetNumDims() == Held(block, 4, 4));
        UHandle dims = nullptr;
        Check(GVariantTDR_GetArrayInfo(tv, &elt, &dims) == mgNoErr);
        DSDisposeHandle(dims);
    }
    ZbVariantDestroy(elt);
}

void Units(ZbVariant** tv, UHandle block) {
    if (GVariantTDR_ModifyNumeric(tv, nullptr, &block) != mgNoErr)
        return;
    UHandle units = nullptr;
    MgErr const err = GVariantTDR_GetUnitInfo(tv, &units);
    Check(err == mgNoErr || err == bogusError);
    DSDisposeHandle(units);
}

void Entries(ZbVariant** tv, UHandle block) {
    int32_t const held = Held(block, sizeof(int32_t), sizeof(int16_t));
    int32_t const n = std::min(held, 64);
    UHandle types = DSNewHClr(static_cast<uint32_t>(sizeof(void*) + n * sizeof(void*)));
    if (!types)
        return;
    std::memcpy(*types, &n, sizeof n);
    ATime128 const time(7, 1);
    MgErr const err = GVariantTDR_ModifyVI(tv, 4800, 1, &time, &block, &types, 1, 0, 1, 0);
    Check(err == mgNoErr || held != n);
    DSDisposeHandle(types);
}

void TypedefName(ZbVariant** tv, UHandle block) {
    VariantTDRTypedefRec const rec{reinterpret_cast<LStrHandle>(block), 3};
    if (GVariantTDR_ModifyName(tv, "n", &rec) != mgNoErr)
        return;
    uint16_t code = 0;
    LStrHandle name = nullptr;
    VariantTDRTypedefRec back{nullptr, 0};
    Check(GVariantTDR_GetInfo(tv, &code, &name, &back) == mgNoErr);
    DSDisposeHandle(reinterpret_cast<UHandle>(name));
    DSDisposeHandle(reinterpret_cast<UHandle>(back.qualifiedName));
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 4096)
        return 0;
    UHandle block = DSNewHandle(static_cast<uint32_t>(size - 1));
    if (!block)
        return 0;
    if (size > 1)
        std::memcpy(*block, data + 1, size - 1);
    uint8_t const use = data[0] % kUseCount;
    ZbVariant* tv = TypeVariant(use == kDims ? TDR(TDRArray(1, GetBuiltInTD(3))) : GetBuiltInTD(10));
    switch (use) {
    case kDims:
        Dims(&tv, block);
        break;
    case kUnits:
        Units(&tv, block);
        break;
    case kEntries:
        Entries(&tv, block);
        break;
    default:
        TypedefName(&tv, block);
        break;
    }
    ZbVariantDestroy(tv);
    DSDisposeHandle(block);
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (int const err = StartTypeDescTarget())
        return err;
    InstallDataTDServices();
    InstallVariantTDRNameProcs({LinkIdentity::GetQualifiedNameHandle, DelimitedNameToCPStrList});
    return InitTDTable() == mgNoErr ? 0 : 1;
}
