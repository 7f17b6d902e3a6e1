/*
 * Holds one typed datum and replaces, reads, copies and compares it. Apart from AdoptDatum, new
 * contents go in through SetContents, which settles the held type with HeldTypeOf, reuses or
 * replaces the block and fills it through FillDatum; CopyFrom and ClearContents build on it.
 * m_type and m_data have to agree between calls, because a block can be released only through the
 * descriptor it was laid out with. A failure after the argument tests of SetContents ends in one
 * shared cleanup that leaves the void type.
 */
#include "data/variant/ZbVariant.h"

#include <new>
#include <utility>

#include "data/core/CompareData.h"
#include "data/core/CopyData.h"
#include "data/core/DataBuiltInTDs.h"
#include "data/core/DataSources.h"
#include "data/core/DefaultData.h"
#include "manager/memory/AllocTracker.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/string/TDStringHandles.h"

static const char _rcsid_[] = "";

namespace {

constexpr TDTypeCode kSubStringCode = 0x3F;
constexpr TDTypeCode kSubArrayCode = 0x4F;
constexpr int32_t kSameOrTypedef = kCmpTypedefDiffers;
constexpr int32_t kIncompatible = 0x7FC0;

DebugStream Report(int line, _DebugOutputLevel level) {
    return DebugStream(kZbVariantSource, line, _rcsid_, level);
}

// A pure typedef difference counts as equal, so the datum can be copied or exchanged without
// conversion.
bool SameType(int32_t cmp) {
    return cmp == 0 || cmp == kSameOrTypedef;
}

// The descriptor with the name of named.
TDR NamedAs(TDR const& named, TDR const& td) {
    TDW w(td);
    // An empty result means the name could not be set; SetContents turns it into mFullErr.
    return w.SetNamePStr(named.GetName()) ? TDR() : TDR(w);
}

// The type a datum of td is held as: a sub-string as a String, a sub-array
// as a variable array of its dimensions; *converted tells the datum must be
// converted, not copied.
TDR HeldTypeOf(TDR const& td, bool* converted) {
    *converted = false;
    if (td.GetTypeCode() == kSubStringCode) {
        *converted = true;
        return td.HasName() ? NamedAs(td, TDRString(nullptr, kTDUnboundedSize)) : DataBuiltInTD(kBuiltInString);
    }
    if (td.GetTypeCode() == kSubArrayCode) {
        *converted = true;
        TDRArrayBase const view(td.GetTDImpPtr(), 1);
        TDR const elt(TDImpPtr(td.GetTDImpPtr()->GetEltTDImp()), 1);
        // A sub-array of 2 dimensions gives an array of 2 dimensions with the same element
        // descriptor; only the outer form changes.
        TDRArray const array(view.GetNumDims(), elt);
        return td.HasName() ? NamedAs(td, array) : TDR(array);
    }
    return td;
}

}  // namespace

ZbVariant::ZbVariant() : m_type(DataBuiltInTD(kBuiltInVoid)) {
    if (AllocTracker* tracker = ZbVariantTracker())
        tracker->RecordNewItemLong(reinterpret_cast<intptr_t>(this), 0, kZbVariantSource, __LINE__);
}

// Delegating first means the object counts as constructed when the body throws, so the destructor
// still runs and releases what was copied.
ZbVariant::ZbVariant(ZbVariant const& src) : ZbVariant() {
    if (CopyFrom(&src, 0))
        throw 1;
}

ZbVariant& ZbVariant::operator=(ZbVariant const& src) {
    if (!CheckSanity(0) || CopyFrom(&src, 1))
        throw 1;
    return *this;
}

ZbVariant::~ZbVariant() {
    DeleteAllAttributes(1);
    FreeDatum(m_type);
    if (AllocTracker* tracker = ZbVariantTracker())
        tracker->RecordReleaseItem(reinterpret_cast<intptr_t>(this));
}

