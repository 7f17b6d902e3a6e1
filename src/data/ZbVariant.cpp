/*
 * Implements variants that own one typed datum in a heap block, or a Boolean, beside a list of
 * named attributes. The type descriptor does the work on the datum: it inflates, copies, converts,
 * compares and deflates it. The exported functions work on slots, where a null pointer stands for
 * the empty variant, so they create variants on demand and destroy them when a slot is emptied or
 * overwritten.
 */
#include "data/ZbVariant.h"

#include <algorithm>
#include <new>
#include <utility>

#include "data/QLBuffer.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/TDCompare.h"

static const char _rcsid_[] = "";

namespace {

DebugStream Report(int line, _DebugOutputLevel level) {
    return DebugStream("data/ZbVariant", line, _rcsid_, level);
}

// The bytes a variant reports beyond its datum, type and attributes.
constexpr int32_t kVariantOverhead = 28;

// Exchanging raw bytes also exchanges ownership of any handles inside the two datums, so nothing
// is duplicated or freed.
void SwapBytes(void* a, void* b, int32_t size) {
    auto* const x = static_cast<unsigned char*>(a);
    std::swap_ranges(x, x + size, static_cast<unsigned char*>(b));
}

}  // namespace

ZbVariant::~ZbVariant() {
    FreeContents();
}

void ZbVariant::FreeContents() {
    if (m_data) {
        // The datum's inner storage goes first, while the block and the type that describes it
        // still exist.
        m_type.DeflateData(m_data, 1);
        DSDisposePtr(static_cast<UPtr>(m_data));
        m_data = nullptr;
    }
    m_type = TDR();
}

MgErr ZbVariant::SetContents(void const* data, TDR const& td, int32_t keep, int32_t, int32_t swap) {
    if (td.IsEmpty()) {
        Report(__LINE__, kDWarn) << "ZbVariant::SetContents - no td";
        return mgArgErr;
    }
    if (!keep)
        m_attributes.clear();
    FreeContents();
    m_hasBool = false;
    m_type = td;
    int32_t const size = td.DataSizeCore(0);
    // A void or zero-sized type is stored without a datum. That is a success here, though a later
    // GetContents gives 91.
    if (td.IsVoid() || size <= 0)
        return mgNoErr;
    m_data = DSNewPClr(static_cast<uint32_t>(size));
    // The block is inflated to the type's default first, so the copy below meets a valid datum and
    // a swap hands the caller a valid default in return.
    MgErr err = m_data ? td.InflateDefData(m_data, 0) : mFullErr;
    if (!err && data) {
        if (swap)
            SwapBytes(m_data, const_cast<void*>(data), size);
        else
            err = td.CopyData(data, m_data, nullptr, 0);
    }
    if (err)
        FreeContents();
    return err;
}

MgErr ZbVariant::GetContents(void* dst, TDR const& dstTD, int32_t, int32_t swap) const {
    if (dstTD.IsEmpty()) {
        Report(__LINE__, kDWarn) << "ZbVariant::GetContents - no td";
        return mgArgErr;
    }
    if (!m_data)
        return kVariantTypeMismatchErr;
    int32_t const cmp = dstTD.CmpTD(m_type, kCmpVariantAs10 | kCmpStrictVariant);
    // A difference in typedefs alone does not change the layout, so it is treated as a match and
    // needs no conversion.
    if (cmp == 0 || cmp == kCmpTypedefDiffers) {
        // A null dst turns the call into a test of whether the types fit.
        if (!dst)
            return mgNoErr;
        if (swap) {
            // After the exchange the variant holds what dst held before, even though the method is
            // const.
            SwapBytes(m_data, dst, dstTD.DataSizeCore(0));
            return mgNoErr;
        }
        return dstTD.CopyData(m_data, dst, nullptr, 0);
    }
    if (cmp & 0x7FC0)
        return kVariantTypeMismatchErr;
    return dst ? m_type.CopyDataConvert(dstTD, m_data, dst, 0) : mgNoErr;
}

MgErr ZbVariant::CopyFrom(ZbVariant const* src, int32_t skip) {
    if (!src)
        return mgArgErr;
    if (src == this)
        return mgNoErr;
    MgErr err = mgNoErr;
    if (src->m_type.IsEmpty())
        FreeContents();
    else
        err = SetContents(src->m_data, src->m_type, 1, skip, 0);
    try {
        m_attributes = src->m_attributes;
    } catch (std::bad_alloc const&) {
        // A failed assignment may leave part of the list behind, so it is emptied. An earlier
        // error from the datum takes precedence over the memory error.
        m_attributes.clear();
        err = err ? err : mFullErr;
    }
    m_hasBool = src->m_hasBool;
    m_bool = src->m_bool;
    return err;
}

