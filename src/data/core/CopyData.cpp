#include "data/core/CopyData.h"

#include "data/core/DataSize.h"
#include "data/core/DataSources.h"
#include "data/core/DefaultData.h"
#include "data/core/FlatTDForms.h"
#include "data/core/StringCopy.h"
#include "data/core/TDParts.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/report/HookCensus.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/container/TDArrayCounts.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDFlatForm.h"
#include "typedesc/measure/TDMeasureServices.h"

static const char _rcsid_[] = "";

namespace {

HookSlot<CurrentVIContextProc> gCurrentVIContext{"data.SetCurrentVIContextProc"};

ZBContext* CurrentVIContext() {
    CurrentVIContextProc const proc = gCurrentVIContext.load();
    return proc ? proc() : nullptr;
}

MgErr Report(int line, char const* text) {
    DebugStream(kDataSource, line, _rcsid_, kDWarn) << text;
    return mgArgErr;
}

int32_t SizeWordOf(TDR const& td) {
    return td.GetTDImpPtr() ? td.GetTDImpPtr()->GetSizeField() : -1;
}

// Elements at their aligned offsets, each reset in turn.
MgErr ResetElts(TDR const& td, void* data, int32_t count, bool repeated) {
    auto* const p = static_cast<uint8_t*>(data);
    return VisitElts(td, count, repeated,
                     [&](TDR const& elt, int32_t offset) { return ResetToDefaultDataTDR(elt, p + offset); });
}

MgErr ResetPath(void* data) {
    Path_t** const p = zb::LoadNative<Path_t**>(data);
    if (!p)
        return mgNoErr;
    return FEmptyPath(p) ? mgNoErr : mFullErr;
}

MgErr ResetString(TDR const& td, void* data) {
    auto* const h = static_cast<LStrHandle*>(data);
    int32_t const sizeWord = SizeWordOf(td);
    return sizeWord == -1 ? CopyString(nullptr, h) : CopyBndFixString(nullptr, h, sizeWord);
}

}  // namespace

extern "C" MgErr CopyData(uint8_t const* flat, void const* src, void* dst) {
    return TDRFromOwnFlatTD(flat).CopyData(src, dst, nullptr, 0);
}

extern "C" MgErr CopyDataI16Ptr(uint8_t const* flat, void const* src, void* dst) {
    return CopyData(flat, src, dst);
}

extern "C" MgErr ResetToDefaultData(uint8_t const* flat, void* data) {
    if (!data)
        return mgArgErr;
    TDR const td(TDRFromTypeStream(FlatTDOwnBounds(flat), 0, kFlatTDCurrentVersion));
    return td.IsEmpty() ? bogusError : td.ResetToDefaultData(data);
}

MgErr CopyDataTDR(TDR const& td, void const* src, void* dst, int32_t flags, ZBContext* context) {
    return td.CopyData(src, dst, context, flags);
}

MgErr CopyData2DSTM(DSTM const* map, int32_t index, void const* src, void* dst, int32_t flags) {
    return DSTMEntryTD(map, index).CopyData(src, dst, CurrentVIContext(), flags);
}

void SetCurrentVIContextProc(CurrentVIContextProc proc) {
    gCurrentVIContext.store(proc);
}

MgErr CopyData2HO(DSHandle flat, int32_t off, void const* src, void* dst, int32_t flags) {
    TDR td;
    ZBContext* context = nullptr;
    if (MgErr err = TDRFromOwnedFlatHandle(flat, off, &td, &context))
        return err;
    return td.CopyData(src, dst, context, flags);
}

MgErr CopyDataConvertTDR(TDR const& srcType, TDR const& dstType, void const* src, void* dst, int32_t flags) {
    return srcType.CopyDataConvert(dstType, src, dst, flags);
}

