/*
 * Implements the data operations of external data. The base versions report and refuse, and the
 * interface kinds inherit them, while the OLE variant overrides them to pass its pointer-wide slot
 * to the OLE-variant functions. Conversion is the exception: the one version in the base serves
 * every kind. A refusal shows as an error code, as a result of 0, or in the caller's error word.
 */
#include "typedesc/measure/TDExtData.h"

#include <cstdint>
#include <cstring>

#include "manager/format/BinDataReader.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/measure/TDMeasureReport.h"
#include "typedesc/measure/TDMeasureServices.h"

static const char _rcsid_[] = "";

namespace {

constexpr MgErr kNoData = 74;

void Refuse(char const* text, int line, int32_t level) {
    ReportTDMeasure(kTDVariantModule, text, line, level);
}

// The const is cast away only because TDImpPtr takes a non-const descriptor.
TDR HandleOn(TDImp const* td) {
    return TDR(TDImpPtr(const_cast<TDImp*>(td)), 1);
}

// The datum is the place of the pointer, not the pointer itself, so a callee can store another
// pointer there.
COleVariant** Slot(void* data) {
    return static_cast<COleVariant**>(data);
}

}  // namespace

MgErr TDExtDataImp::InflateDefData(void*, int32_t) const {
    Refuse("IUnknown and IDispatch don't have data to inflate.", __LINE__, kDWarn);
    return mgArgErr;
}

int32_t TDExtDataImp::DataShape(ShapeType) const {
    Refuse("IUnknown and IDispatch don't have a shape.", __LINE__, kDWarn);
    return 0;
}

int32_t TDExtDataImp::ShrinkData(void*, void*, int32_t) const {
    Refuse("IUnknown and IDispatch don't have data to shrink.", __LINE__, kDWarn);
    return 0;
}

int32_t TDExtDataImp::ReadData(BinDataReader*, void*, int32_t, int32_t* err) const {
    DebugStream(kTDVariantModule, __LINE__, _rcsid_, kDWarn)
        << "Unknown ExtDataTypeKind(" << static_cast<int32_t>(static_cast<int16_t>(GetExtDataTypeKind()))
        << ") in ZBDataReader::ReadData";
    // The error word is optional here, and the 0 returned is the count of bytes consumed.
    if (err)
        *err = kNoData;
    return 0;
}

MgErr TDExtDataImp::CopyData(void const*, void*, int32_t, ZBContext*) const {
    Refuse("IUnknown and IDsipatch don't have data to copy.", __LINE__, kDWarn);
    return mgArgErr;
}

MgErr TDExtDataImp::CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t) const {
    // The destination decides first: an OLE variant takes a plain copy, whatever kind this
    // descriptor is. Any other destination needs both descriptors for the conversion.
    if (dst->IsOleVariant())
        return measure::OleVariantCopy(src, dstData);
    return measure::ConvertOleVariantData(src, HandleOn(this), dstData, HandleOn(dst), 1);
}

MgErr TDOleVariantImp::InflateDefData(void* data, int32_t mode) const {
    // Mode 0 takes the slot as raw memory and clears it, so that no stray bytes pass for a
    // pointer. Any other mode takes it as initialized: a held variant is kept, and only a null
    // slot is filled.
    if (mode == 0)
        ClearMem(data, kSlotSize);
    else if (measure::SlotPointer<COleVariant>(data))
        return mgNoErr;
    return measure::OleVariantInflateDefData(Slot(data));
}

int32_t TDOleVariantImp::DeflateData(void* data, void* end, int32_t flag) const {
    // A slot that starts at or past the end is left alone, so a null end skips every slot.
    if (!data || reinterpret_cast<uintptr_t>(data) >= reinterpret_cast<uintptr_t>(end))
        return 0;
    return measure::OleVariantDeflateData(Slot(data), flag);
}

int32_t TDOleVariantImp::ShrinkData(void* data, void*, int32_t flag) const {
    return flag ? 0 : measure::OleVariantShrinkData(Slot(data));
}

int32_t TDOleVariantImp::ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const {
    if (!reader || !reader->GetBuffer() || !err)
        return 0;
    // The result is the distance the buffer moves from here, so bytes taken by an element that
    // then fails are counted too: from 100 to 124 gives 24.
    uint32_t const start = reader->GetBuffer()->GetBytesRead();
    auto* slot = static_cast<uint8_t*>(data);
    // An error already set on entry reads nothing, and the first failing element ends the loop.
    // With null data the elements are still unflattened, each with a null slot, and the slot is
    // not advanced.
    for (; count > 0 && *err == mgNoErr; --count) {
        *err = measure::UnflattenOleVariant(reader, slot ? Slot(slot) : nullptr);
        if (slot)
            slot += kSlotSize;
    }
    return static_cast<int32_t>(reader->GetBuffer()->GetBytesRead() - start);
}

MgErr TDOleVariantImp::CopyData(void const* src, void* dst, int32_t, ZBContext*) const {
    if (measure::SlotPointer<COleVariant>(src))
        return measure::OleVariantCopy(src, dst);
    // A null pointer is stored as bytes, which asks no alignment of the destination.
    COleVariant* const none = nullptr;
    std::memcpy(dst, &none, sizeof none);
    return mgNoErr;
}

int32_t TDIDispatchImp::DataSizeCore(int32_t) const {
    Refuse("Why are we getting the data size on an IDispatch type descriptor?", __LINE__, kDWarnInternal);
    return 0;
}

int32_t TDIUnknownImp::DataSizeCore(int32_t) const {
    Refuse("Why are we getting the data size on an IUnknown type descriptor?", __LINE__, kDWarnInternal);
    return 0;
}
