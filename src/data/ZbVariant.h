// Variants: a typed datum with named attributes. The variant itself (type,
// datum, flattening) is not built yet; this holds what the layers above it
// already use: variants they own, copy and destroy, a Boolean datum and
// named attributes of double and unsigned 32-bit values, kept in the order
// they were first set; and what the variant descriptor calls: variants made
// and emptied, and stand-ins of reading, giving the datum, releasing and
// sizing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "manager/report/MgErr.h"

class BinDataReader;
class IQLStr;
class TDR;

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

// Stores the empty variant, null, in the slot; 0. It makes no variant.
MgErr ZbVariantCreate(ZbVariant** slot);
// Makes *dst hold a copy of src: nothing happens when src is already there or
// both are null; a null src destroys *dst and leaves null. 1 for a null dst,
// 2 when memory runs out (*dst keeps what it held).
MgErr ZbVariantCopy(ZbVariant const* src, ZbVariant** dst);
// Destroys the variant; null is accepted.
MgErr ZbVariantDestroy(ZbVariant* variant);
// Destroys the variant the slot holds and leaves null; 0 (a null slot
// pointer too).
MgErr ZbVariantSetToEmpty(ZbVariant** slot);
// What releasing the variant's datum and attributes gives back: 28 for a
// variant here (its datum and attributes not counted yet); 0 for null.
int32_t ZbVariantReleaseContents(ZbVariant* variant);
// The bytes of the flattened variant: 28 for a variant here, 0 for null.
int32_t ZbVariantByteSize(ZbVariant const* variant);

}  // extern "C"

// Reads one flattened variant into the slot. The flattened form is not
// read yet: 53, nothing consumed, the slot as it was.
MgErr UnFlattenZbVariant(BinDataReader* reader, ZbVariant** slot);
// Copies or converts the variant's datum (a null variant is the empty one)
// into dst of the type. No datum is given yet: 0 into void, into a
// variant the empty one (a variant held is destroyed), else 91 with a
// non-null dst reset to the type's default.
MgErr GetZbVariantData(ZbVariant const* variant, void* dst, TDR const& type);

// Set a named attribute, making the variant when *variant holds none: 1 for
// a null variant address or a name without text, 2 when memory runs out.
MgErr ZbVariantSetDBLAttr(ZbVariant** variant, IQLStr const* name, double value);
MgErr ZbVariantSetUI32Attr(ZbVariant** variant, IQLStr const* name, uint32_t value);