// td must describe the block as it is laid out now, which during SetContents may differ from
// m_type. Nulling the pointer makes a repeated call harmless.
void ZbVariant::FreeDatum(TDR const& td) {
    if (!m_data)
        return;
    td.DeflateData(m_data, kDeflateDispose);
    DSDisposePtr(static_cast<UPtr>(m_data));
    m_data = nullptr;
}

void ZbVariant::AdoptDatum(TDR const& td, void* block) {
    FreeDatum(m_type);
    m_type = td;
    m_data = block;
}

MgErr ZbVariant::FillDatum(void const* data, TDR const& from, bool converted, int32_t swap) {
    // Conversion is tested before swap: the caller's layout differs from the held one, so the
    // bytes can't be exchanged and that data is converted even when swap is set.
    if (converted)
        return CopyDataConvertTDR(from, m_type, data, m_data, 0);
    if (swap) {
        SwapBlock(m_data, const_cast<void*>(data), static_cast<uint32_t>(m_type.DataSizeCore(0)));
        return mgNoErr;
    }
    return m_type.CopyData(data, m_data, nullptr, 0);
}

MgErr ZbVariant::SetContents(void const* data, TDR const& td, int32_t keep, int32_t skip, int32_t swap) {
    // Kept as a copy because m_type is overwritten before the old block is freed.
    TDR const oldType = m_type;
    if (!skip && !CheckSanity(0))
        return mgArgErr;
    if (td.IsEmpty()) {
        Report(__LINE__, kDWarn) << "ZbVariant::SetContents - no td";
        return mgArgErr;
    }
    if (!keep)
        DeleteAllAttributes(1);
    bool converted = false;
    TDR const newType = HeldTypeOf(td, &converted);
    MgErr err = newType.IsEmpty() ? mFullErr : mgNoErr;
    bool allocated = false;
    // Set before any filling, since FillDatum takes m_type as the destination type.
    if (!err)
        m_type = newType;
    if (err) {
    } else if (newType.IsVoid()) {
        FreeDatum(oldType);
    } else if (m_data && SameType(oldType.CmpTD(newType, kCmpVariantAs10))) {
        err = data ? FillDatum(data, td, converted, swap) : ResetToDefaultDataTDR(newType, m_data);
    } else {
        FreeDatum(oldType);
        int32_t const size = newType.DataSizeCore(0);
        // A type without storage keeps m_data null and still succeeds, so a null block does not
        // imply the void type.
        if (size == 0) {
            if (data)
                Report(__LINE__, kDWarnInternal) << "What data is associated with Typecode "
                                                 << DbgFmtNum(static_cast<long>(newType.GetTypeCode()), "%lx");
        } else if (!(m_data = DSNewPClr(static_cast<uint32_t>(size)))) {
            err = mFullErr;
        } else {
            allocated = true;
            // The block holds a valid default datum before FillDatum runs; with swap, that default
            // is what the caller gets back.
            err = InflateDefDataTDR(newType, m_data);
            if (!err && data)
                err = FillDatum(data, td, converted, swap);
        }
    }
    if (err) {
        // Once a new block exists the old one is gone, so newType frees it. With a reused block,
        // or when no held type could be made, the data still has the layout of oldType. After a
        // failed allocation m_data is null and nothing is freed.
        FreeDatum(allocated ? newType : oldType);
        m_type = DataBuiltInTD(kBuiltInVoid);
    }
    CheckSanity(1);
    return err;
}

