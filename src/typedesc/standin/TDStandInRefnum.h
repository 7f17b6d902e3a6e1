// Refnums (0x70) of the kinds without a class of their own: the kind and the
// identity, of which this stand-in knows the class name of I/O kinds. The
// identities of IVI refnums are kept as their flat bytes and have no saved
// form here.
#pragma once

#include <cstdint>
#include <vector>

#include "typedesc/standin/TDStandInImp.h"

class TDStandInRefnumImp final : public TDStandInImp<TDStandInRefnumImp> {
public:
    // Empty for the saved body; className presets an I/O class.
    explicit TDStandInRefnumImp(uint16_t kind, char const* className = nullptr);
    static TDImpPtr NewFromFlat(TDIter flat, uint32_t options, uint32_t version);

    TDTypeCode GetTypeCode() const override { return 0x70; }
    uint32_t GetFlatTDSize(uint32_t options) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const override;
    TDImpPtr NewInstance() const override;
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    MgErr ConstructTD(TDDataReader* reader) override;
    int32_t DataSizeCore(int32_t) const override { return 4; }
    int32_t DataShape(ShapeType shape) const override;
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    int32_t CompareForSorting(TDImp const* other) const override;
    int32_t GetRIDoKind() const override { return m_kind; }

    bool IsRefnum() const override { return true; }
    bool IsPictraRef() const override { return m_kind == 11; }
    bool IsVisaRef() const override { return m_kind == 14; }
    bool IsIVIRef() const override { return m_kind == 15; }
// identities of IVI refnums are kept as their flat bytes and have no saved
// form here.

private:
    friend class TDStandInImp<TDStandInRefnumImp>;

    uint32_t MembersHash(uint32_t common) const;
    bool SameMembers(TDStandInRefnumImp const& o) const;
    void CopyMembers(TDStandInRefnumImp& c) const;
    void WriteFlatParts(TDIter outer, TDIter inner, uint32_t options) const;

    TDStandInRefnumImp(TDIter flat, uint32_t version);
    // Bytes of the identity after its kind word in the flat form.
    uint32_t IdentityBodySize() const;
    uint32_t IdentityHash() const;

    uint16_t m_kind;
    // The class name of I/O identities.
    TDStandInPStr m_className;
    // The flat identity after its kind word, for the kinds kept as bytes.
    std::vector<uint8_t> m_opaque;
};
