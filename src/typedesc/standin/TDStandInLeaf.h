// The kinds whose parts are a few fixed fields after the header: void,
// Booleans, the string family (string, path, picture, tag, substring),
// C and Pascal strings, plain and aligned blocks, pointers and polymorphic
// VIs.
#pragma once

#include <cstdint>

#include "typedesc/standin/TDStandInImp.h"

class TDStandInLeafImp final : public TDStandInImp<TDStandInLeafImp> {
public:
    // An empty descriptor of the code for its saved body; field0 and field1
    // preset the fields that the factory reads itself (a tag's size word and
    // kind).
    TDStandInLeafImp(uint8_t code, int32_t field0 = 0, int32_t field1 = 0);
    static TDImpPtr NewFromFlat(TDIter flat, uint32_t options, uint32_t version);

    TDTypeCode GetTypeCode() const override;
    uint32_t GetFlatTDSize(uint32_t options) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const override;
    TDImpPtr NewInstance() const override;
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    MgErr ConstructTD(TDDataReader* reader) override;
    int32_t DataSizeCore(int32_t) const override;
    int32_t GetAlignment(int32_t n) const override;
    int32_t DataShape(ShapeType) const override;
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    int32_t CompareForSorting(TDImp const* other) const override;
    int32_t GetSizeField() const override { return IsStringBase() ? m_fields[0] : 0; }

    bool IsVoid() const override;
    bool IsStringBase() const override;
    bool IsString() const override;
    bool IsStringOnly() const override;
    bool IsSubStringOnly() const override;
    bool IsPict() const override;
    bool IsPath() const override;
    bool IsTag() const override;
    bool IsUserDefinedTag() const override;
    bool IsBool() const override;
    bool IsBoolU16() const override;
    bool IsPStr() const override;
    bool IsCStr() const override;
    bool IsSizedBlock() const override;
    bool IsBlock() const override;
    bool IsAlignedBlock() const override;
    bool IsPtr() const override;
    bool IsPolyVI() const override;

    // The Boolean's marker bit (flags bit 1) and 16-bit style (flags bit 4).
    void SetMarked(int32_t on);
    void SetU16Style(int32_t on);

private:
    friend class TDStandInImp<TDStandInLeafImp>;

    uint32_t MembersHash(uint32_t common) const;
    bool SameMembers(TDStandInLeafImp const& o) const;
    void CopyMembers(TDStandInLeafImp& c, TDStandInCopy how) const;
    void WriteFlatParts(TDIter outer, TDIter inner, uint32_t options) const;

    TDStandInLeafImp(uint8_t code, TDIter flat, uint32_t version);
    bool HasClassName(uint32_t version) const;

    uint8_t m_code;
    int32_t m_fields[2] = {0, 0};
    // A user-defined tag's class.
    TDStandInPStr m_className;
};
