#include "data/variant/VariantTDRModify.h"

#include "data/variant/VariantTDRNames.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/container/TDFunctionHandles.h"
#include "typedesc/numeric/TDNumericHandles.h"

namespace {

constexpr int32_t kPatternBase = 4800;
constexpr uint16_t kFlagBits[] = {0x100, 0x200, 0x400, 0x800};

// A private copy of the type variant's type narrowed to W.
template <class W>
MgErr WritableCopy(ZbVariant* const* typeVariant, W* w) {
    return GetTypedHandle(TDW(TypeOfTypeVariant(*typeVariant)).GetTDImpPtr(), w);
}

// The variants of a list appended in order as private copies of their
// types; a null slot is void when nullIsVoid, else refused.
MgErr AppendElementTypes(TDWMultiContainer& c, UHandle list, bool nullIsVoid) {
    ZbArrayHandle<ZbVariant*> const elts(list, kTDRListVariant);
    MgErr err = mgNoErr;
    for (int32_t i = 0, n = elts.Count(); !err && i < n; ++i) {
        ZbVariant const* const v = *elts.At(i);
        err = v || nullIsVoid ? c.AppendEltTD(TDW(TypeOfTypeVariant(v))) : mgArgErr;
    }
    return err;
}

MgErr SetUnitsFromList(TDWBasicNumeric& num, UHandle list) {
    ZbArrayHandle<VariantTDRUnitRec> const units(list, kTDRListUnit);
    int32_t const n = units.Count();
    if (n == 0)
        return num.RemoveUnits();
    TDWUnits u;
    MgErr err = mgNoErr;
    for (int32_t i = 0; !err && i < n; ++i)
        err = u.SetUnit(units.At(i)->unitType, units.At(i)->unitExp);
    return err ? err : num.SetUnits(TDRUnits(u));
}

MgErr SetEnumFromList(TDWBasicNumeric& num, UHandle list) {
    ZbArrayHandle<LStr**> const items(list, kTDRListString);
    int32_t const n = items.Count();
    if (n == 0)
        return num.RemoveEnum();
    TDWEnum e;
    MgErr err = mgNoErr;
    for (int32_t i = 0; !err && i < n; ++i) {
        unsigned char const* text = nullptr;
        int32_t length = 0;
        if (!LStrHandleText(*items.At(i), &text, &length))
            return mgArgErr;
        unsigned char item[256] = {static_cast<unsigned char>(std::min(length, 255))};
        if (item[0])
            std::memcpy(item + 1, text, item[0]);
        err = e.AppendPStr(item);
    }
    return err ? err : num.SetEnum(TDREnum(e));
}

MgErr SetTypedefFromRecord(TDW& w, VariantTDRTypedefRec const& rec) {
    unsigned char const* text = nullptr;
    int32_t length = 0;
    if (!LStrHandleText(rec.qualifiedName, &text, &length))
        return mgArgErr;
    if (length == 0)
        return w.RemoveTypedef();
    CPStrList segments;
    if (MgErr const err = VariantTDRSplitQualifiedName(*rec.qualifiedName, &segments))
        return err;
    return w.SetTypedef(TDRTypedef(segments, rec.timestamp));
}

// The flag word of a pattern and its low bits, then the four flag bits.
uint16_t FunctionFlags(int16_t pattern, uint16_t lowFlags, uint8_t const (&flags)[4]) {
    auto word = static_cast<int32_t>(
        static_cast<int16_t>(static_cast<uint16_t>(((pattern - kPatternBase) << 3) | (lowFlags & 7))));
    for (int32_t i = 0; i < 4; ++i)
        word = flags[i] ? word | kFlagBits[i] : word & ~int32_t{kFlagBits[i]};
    return static_cast<uint16_t>(word);
}

}  // namespace

MgErr StoreModifiedType(ZbVariant** typeVariant, MgErr err, TDR const& built) {
    // Only a check-in short of memory gives nothing after success.
    if (!err && built.IsEmpty())
        err = mFullErr;
    if (err) {
        ReportVoidIntoVariant(typeVariant);
        return err;
    }
    return ReportTypeIntoVariant(built, typeVariant);
}