MgErr ZbVariant::GetContents(void* dst, TDR const& dstTD, int32_t skip, int32_t swap) const {
    if (!skip && !CheckSanity(0))
        return mgArgErr;
    if (dstTD.IsEmpty()) {
        Report(__LINE__, kDWarn) << "ZbVariant::GetContents - no td";
        return mgArgErr;
    }
    int32_t const cmp = dstTD.CmpTD(m_type, kCmpVariantAs10 | kCmpStrictVariant);
    if (SameType(cmp)) {
        if (!dst || !m_data)
            return mgNoErr;
        if (swap) {
            // Although the method is const, the exchange changes the held block: the variant keeps
            // what dst contained.
            SwapBlock(m_data, dst, static_cast<uint32_t>(dstTD.DataSizeCore(0)));
            return mgNoErr;
        }
        return dstTD.CopyData(m_data, dst, nullptr, 0);
    }
    if (!(cmp & kIncompatible))
        return dst && m_data ? m_type.CopyDataConvert(dstTD, m_data, dst, 0) : mgNoErr;
    if (m_type.IsZbVariant() && m_data) {
        // The datum is itself a pointer to a variant, so the read recurses, through several levels
        // if need be, and copies even when swap was requested. A null pointer has nothing to read
        // and gives the mismatch error.
        ZbVariant const* const nested = zb::LoadNative<ZbVariant*>(m_data);
        return nested ? nested->GetContents(dst, dstTD, 0, 0) : kVariantTypeMismatchErr;
    }
    return kVariantTypeMismatchErr;
}

MgErr ZbVariant::ClearContents(int32_t skip) {
    return SetContents(nullptr, DataBuiltInTD(kBuiltInVoid), 1, skip, 0);
}

MgErr ZbVariant::CopyFrom(ZbVariant const* src, int32_t skip) {
    if (!skip && !CheckSanity(0))
        return mgArgErr;
    if (src == this)
        return mgNoErr;
    TDR const type = src && !src->m_type.IsEmpty() ? src->m_type : DataBuiltInTD(kBuiltInVoid);
    // The sanity check is already done or waived, hence skip is 1; keep is 0 so that old
    // attributes don't mix with the copied list.
    MgErr err = SetContents(src ? src->m_data : nullptr, type, 0, 1, 0);
    if (!err && src && src->m_attributes) {
        TDR const context = m_type.IsEmpty() ? DataBuiltInTD(kBuiltInVoid) : m_type;
        err = ZbVariantAttrListTD().CopyData(&src->m_attributes, &m_attributes, context.GetContext(), 0);
    }
    if (err)
        ClearContents(1);
    return err;
}

int32_t ZbVariant::CheckSanity(int32_t mustAbort) const {
    bool const sane = (!m_data || !m_type.IsEmpty()) && (!m_attributes || *m_attributes);
    if (sane)
        return 1;
    if (mustAbort)
        Report(__LINE__, kDAbort) << "Insane ZbVariant_ must abort";
    else
        Report(__LINE__, kDWarn) << "Insane ZbVariant";
    return 0;
}

bool ZbVariant::IsEmpty() const {
    // A void variant with one attribute is not empty.
    return (m_type.IsEmpty() || m_type.IsVoid()) && AttributeCount() == 0;
}

int32_t CompareZbVariants(ZbVariant const* a, ZbVariant const* b) {
    TDR const& ta = a->GetType();
    TDR const& tb = b->GetType();
    if (!ta.IsEmpty() && !tb.IsEmpty()) {
        if (ta.CmpTD(tb, 0) != 0) {
            // Differing types that sort as equal go on to the attribute lists; their data is not
            // compared.
            if (int32_t r = ta.CompareForSorting(tb))
                return r;
        } else if (a->GetData() && b->GetData()) {
            if (int32_t r = CompareData(ta, a->GetData(), b->GetData()))
                return r;
        } else if (a->GetData() || b->GetData()) {
            // Data sorts before no data: if only a has a block the result is -1, if only b has one
            // it is 1.
            return a->GetData() ? -1 : 1;
        }
    } else if (!ta.IsEmpty() || !tb.IsEmpty()) {
        return ta.IsEmpty() ? 1 : -1;
    }
    UHandle const la = a->GetAttributeList();
    UHandle const lb = b->GetAttributeList();
    // The datum of the list descriptor is the handle itself, so the addresses of the handles are
    // passed.
    return CompareData(ZbVariantAttrListTD(), &la, &lb);
}

ZbVariant* NewZbVariant() {
    try {
        return new ZbVariant;
    } catch (std::bad_alloc const&) {
        return nullptr;
    }
}