MgErr ZbVariant::GetBool(int32_t* out) const {
    if (!out)
        return mgArgErr;
    if (!m_hasBool)
        return kVariantTypeMismatchErr;
    *out = m_bool ? 1 : 0;
    return mgNoErr;
}

// The Boolean and the typed datum exclude each other: storing the Boolean frees the datum, and
// SetContents clears m_hasBool.
void ZbVariant::SetBool(bool value) {
    FreeContents();
    m_hasBool = true;
    m_bool = value;
}

void ZbVariant::SetAttribute(Attribute const& attribute) {
    for (Attribute& a : m_attributes)
        if (a.name == attribute.name) {
            a = attribute;
            return;
        }
    m_attributes.push_back(attribute);
}

ZbVariant::Attribute const* ZbVariant::FindAttribute(std::string const& name) const {
    for (Attribute const& a : m_attributes)
        if (a.name == name)
            return &a;
    return nullptr;
}

extern "C" MgErr ZbVariantCreate(ZbVariant** slot) {
    if (slot)
        *slot = nullptr;
    return mgNoErr;
}

extern "C" MgErr ZbVariantCopy(ZbVariant const* src, ZbVariant** dst) {
    if (!dst)
        return mgArgErr;
    if (src == *dst)
        return mgNoErr;
    if (!src)
        return ZbVariantDestroy(std::exchange(*dst, nullptr));
    // The copy is completed before the old variant is destroyed, so a failure leaves *dst as it
    // was.
    ZbVariant* copy = new (std::nothrow) ZbVariant;
    if (!copy)
        return mFullErr;
    if (MgErr err = copy->CopyFrom(src, 0)) {
        delete copy;
        return err;
    }
    ZbVariantDestroy(*dst);
    *dst = copy;
    return mgNoErr;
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

extern "C" int32_t ZbVariantReleaseContents(ZbVariant* variant) {
    return variant ? kVariantOverhead : 0;
}

extern "C" int32_t ZbVariantByteSize(ZbVariant const* variant) {
    return variant ? kVariantOverhead : 0;
}

MgErr UnFlattenZbVariant(BinDataReader*, ZbVariant**) {
    return mgNotSupported;
}

MgErr GetZbVariantData(ZbVariant const* variant, void* dst, TDR const& type) {
    if (type.IsVoid())
        return mgNoErr;
    // A variant holding only a Boolean or attributes has an empty type, so it does not reach
    // GetContents and falls through to the default and 91.
    if (variant && !variant->GetType().IsEmpty() && !type.IsZbVariant())
        return variant->GetContents(dst, type, 0, 0);
    if (type.IsZbVariant())
        return ZbVariantSetToEmpty(static_cast<ZbVariant**>(dst));
    if (dst)
        type.ResetToDefaultData(dst);
    return kVariantTypeMismatchErr;
}

namespace {

MgErr SetAttr(ZbVariant** variant, IQLStr const* name, ZbVariant::Attribute attribute) {
    if (!variant || !name || !name->GetReadPtr() || name->GetSize() <= 0)
        return mgArgErr;
    // Both the name's text and a new variant may throw for lack of memory; the exception is turned
    // into an error code here.
    try {
        attribute.name.assign(name->GetReadPtr(), static_cast<std::size_t>(name->GetSize()));
        if (!*variant)
            *variant = new ZbVariant;
        (*variant)->SetAttribute(attribute);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return mgNoErr;
}

}  // namespace

MgErr ZbVariantSetDBLAttr(ZbVariant** variant, IQLStr const* name, double value) {
    ZbVariant::Attribute a;
    a.isDouble = true;
    a.dbl = value;
    return SetAttr(variant, name, a);
}

MgErr ZbVariantSetUI32Attr(ZbVariant** variant, IQLStr const* name, uint32_t value) {
    ZbVariant::Attribute a;
    a.u32 = value;
    return SetAttr(variant, name, a);
}

int32_t ZbVariantCompare(ZbVariant const* a, ZbVariant const* b) {
    if (a == b)
        return 0;
    if (!a || !b)
        return a ? 1 : -1;
    return 1;
}