extern "C" {

MgErr GVariantTDR_ModifyName(ZbVariant** typeVariant, char const* name, VariantTDRTypedefRec const* typedefRec) {
    if (!typeVariant || !*typeVariant)
        return mgArgErr;
    TDW w;
    MgErr err = WritableCopy(typeVariant, &w);
    if (!err)
        err = name && *name ? w.SetName(name) : w.RemoveName();
    if (!err && typedefRec)
        err = SetTypedefFromRecord(w, *typedefRec);
    return StoreModifiedType(typeVariant, err, err ? TDR() : TDR(w));
}

MgErr GVariantTDR_ModifyArray(ZbVariant** typeVariant, ZbVariant** elementType, UHandle* dimSizes) {
    if (!typeVariant || !*typeVariant || !elementType)
        return mgArgErr;
    MgErr err = dimSizes ? PrepareListVariable(dimSizes) : mgNoErr;
    TDWArrayBase a;
    if (!err)
        err = WritableCopy(typeVariant, &a);
    TDR const elt = TypeOfTypeVariant(*elementType);
    if (!err && elt.IsArrayBase())
        err = mgArgErr;
    if (!err)
        err = a.SetEltTD(TDW(elt));
    if (!err && dimSizes) {
        ZbArrayHandle<int32_t> const dims(*dimSizes, kTDRListInt32);
        int32_t const n = dims.Count();
        err = a.SetNumDims(n);
        for (int32_t i = 0; !err && i < n; ++i)
            err = a.SetDimSize(static_cast<uint32_t>(i), *dims.At(i));
    }
    return StoreModifiedType(typeVariant, err, err ? TDR() : TDR(a));
}

MgErr GVariantTDR_ModifyCluster(ZbVariant** typeVariant, UHandle* elementTypes) {
    if (!typeVariant || !*typeVariant)
        return mgArgErr;
    MgErr err = elementTypes ? PrepareListVariable(elementTypes) : mgNoErr;
    TDWCluster c(TDR(), 1);
    if (!err)
        err = WritableCopy(typeVariant, &c);
    if (!err)
        err = c.RemoveAllEltTDs();
    if (!err && elementTypes)
        err = AppendElementTypes(c, *elementTypes, false);
    return StoreModifiedType(typeVariant, err, err ? TDR() : TDR(TDRCluster(c)));
}

MgErr GVariantTDR_ModifyNumeric(ZbVariant** typeVariant, UHandle* itemNames, UHandle* units) {
    if (!typeVariant || !*typeVariant)
        return mgArgErr;
    MgErr err = itemNames ? PrepareListVariable(itemNames) : mgNoErr;
    if (!err && units)
        err = PrepareListVariable(units);
    TDWBasicNumeric num;
    if (!err)
        err = WritableCopy(typeVariant, &num);
    if (!err)
        err = SetUnitsFromList(num, units ? *units : nullptr);
    if (!err)
        err = SetEnumFromList(num, itemNames ? *itemNames : nullptr);
    return StoreModifiedType(typeVariant, err, err ? TDR() : TDR(num));
}

MgErr GVariantTDR_ModifyVI(ZbVariant** typeVariant, int16_t pattern, uint16_t lowFlags, ATime128 const* timeStamp,
                           UHandle* connectorEntries, UHandle* connectorTypes, uint8_t flag100, uint8_t flag200,
                           uint8_t flag400, uint8_t flag800) {
    if (!typeVariant || !*typeVariant || !timeStamp || !connectorEntries || !connectorTypes)
        return mgArgErr;
    MgErr err = PrepareListVariable(connectorEntries);
    if (!err)
        err = PrepareListVariable(connectorTypes);
    ZbArrayHandle<int16_t> const entries(err ? nullptr : *connectorEntries, kTDRListInt16);
    ZbArrayHandle<ZbVariant*> const types(err ? nullptr : *connectorTypes, kTDRListVariant);
    if (!err && entries.Count() != types.Count())
        err = mgArgErr;
    TDWFunction fn;
    if (!err && fn.IsEmpty())
        err = mFullErr;
    if (!err) {
        uint8_t const flags[4] = {flag100, flag200, flag400, flag800};
        fn.SetFlags(FunctionFlags(pattern, lowFlags, flags));
        auto const milliseconds = static_cast<uint32_t>(ATime128FractionToDouble(*timeStamp) * 1000.0);
        fn.SetTimeStamp(timeStamp->SecondsAsUInt32(), milliseconds);
        // The flat form carries the time stamp only behind its header flag.
        fn.SetHasTimeStamp(timeStamp->SecondsAsUInt32() != 0 || milliseconds != 0);
    }
    for (int32_t i = 0, n = entries.Count(); !err && i < n; ++i)
        err = fn.AppendThrallEntry(static_cast<uint16_t>(*entries.At(i)));
    if (!err)
        err = AppendElementTypes(fn, *connectorTypes, true);
    return StoreModifiedType(typeVariant, err, err ? TDR() : TDR(fn));
}

MgErr GVariantTDR_ModifyString(ZbVariant**, uint32_t) {
    return kVariantTDRUnsupportedErr;
}

MgErr GVariantTDR_ModifyTag(ZbVariant**, uint16_t) {
    return kVariantTDRUnsupportedErr;
}

}  // extern "C"
