#include "data/ZbVariant.h"

#include <new>
#include <utility>

#include "data/QLBuffer.h"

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
