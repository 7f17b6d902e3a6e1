#include "data/ZbVariant.h"

#include <new>
#include <utility>

#include "data/QLBuffer.h"
#include "typedesc/core/TDHandles.h"

namespace {

// The bytes a variant reports beyond its datum, type and attributes.
constexpr int32_t kVariantOverhead = 28;

}  // namespace

MgErr ZbVariant::GetBool(int32_t* out) const {
    if (!out)
        return mgArgErr;
    if (!m_hasBool)
        return kVariantTypeMismatchErr;
    *out = m_bool ? 1 : 0;
    return mgNoErr;
}

void ZbVariant::SetBool(bool value) {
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
    ZbVariant* copy = new (std::nothrow) ZbVariant(*src);
    if (!copy)
        return mFullErr;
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

MgErr GetZbVariantData(ZbVariant const*, void* dst, TDR const& type) {
    if (type.IsVoid())
        return mgNoErr;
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
