#include "data/variant/VariantTDRQueries.h"

#include "data/core/FixedPoint128.h"
#include "data/variant/VariantTDRNames.h"
#include "manager/text/ZBSubString.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/container/TDFunctionHandles.h"
#include "typedesc/measure/TDMeasureHandles.h"
#include "typedesc/numeric/TDNumericHandles.h"
#include "typedesc/refnum/TDContainerRefnum.h"
#include "typedesc/refnum/TDZBObjRefnum.h"
#include "typedesc/scalar/TDScalarHandles.h"
#include "typedesc/string/TDStringHandles.h"

namespace {

constexpr int32_t kPatternBase = 4800;
constexpr uint16_t kFlagBits[] = {0x100, 0x200, 0x400, 0x800};

// The common frame: the type narrowed to T, then (unless the caller's lists
// could not be made: made) fill; fail writes the neutral outputs after any
// error.
template <class T, class Fill, class Fail>
MgErr Query(ZbVariant* const* typeVariant, MgErr made, Fill fill, Fail fail) {
    T typed;
    MgErr err = GetTypedHandle(TypeOfTypeVariant(*typeVariant).GetTDImpPtr(), &typed);
    if (!err)
        err = made;
    if (!err)
        err = fill(typed);
    if (err)
        fail();
    return err;
}

// The one word of a kind, or 0.
template <class T, class Out, class Read>
MgErr QueryWord(ZbVariant* const* typeVariant, Out* out, Read read) {
    return Query<T>(
        typeVariant, mgNoErr,
        [&](T const& typed) -> MgErr {
            *out = static_cast<Out>(read(typed));
            return mgNoErr;
        },
        [&] { *out = 0; });
}

MgErr SetText(LStrHandle* var, void const* text, int32_t length) {
    return LStrHandleSetFromBuf(var, text, length);
}

MgErr ClearText(LStrHandle* var) {
    return LStrHandleSetSize(var, 0);
}

// Element i of the container into slot i of the list, resized to n first.
template <class Container>
MgErr ReportElements(Container const& c, int32_t n, ZbArrayHandle<ZbVariant*>* list) {
    MgErr err = ResizeReleasing(list, static_cast<uint32_t>(n));
    for (int32_t i = 0; !err && i < n; ++i)
        err = ReportTypeIntoVariant(c.GetEltTD(static_cast<uint32_t>(i)), list->At(i));
    return err;
}

void ClearVariants(ZbArrayHandle<ZbVariant*>* list) {
    DisposeZbVariantPtrs(list);
    list->Resize(0);
}

MgErr TypedefIntoRecord(TDRTypedef const& t, VariantTDRTypedefRec* rec) {
    MgErr err = mgNoErr;
    if (UPtr const joined = VariantTDRQualifiedNameHandle(t.GetQualifiedName())) {
        int32_t length = 0;
        std::memcpy(&length, joined, sizeof length);
        err = SetText(&rec->qualifiedName, joined + sizeof length, length);
        DSDisposePtr(joined);
    } else {
        err = mFullErr;
    }
    rec->timestamp = t.GetValue();
    return err;
}

}  // namespace

