// The variant's C interface towards the descriptors and the other layers,
// its memory accounting, and the tracker of live variants.
#include <atomic>
#include <new>
#include <utility>

#include "data/core/CopyData.h"
#include "data/core/DataBuiltInTDs.h"
#include "data/core/DataSources.h"
#include "data/core/DefaultData.h"
#include "data/core/FlatSize.h"
#include "data/variant/ZbVariant.h"
#include "data/variant/ZbVariantContentsAPI.h"
#include "manager/diag/DumpLeakInfo.h"
#include "manager/memory/AllocTracker.h"
#include "manager/report/DebugStream.h"
#include "manager/report/HookCensus.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/container/TDArrayHandles.h"

static const char _rcsid_[] = "";

namespace {

// The object's own bytes, on this build.
constexpr int32_t kObjectBytes = static_cast<int32_t>(sizeof(ZbVariant));

std::atomic<AllocTracker*> gTracker{nullptr};
HookSlot<void (*)()> gTagDataTeardown{"data.SetZbVariantTagDataTeardown"};

// A store into the slot's variant, made on demand, dropping its attributes;
// an emptied variant is destroyed.
MgErr StoreZbVariantData(void const* data, TDR const& td, ZbVariant** slot, int32_t swap) {
    if (!slot)
        return mgArgErr;
    if (!*slot && !(*slot = NewZbVariant()))
        return mFullErr;
    MgErr const err = (*slot)->SetContents(data, td, 0, 0, swap);
    // The emptiness test follows whether or not the store succeeded, so a variant made above that
    // received nothing is not left in the slot. The slot is cleared before the destructor runs.
    if ((*slot)->IsEmpty())
        ZbVariantDestroy(std::exchange(*slot, nullptr));
    return err;
}

}  // namespace

TDR ZbVariantAttrListTD() {
    return DataBuiltInTD(kBuiltInAttributeList);
}

int32_t ZbVariant::FreeContents() {
    if (!CheckSanity(1))
        return 0;
    // The count starts with the object's own bytes although the object stays, so releasing an
    // empty variant returns kObjectBytes; a variant that fails CheckSanity gives 0.
    int32_t released = kObjectBytes;
    if (!m_type.IsEmpty()) {
        // The type describes what the data own, so the data are deflated while m_type is still in
        // place and the type is dropped last. The reverse order would leave nothing to find nested
        // handles with.
        if (m_data)
            released += m_type.DeflateData(m_data, kDeflateDispose);
        DSDisposePtr(static_cast<UPtr>(std::exchange(m_data, nullptr)));
        m_type = TDR();
    }
    if (m_attributes)
        released += DeflateDataTDR(ZbVariantAttrListTD(), &m_attributes);
    return released;
}

int32_t ZbVariant::MemorySize() const {
    if (!CheckSanity(1))
        return 0;
    int32_t size = kObjectBytes;
    if (!m_type.IsEmpty()) {
        size += static_cast<int32_t>(m_type.GetFlatTDSize(0));
        if (m_data)
            size += FlatSizeTDR(m_type, m_data);
    }
    if (m_attributes)
        size += FlatSizeTDR(ZbVariantAttrListTD(), &m_attributes);
    return size;
}

void ZbVariant::CalcStats(int32_t* handles, int32_t* bytes) const {
    int32_t h = 1;
    int32_t b = kObjectBytes;
    if (CheckSanity(1)) {
        if (!m_type.IsEmpty() && m_data)
            ComputeDSStats(m_data, m_type.DataSizeCore(0), m_type, &h, &b);
        if (m_attributes)
            ComputeDSStats(const_cast<UHandle*>(&m_attributes), ZbVariantAttrListTD().DataSizeCore(0),
                           ZbVariantAttrListTD(), &h, &b);
    }
    if (handles)
        *handles = h;
    if (bytes)
        *bytes = b;
}

extern "C" MgErr ZbVariantCreate(ZbVariant** slot) {
    // A null pointer is a valid empty variant, so creating one allocates nothing; the first store
    // makes the object. A pointer already in the slot is overwritten, not freed.
    if (slot)
        *slot = nullptr;
    return mgNoErr;
}

extern "C" MgErr ZbVariantCopy(ZbVariant const* src, ZbVariant** dst) {
    if (!dst)
        return mgArgErr;
    // Covers copying a variant onto itself as well as null onto null, so the steps below meet two
    // different pointers.
    if (src == *dst)
        return mgNoErr;
    if (!src)
        return ZbVariantDestroy(std::exchange(*dst, nullptr));
    if (!*dst && !(*dst = NewZbVariant()))
        return mFullErr;
    return (*dst)->CopyFrom(src, 0);
}

extern "C" MgErr ZbVariantDestroy(ZbVariant* variant) {
    delete variant;
    return mgNoErr;
}

