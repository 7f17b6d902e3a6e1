/*
 * Puts the operations of the variant descriptor onto the variant layer: each takes the pointer out
 * of the slot, or hands over the slot's address where the layer may have to change it. A null
 * pointer in the slot is a normal state, so operations test for it or pass it on. Byte counts
 * returned by the release operations come from the layer's own measure of the variant, not from
 * the slot size.
 */
#include "typedesc/measure/TDVariant.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "manager/format/BinDataReader.h"
#include "manager/memory/MemoryManager.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/measure/TDMeasureServices.h"

namespace {

// Data of this version or older hold old OLE variants.
constexpr uint32_t kLastOleVariantVersion = 0x06002054;
constexpr int32_t kMismatch = 0x100;
constexpr int32_t kVariantMismatch = 0x10;
constexpr int32_t kLoose = 0x2000;

ZbVariant** Slot(void* data) {
    return static_cast<ZbVariant**>(data);
}

ZbVariant* Held(void const* data) {
    return measure::SlotPointer<ZbVariant>(data);
}

}  // namespace

TDImpPtr TDZBVariantImp::NewInstance() const {
    return TDImpPtr(new (std::nothrow) TDZBVariantImp(gNullNameImpPtr, gNullTypedefImpPtr));
}

// Mode 0 must clear first, since an uninitialised slot would otherwise be taken for a pointer. In
// other modes a null slot still goes on to the creation.
MgErr TDZBVariantImp::InflateDefData(void* data, int32_t mode) const {
    if (mode == 0)
        ClearMem(data, kSlotSize);
    else if (Held(data))
        return mgNoErr;
    return measure::VariantCreate(Slot(data));
}

int32_t TDZBVariantImp::DeflateData(void* data, void* end, int32_t flag) const {
    if (!data || reinterpret_cast<uintptr_t>(data) >= reinterpret_cast<uintptr_t>(end))
        return 0;
    ZbVariant* const variant = Held(data);
    if (!variant)
        return 0;
    // The contents are released and counted first, while the variant still exists. With a flag the
    // object goes too, and the nulled slot makes a second call return 0.
    int32_t const released = measure::VariantReleaseContents(variant);
    if (flag) {
        measure::VariantDestroy(variant);
        ZbVariant* const none = nullptr;
        std::memcpy(data, &none, sizeof none);
        return released;
    }
    measure::VariantSetToEmpty(Slot(data));
    // The slot is read again, as emptying was given its address. With 120 bytes released and 24
    // still held, the result is 96.
    return released - measure::VariantByteSize(Held(data));
}

int32_t TDZBVariantImp::ShrinkData(void* data, void*, int32_t flag) const {
    if (flag || !data)
        return 0;
    int32_t const before = measure::VariantByteSize(Held(data));
    measure::VariantSetToEmpty(Slot(data));
    return before - measure::VariantByteSize(Held(data));
}

int32_t TDZBVariantImp::ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const {
    if (!reader || !reader->GetBuffer() || !err)
        return 0;
    uint32_t const start = reader->GetBuffer()->GetBytesRead();
    uint32_t const version = ReaderDataVersion(reader);
    // Version 0 counts as current; 0x06002054 itself is still old, 0x06002055 is not.
    bool const old = version != 0 && version <= kLastOleVariantVersion;
    auto* slot = static_cast<uint8_t*>(data);
    // An error already set on entry reads nothing, and the first failure ends the run with later
    // slots untouched.
    for (; count > 0 && *err == mgNoErr; --count) {
        ZbVariant** const target = slot ? Slot(slot) : nullptr;
        if (!old) {
            *err = measure::UnflattenVariant(reader, target);
        } else {
            // An old OLE variant is passed over; the slot's variant, if
            // any, is released and the slot left empty.
            *err = measure::UnflattenOleVariant(reader, nullptr);
            if (*err == mgNoErr && target)
                *err = measure::VariantSetToEmpty(target);
        }
        if (slot)
            slot += kSlotSize;
    }
    // Bytes are counted from the buffer's position, so those taken by a failed value are included.
    return static_cast<int32_t>(reader->GetBuffer()->GetBytesRead() - start);
}

MgErr TDZBVariantImp::CopyData(void const* src, void* dst, int32_t, ZBContext*) const {
    return measure::VariantCopy(Held(src), Slot(dst));
}

MgErr TDZBVariantImp::CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t) const {
    if (dst->IsZbVariant())
        return measure::VariantCopy(Held(src), Slot(dstData));
    return measure::GetVariantData(Held(src), dstData, TDR(TDImpPtr(const_cast<TDImp*>(dst)), 1));
}

MgErr TDZBVariantImp::ResetToDefaultData(void* data) const {
    measure::VariantSetToEmpty(Slot(data));
    return mgNoErr;
}

int32_t TDZBVariantImp::CmpTD(TDImp const* other, int32_t options) const {
    if (other && other->IsZbVariant())
        return 0;
    return (options & kLoose) ? kVariantMismatch : kMismatch;
}