MgErr CopyHandleBySize(UHandle src, UHandle* dst) {
    if (!dst)
        return mgArgErr;
    int32_t const size = src ? DSGetHandleSize(src) : 0;
    if (*dst) {
        if (MgErr err = DSSetHandleSize(*dst, static_cast<uint32_t>(size)))
            return err;
    } else if (!(*dst = DSNewHandle(static_cast<uint32_t>(size)))) {
        return mFullErr;
    }
    if (size > 0)
        MoveBlock(*src, **dst, static_cast<uint32_t>(size));
    return mgNoErr;
}

MgErr CopyFlatPreallocArray(int32_t capacity, int32_t headerSize, DSHandle src, DSHandle* dst, int32_t dims,
                            int32_t eltSize) {
    if (!dst)
        return mgArgErr;
    int64_t total = headerSize;
    if (src && *src) {
        if (DSGetHandleSize(src) < 4 * dims)
            return mgArgErr;
        int32_t const count = NArrayElts(dims, reinterpret_cast<int32_t const*>(*src));
        if (count < 0)
            return mgArgErr;
        total += static_cast<int64_t>(eltSize) * count;
    }
    if (total > capacity)
        return mgArgErr;
    if (!*dst)
        return src ? mgArgErr : mgNoErr;
    if (DSGetHandleSize(*dst) < total || (src && DSGetHandleSize(src) < total))
        return mgArgErr;
    if (src)
        MoveBlock(*src, **dst, static_cast<uint32_t>(total));
    else
        ClearMem(**dst, static_cast<uint32_t>(total));
    return mgNoErr;
}

MgErr CopyArrayDataTDR(TDR const& td, DSHandle src, DSHandle* dst) {
    if (!td.IsArrayBase())
        return mgArgErr;
    return CopyArrayData(TDRArrayBase(td.GetTDImpPtr(), 1), src, dst, 0, nullptr);
}

MgErr CopyArrayData(TDRArrayBase const& array, DSHandle src, DSHandle* dst, int32_t flags, ZBContext* context) {
    if (!dst)
        return mgArgErr;
    return array.CopyData(&src, dst, context, flags);
}

MgErr CopyArrayDataConvert(TDR const& srcType, TDR const& dstType, DSHandle src, DSHandle* dst) {
    if (!dst)
        return mgArgErr;
    return srcType.CopyDataConvert(dstType, &src, dst, 0);
}

MgErr ResetToDefaultDataRT(DSTM const* map, int32_t index, void* data) {
    return ResetToDefaultDataTDR(DSTMEntryTD(map, index), data);
}

MgErr ResetToDefaultDataTDR(TDR const& td, void* data) {
    if (!data)
        return mgArgErr;
    switch (td.GetTypeCode()) {
        case 0x50: return ResetElts(td, data, NumElts(td), false);
        case 0x64: return ResetElts(td, data, RepeatCount(td), true);
        case 0x40: return ResetToDefaultArrayData(TDRArray(td.GetTDImpPtr(), 1), static_cast<DSHandle*>(data));
        case 0x53: return measure::VariantSetToEmpty(static_cast<ZbVariant**>(data));
        case 0x54: return ResetToDefaultDataTDR(CarriedCluster(td), data);
        case 0x32: return ResetPath(data);
        case 0x30: case 0x33: case 0x37:
            return ResetString(td, data);
        case 0xF0: return Report(__LINE__, "ResetToDefaultData?");
        default:
            ClearMem(data, static_cast<uint32_t>(td.DataSizeCore(0)));
            return mgNoErr;
    }
}

MgErr ResetToDefaultArrayData(TDRArray const& array, DSHandle* hv) {
    if (!hv)
        return mgArgErr;
    if (array.IsEmpty())
        return mFullErr;
    return array.ResetToDefaultData(hv);
}

MgErr ResetToDefaultDataND(TDR const& elt, void* data, int32_t dims, int32_t const* pairs) {
    if (dims <= 0)
        return ResetToDefaultDataTDR(elt, data);
    auto* const p = static_cast<uint8_t*>(data);
    for (int32_t i = 0; i < pairs[0]; ++i) {
        if (MgErr err = ResetToDefaultDataND(elt, p + static_cast<intptr_t>(i) * pairs[1], dims - 1, pairs + 2))
            return err;
    }
    return mgNoErr;
}