extern "C" MgErr ZbVariantSetToEmpty(ZbVariant** slot) {
    if (slot)
        ZbVariantDestroy(std::exchange(*slot, nullptr));
    return mgNoErr;
}

extern "C" int32_t ZbVariantIsEmpty(ZbVariant const* variant) {
    return !variant || variant->IsEmpty();
}

extern "C" int32_t ZbVariantReleaseContents(ZbVariant* variant) {
    return variant ? variant->FreeContents() : 0;
}

extern "C" int32_t ZbVariantByteSize(ZbVariant const* variant) {
    return variant ? variant->MemorySize() : 0;
}

extern "C" int32_t ZbVariantCompare(ZbVariant const* a, ZbVariant const* b) {
    ZbVariant const empty;
    // Null is replaced by a local empty variant, so null and an empty object are compared alike.
    return CompareZbVariants(a ? a : &empty, b ? b : &empty);
}

MgErr GetZbVariantData(ZbVariant const* variant, void* dst, TDR const& type) {
    if (type.IsVoid())
        return mgNoErr;
    // A variant destination takes a copy of the variant itself instead of its contents.
    // Normalising then keeps an empty result as null.
    if (type.IsZbVariant()) {
        auto* const slot = static_cast<ZbVariant**>(dst);
        MgErr const err = ZbVariantCopy(variant, slot);
        NormaliseEmptyZbVariant(slot);
        return err;
    }
    MgErr const err = variant ? variant->GetContents(dst, type, 0, 0) : kVariantTypeMismatchErr;
    // Gives dst a defined value after a failure, including the case of a null variant, so the
    // caller does not meet half-read data.
    if (err && dst)
        type.ResetToDefaultData(dst);
    return err;
}

MgErr StoreIntoZbVariant(void const* srcData, TDR const& src, void* dstVariant) {
    auto* const slot = static_cast<ZbVariant**>(dstVariant);
    if (!slot)
        return mgArgErr;
    // Remembers whether the variant is new, because a failure destroys just what was made here; a
    // variant the caller already had survives. Unlike in StoreZbVariantData, an empty result after
    // a successful store keeps its object.
    bool const made = !*slot;
    if (made && !(*slot = NewZbVariant()))
        return mFullErr;
    MgErr const err = (*slot)->SetContents(srcData, src, 0, 0, 0);
    if (err && made)
        ZbVariantDestroy(std::exchange(*slot, nullptr));
    return err;
}

MgErr SetZbVariantData(void const* data, TDR const& td, ZbVariant** slot) {
    return StoreZbVariantData(data, td, slot, 0);
}

MgErr SwapZbVariantData(void const* data, TDR const& td, ZbVariant** slot) {
    return StoreZbVariantData(data, td, slot, 1);
}

void InstallZbVariantTracker(AllocTracker* tracker) {
    gTracker.store(tracker);
}

AllocTracker* ZbVariantTracker() {
    return gTracker.load(std::memory_order_relaxed);
}

MgErr InitZbVariants() {
    // Every generic operation runs the list's descriptor over the raw handle.
    TDRArray const list(ZbVariantAttrListTD().GetTDImpPtr(), 1);
    TDR const record(TDImpPtr(list.IsEmpty() ? nullptr : list.GetTDImpPtr()->GetEltTDImp()), 1);
    // The descriptor's record must have the size of ZbVariantAttrRec, and the first record must
    // start where ZbVariantAttrListHeader says: offset 4, behind the int32_t count, moved up to
    // the record's alignment. With 8-byte alignment that is 8. On a mismatch the descriptor's
    // operations and the C++ code would read different bytes.
    if (record.DataSizeCore(0) != static_cast<int32_t>(sizeof(ZbVariantAttrRec)) ||
        record.AlignDatumCore(static_cast<int32_t>(sizeof(int32_t)), 0) != ZbVariantAttrListHeader()) {
        DebugStream(kZbVariantSource, __LINE__, _rcsid_, kDAbort) << "ZbVariant attribute list layout";
        return mgArgErr;
    }
    return mgNoErr;
}

void UnInitZbVariants() {
    // Runs before the leak report, so variants that the teardown releases are not listed as leaks.
    if (auto const teardown = gTagDataTeardown.load())
        teardown();
    // The exchange takes the tracker out first, so ZbVariantTracker returns null during the dump
    // and the disposal, and a second call finds no tracker to report.
    if (AllocTracker* const tracker = gTracker.exchange(nullptr)) {
        DumpLeakInfo(tracker, 0, "Variant Leaks", "zbvariantleaks.txt");
        DisposeAllocTracker(tracker);
    }
}

void SetZbVariantTagDataTeardown(void (*teardown)()) {
    gTagDataTeardown.store(teardown);
}
