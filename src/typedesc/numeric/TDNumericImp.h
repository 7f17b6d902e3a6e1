// The bases of the numeric descriptors: TDNumericImp, the common base of
// everything numeric, and TDBasicNumericImp, which holds what the integer,
// floating-point and complex leaves share: the enumeration and units
// attributes, their parts of the flat and saved forms, hashing, identity,
// datum size, alignment and the copy of one datum.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TD.h"
#include "typedesc/core/descriptor/TDEnum.h"
#include "typedesc/core/descriptor/TDUnits.h"

class TDNumericImp : public TDImp {
public:
    TDNumericImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr) : TDImp(name, typedefAttr) {}
    TDNumericImp(TDIter flat, uint32_t version) : TDImp(flat, version) {}

    bool IsNumeric() const override { return true; }
};

class TDBasicNumericImp : public TDNumericImp {
public:
    // Any attribute may be null.
    TDBasicNumericImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr, TDEnumImpPtr const& enumAttr,
                      TDUnitsImpPtr const& unitsAttr);
    // From the whole flat descriptor (typedef wrappers included), which must
    // lie within the iterator's bytes: flags, name and typedef, and the
    // enumeration of an inner code 0x15 to 0x17 or the units of 0x19 to 0x1E.
    TDBasicNumericImp(TDIter flat, uint32_t version);
    // Destroys the units, then the enumeration, then the common members.
    ~TDBasicNumericImp() override = default;

    TDEnumImpPtr GetEnumImpPtr() const { return m_enum; }
    TDUnitsImpPtr GetUnitsImpPtr() const { return m_units; }
    // Clear the cached hash, then store the attribute (null removes it). An
    // attribute the leaf's kind cannot carry is refused with 1 and not
    // stored: its code could not show it, nor its flat form hold it.
    MgErr SetEnumImpPtr(TDEnumImpPtr const& enumAttr);
    MgErr SetUnitsImpPtr(TDUnitsImpPtr const& unitsAttr);
    MgErr RemoveEnum() { return SetEnumImpPtr(TDEnumImpPtr()); }
    MgErr RemoveUnits() { return SetUnitsImpPtr(TDUnitsImpPtr()); }
    bool HasEnum() const override { return static_cast<bool>(m_enum); }
    bool HasUnits() const override { return static_cast<bool>(m_units); }

    // The common size plus the attributes' parts.
    uint32_t GetFlatTDSize(uint32_t options) const override;
    // The attributes' saved parts and the common part; nothing when the
    // writer has the descriptor already.
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const override;
    // The common hash plus the attributes' hashes, cached.
    uint32_t ComputeHash() const override;
    // The common parts, then both attributes: present on both or neither,
    // and the same.
    bool IsSameAs(TDImp const& other) const override;
    void MemberCloneOrCheckOut(TDImpPtr& copy) const override;
    void MemberCheckIn(TDImpPtr& copy) const override;
    // The common flat form with the attribute's part at offset 4 of the
    // descriptor behind the typedef wrappers.
    TDIter MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const override;
    // The enumeration's saved part, then the units'.
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    // The body of a saved record: a descriptor made for a record of an
    // attribute code holds an empty attribute, which the record's replaces;
    // an attribute that cannot be read is dropped.
    MgErr ConstructTD(TDDataReader* reader) override;
    // The numeric size table's entry of the code.
    int32_t DataSizeCore(int32_t) const override;
    // The lowest set bit of the size, of one component for the complex kinds.
    int32_t GetAlignment(int32_t) const override;
    // The differences from other (not null) as the options ask: 0x100 for
    // a type that is not numeric, 0x800 units, 0x80 enumeration items, 0x10
    // a conversion needed, 0x01 integers of one width that differ in sign.
    // Options: 0x100 ignores an enumeration on one side only and lets a
    // plain UInt32 match a refnum; 0x4000 ignores units on one side only;
    // 0x80000 skips the units when this side's hold a negative unit code.
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    // Without enumeration first, then by the enumerations; without units
    // first, then by the units.
    int32_t CompareForSorting(TDImp const* other) const override;
    // Into any numeric type, an enumeration, dynamic data or a user-defined
    // refnum (TDNumericConvert.cpp); 1, reported, when either side is not
    // numeric.
    MgErr CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const override;
    // Runs between plain numbers in one loop; others datum by datum.
    MgErr CopyDataConvertRun(TDImp const* dst, void const* src, void* dstData, int32_t n,
                             int32_t options) const override;
    bool IsBasicNumeric() const override { return true; }

    // Copies one datum of this type.
    virtual void CopyNumericData(void const* src, void* dst) const;

private:
    template <class Ptr>
    MgErr SetAttribute(Ptr& field, Ptr const& attr, bool (*carries)(TDTypeCode));
    // Gives the fresh copy (of this class) copies of the attributes.
    void GiveAttributes(TDImpPtr& copy, TDEnumImpPtr (*enumCopy)(TDEnumImp const*),
                        TDUnitsImpPtr (*unitsCopy)(TDUnitsImp const*)) const;

    TDEnumImpPtr m_enum;
    TDUnitsImpPtr m_units;
};
