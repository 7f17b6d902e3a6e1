// Variants: a typed datum with named attributes. The variant itself
// (flattening, conversions of sub-strings and sub-arrays, nested variants)
// is not built yet; this holds what the layers above it already use:
// variants they own, copy and destroy, a datum of any type stored and read
// back through its descriptor, a Boolean datum and named attributes of
// double and unsigned 32-bit values, kept in the order they were first set;
// and what the variant descriptor calls: variants made and emptied, and
// stand-ins of reading, giving the datum, releasing and sizing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "manager/report/MgErr.h"
#include "typedesc/core/TDHandles.h"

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
    ZbVariant(ZbVariant const&) = delete;
    ZbVariant& operator=(ZbVariant const&) = delete;
    virtual ~ZbVariant();

    // Stores a copy of the datum of type td (its default value for null
    // data); swap nonzero exchanges the bytes with the caller's block
    // instead, which then holds the default value. keep zero drops the
    // attributes. An empty td is reported and gives 1, nothing changed; a
    // failure leaves the variant without a datum. skip is accepted for the
    // consistency check to come.
    MgErr SetContents(void const* data, TDR const& td, int32_t keep, int32_t skip, int32_t swap);
    // Copies (swap: exchanges) the datum into dst of type dstTD when the
    // types match, converts it when they are compatible, else 91 (91 too
    // without a datum). An empty dstTD is reported and gives 1.
    MgErr GetContents(void* dst, TDR const& dstTD, int32_t skip, int32_t swap) const;
    // Becomes a copy of src (datum, type, Boolean and attributes); a failure
    // leaves it without a datum. 1 for a null src.
    MgErr CopyFrom(ZbVariant const* src, int32_t skip);
    TDR const& GetType() const { return m_type; }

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
    // Frees the datum and its block; the type becomes empty.
    void FreeContents();

    TDR m_type;
    void* m_data = nullptr;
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
// The order of two variants, a null one the empty variant. Contents are not
// compared yet: 0 for the same variant or two empty ones, else an empty one
// sorts first and two others differ (1).
int32_t ZbVariantCompare(ZbVariant const* a, ZbVariant const* b);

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

// Owns a variant and destroys it with ZbVariantDestroy.
struct ZbVariantDeleter {
    void operator()(ZbVariant* variant) const { ZbVariantDestroy(variant); }
};
using ZbVariantPtr = std::unique_ptr<ZbVariant, ZbVariantDeleter>;
