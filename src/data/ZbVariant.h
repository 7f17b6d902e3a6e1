// Variants: a typed datum with named attributes. The variant itself (type,
// datum, flattening) is not built yet; this holds what the layers above it
// already use: variants they own, copy and destroy, a Boolean datum and
// named attributes of double and unsigned 32-bit values, kept in the order
// they were first set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "manager/report/MgErr.h"

class IQLStr;

enum : MgErr {
    kVariantAttrMissingErr = 90,
    kVariantTypeMismatchErr = 91
};

class ZbVariant {
public:
    struct Attribute {
        std::string name;
        bool isDouble = false;
        double dbl = 0.0;
        uint32_t u32 = 0;
    };

    ZbVariant() = default;
    ZbVariant(ZbVariant const&) = default;
    ZbVariant& operator=(ZbVariant const&) = default;
    virtual ~ZbVariant() = default;

    // Reads the Boolean datum into out (0 or 1): 91 when the variant holds
    // none, 1 for a null out.
    virtual MgErr GetBool(int32_t* out) const;
    void SetBool(bool value);

    // Stores the attribute, replacing one of the same name in its place.
    void SetAttribute(Attribute const& attribute);
    std::vector<Attribute> const& Attributes() const { return m_attributes; }
    // The attribute of that name, null when there is none.
    Attribute const* FindAttribute(std::string const& name) const;

private:
    bool m_hasBool = false;
    bool m_bool = false;
    std::vector<Attribute> m_attributes;
};

extern "C" {

// Makes *dst hold a copy of src: nothing happens when src is already there or
// both are null; a null src destroys *dst and leaves null. 1 for a null dst,
// 2 when memory runs out (*dst keeps what it held).
MgErr ZbVariantCopy(ZbVariant const* src, ZbVariant** dst);
// Destroys the variant; null is accepted.
MgErr ZbVariantDestroy(ZbVariant* variant);

}  // extern "C"

// Set a named attribute, making the variant when *variant holds none: 1 for
// a null variant address or a name without text, 2 when memory runs out.
MgErr ZbVariantSetDBLAttr(ZbVariant** variant, IQLStr const* name, double value);
MgErr ZbVariantSetUI32Attr(ZbVariant** variant, IQLStr const* name, uint32_t value);