extern "C" {

MgErr GVariantTDR_GetInfo(ZbVariant** typeVariant, uint16_t* typeCode, LStr*** name,
                          VariantTDRTypedefRec* typedefRec) {
    if (!typeVariant || !typeCode || !name || !typedefRec)
        return mgArgErr;
    TDR const type = TypeOfTypeVariant(*typeVariant);
    MgErr err = type.IsEmpty() ? bogusError : mgNoErr;
    if (!err) {
        *typeCode = type.GetTypeCode();
        if (type.HasTypedef())
            err = TypedefIntoRecord(type.GetTypedefAttribute(), typedefRec);
    }
    if (!err && type.HasName()) {
        ConstPStr const n = type.GetName();
        err = SetText(name, n + 1, n[0]);
    }
    if (err) {
        *typeCode = 0;
        ClearText(name);
        ClearText(&typedefRec->qualifiedName);
    }
    return err;
}

MgErr GVariantTDR_GetArrayInfo(ZbVariant** typeVariant, ZbVariant** elementType, UHandle* dimSizes) {
    if (!typeVariant || !*typeVariant || !elementType || !dimSizes)
        return mgArgErr;
    MgErr const made = PrepareListVariable(dimSizes);
    ZbArrayHandle<int32_t> dims(*dimSizes, kTDRListInt32);
    return Query<TDRArrayBase>(
        typeVariant, made,
        [&](TDRArrayBase const& a) -> MgErr {
            MgErr err = ReportTypeIntoVariant(a.GetEltTD(), elementType);
            int32_t const n = a.GetNumDims();
            if (!err)
                err = dims.Resize(static_cast<uint32_t>(n));
            for (int32_t i = 0; !err && i < n; ++i)
                *dims.At(i) = a.GetDimSize(static_cast<uint32_t>(i));
            return err;
        },
        [&] {
            ReportVoidIntoVariant(elementType);
            dims.Resize(0);
        });
}

MgErr GVariantTDR_GetClusterInfo(ZbVariant** typeVariant, UHandle* elementTypes) {
    if (!typeVariant || !*typeVariant || !elementTypes)
        return mgArgErr;
    MgErr const made = PrepareListVariable(elementTypes);
    ZbArrayHandle<ZbVariant*> list(*elementTypes, kTDRListVariant);
    return Query<TDRCluster>(
        typeVariant, made, [&](TDRCluster const& c) { return ReportElements(c, c.GetNumElts(), &list); },
        [&] { ClearVariants(&list); });
}

MgErr GVariantTDR_GetEnumInfo(ZbVariant** typeVariant, UHandle* itemNames) {
    if (!typeVariant || !*typeVariant || !itemNames)
        return mgArgErr;
    MgErr const made = PrepareListVariable(itemNames);
    ZbArrayHandle<LStr**> list(*itemNames, kTDRListString);
    return Query<TDRBasicNumeric>(
        typeVariant, made,
        [&](TDRBasicNumeric const& num) -> MgErr {
            if (!num.HasEnum()) {
                DisposeLStrHandles(&list);
                return list.Resize(0);
            }
            TDREnum const e = num.GetEnum();
            int32_t const n = e.GetNumItems();
            MgErr err = ResizeReleasing(&list, static_cast<uint32_t>(n));
            for (int32_t i = 0; !err && i < n; ++i) {
                ConstPStr const item = e.GetItem(i);
                err = SetText(list.At(i), item + 1, item[0]);
            }
            return err;
        },
        [&] {
            DisposeLStrHandles(&list);
            list.Resize(0);
        });
}

MgErr GVariantTDR_GetUnitInfo(ZbVariant** typeVariant, UHandle* units) {
    if (!typeVariant || !*typeVariant || !units)
        return mgArgErr;
    MgErr const made = PrepareListVariable(units);
    ZbArrayHandle<VariantTDRUnitRec> list(*units, kTDRListUnit);
    return Query<TDRBasicNumeric>(
        typeVariant, made,
        [&](TDRBasicNumeric const& num) -> MgErr {
            if (!num.HasUnits())
                return list.Resize(0);
            TDRUnits const u = num.GetUnits();
            int32_t const n = u.GetNumUnits();
            if (MgErr const err = list.Resize(static_cast<uint32_t>(n)))
                return err;
            int32_t filled = 0;
            for (int32_t code = -9; code <= 9; ++code) {
                int32_t const exponent = u.GetUnit(code);
                if (!exponent)
                    continue;
                if (filled == n)
                    return bogusError;
                *list.At(filled++) = {static_cast<int16_t>(code), static_cast<int16_t>(exponent)};
            }
            return filled == n ? mgNoErr : bogusError;
        },
        [&] { list.Resize(0); });
}

MgErr GVariantTDR_GetVIInfo(ZbVariant** typeVariant, int16_t* pattern, uint16_t* lowFlags, ATime128* timeStamp,
                            UHandle* connectorEntries, UHandle* connectorTypes, uint8_t* flag100, uint8_t* flag200,
                            uint8_t* flag400, uint8_t* flag800) {
    if (!typeVariant || !*typeVariant || !pattern || !lowFlags || !timeStamp || !connectorEntries ||
        !connectorTypes || !flag100 || !flag200 || !flag400 || !flag800)
        return mgArgErr;
    uint8_t* const flags[] = {flag100, flag200, flag400, flag800};
    MgErr made = PrepareListVariable(connectorEntries);
    if (MgErr const err = PrepareListVariable(connectorTypes); !made)
        made = err;
    ZbArrayHandle<int16_t> entries(*connectorEntries, kTDRListInt16);
    ZbArrayHandle<ZbVariant*> types(*connectorTypes, kTDRListVariant);
    return Query<TDRFunction>(
        typeVariant, made,
        [&](TDRFunction const& fn) -> MgErr {
            int32_t const word = static_cast<int16_t>(fn.GetFlags());
            *pattern = static_cast<int16_t>(kPatternBase + (word >> 3));
            *lowFlags = static_cast<uint16_t>(word & 7);
            for (int32_t i = 0; i < 4; ++i)
                *flags[i] = (word & kFlagBits[i]) ? 1 : 0;
            uint32_t seconds = 0;
            uint32_t milliseconds = 0;
            fn.GetTimeStamp(&seconds, &milliseconds);
            FixedPoint128 const t(static_cast<double>(seconds) + static_cast<double>(milliseconds) / 1000.0);
            *timeStamp = ATime128(t.Integer(), t.Fraction());
            auto const n = static_cast<int32_t>(fn.GetNumThrallEntries());
            MgErr err = entries.Resize(static_cast<uint32_t>(n));
            for (int32_t i = 0; !err && i < n; ++i)
                *entries.At(i) = static_cast<int16_t>(fn.GetThrallEntry(static_cast<uint32_t>(i)));
            return err ? err : ReportElements(fn, fn.GetNumElts(), &types);
        },
        [&] {
            *pattern = 0;
            *lowFlags = 0;
            *timeStamp = ATime128();
            entries.Resize(0);
            ClearVariants(&types);
            for (uint8_t* flag : flags)
                *flag = 0;
        });
}

MgErr GVariantTDR_GetMDTInfo(ZbVariant** typeVariant, uint16_t* flavor, ZbVariant** cluster) {
    if (!typeVariant || !*typeVariant || !flavor || !cluster)
        return mgArgErr;
    return Query<TDRMeasureData>(
        typeVariant, mgNoErr,
        [&](TDRMeasureData const& m) -> MgErr {
            *flavor = static_cast<uint16_t>(m.GetFlavor());
            return ReportTypeIntoVariant(m.GetClusterTD(), cluster);
        },
        [&] {
            *flavor = 0;
            ReportVoidIntoVariant(cluster);
        });
}

MgErr GVariantTDR_GetRefnumInfo(ZbVariant** typeVariant, uint16_t* refnumKind, uint32_t* classId,
                                ZbVariant** carriedType, LStr*** name) {
    if (!typeVariant || !*typeVariant || !refnumKind || !classId || !carriedType || !name)
        return mgArgErr;
    return Query<TDRRefnum>(
        typeVariant, mgNoErr,
        [&](TDRRefnum const& r) -> MgErr {
            *refnumKind = static_cast<uint16_t>(r.GetRIDoKind());
            TDR carried = TDRContainerRefnum(r.GetTDImpPtr(), 1).GetContainedTD();
            if (carried.IsEmpty())
                carried = VariantTDRBuiltInTD(0);
            if (MgErr const err = ReportTypeIntoVariant(carried, carriedType))
                return err;
            *classId = *refnumKind == kZBObjRIDoKind ? TDRZBObjRefnum(r.GetTDImpPtr(), 1).GetRIDo().GetClassId() : 0;
            return ClearText(name);
        },
        [&] {
            *refnumKind = 0;
            *classId = 0;
            ClearText(name);
            ReportVoidIntoVariant(carriedType);
        });
}

MgErr GVariantTDR_GetStringInfo(ZbVariant** typeVariant, uint32_t* sizeWord) {
    if (!typeVariant || !*typeVariant || !sizeWord)
        return mgArgErr;
    return QueryWord<TDRStringBase>(typeVariant, sizeWord, [](TDRStringBase const& s) { return s.GetSizeField(); });
}

MgErr GVariantTDR_GetTagInfo(ZbVariant** typeVariant, uint16_t* tagType) {
    if (!typeVariant || !*typeVariant || !tagType)
        return mgArgErr;
    return QueryWord<TDRTagBase>(typeVariant, tagType, [](TDRTagBase const& t) { return t.GetTagType(); });
}

MgErr GVariantTDR_GetPolyVIInfo(ZbVariant** typeVariant, uint32_t* value) {
    if (!typeVariant || !value)
        return mgArgErr;
    return QueryWord<TDRPolyVI>(typeVariant, value, [](TDRPolyVI const& p) { return p.GetTimeStamp(); });
}

}  // extern "C"
