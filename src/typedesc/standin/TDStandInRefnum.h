// Refnums (0x70): the kind and the identity's parts, of which this stand-in
// knows the contained type of container kinds and the class and kind names
// of I/O and user-defined kinds. The identities of automation, object,
// IVI, event-registration and .NET refnums are kept as their flat bytes and
// have no saved form here.
#pragma once

#include <cstdint>
#include <vector>

#include "typedesc/standin/TDStandInImp.h"

class TDStandInRefnumImp final : public TDStandInImp<TDStandInRefnumImp> {
public:
    // Empty for the saved body; className presets an I/O or user-defined
    // class, samplix marks kind 21 as a Samplix refnum.
    explicit TDStandInRefnumImp(uint16_t kind, char const* className = nullptr, bool samplix = false);
    static TDImpPtr NewFromFlat(TDIter flat, uint32_t options, uint32_t version, bool samplix);

    TDTypeCode GetTypeCode() const override { return 0x70; }
    uint32_t GetFlatTDSize(uint32_t options) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const override;
    TDImpPtr NewInstance() const override;
    MgErr FlattenTDForSaving(TDDataWriter* writer, int32_t* index) const override;
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    MgErr ConstructTD(TDDataReader* reader) override;
    int32_t DataSizeCore(int32_t) const override { return 4; }
    int32_t DataShape(ShapeType shape) const override;
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    int32_t CompareForSorting(TDImp const* other) const override;
    int32_t Traverse(TDVisitor visit, void* context, TDRecursePredicate recurse) override;
    int32_t GetRIDoKind() const override { return m_kind; }

    bool IsRefnum() const override { return true; }
    bool IsContainerRef() const override;
    bool IsDataLogRef() const override { return m_kind == 1; }
    bool IsNotifierRef() const override { return m_kind == 17; }
    bool IsQueueRef() const override { return m_kind == 18; }
    bool IsUserEventRef() const override { return m_kind == 25; }
    bool IsFIFORef() const override { return m_kind == 33; }
    bool IsGenericRef() const override { return m_kind == 0; }
    bool IsOccurrenceRef() const override { return m_kind == 4; }
    bool IsTCPNetConnRef() const override { return m_kind == 5; }
    bool IsAutoRef() const override { return m_kind == 7; }
    bool IsZBObjRef() const override { return m_kind == 8; }
    bool IsPictraRef() const override { return m_kind == 11; }
    bool IsVisaRef() const override { return m_kind == 14; }
    bool IsIVIRef() const override { return m_kind == 15; }
    bool IsUserDefinedRef() const override { return m_kind == 20; }
    bool IsUserDefinedTagRef() const override { return m_kind == 21 && !m_samplix; }
    bool IsSamplixRef() const override { return m_kind == 21 && m_samplix; }
    bool IsUserDefinedTagFlattenRef() const override { return m_kind == 29; }
    bool IsAnyUserDefinedRefKind() const override { return m_kind == 20 || m_kind == 21 || m_kind == 29; }
    bool IsRefnumTag() const override { return m_kind == 21 || m_kind == 29; }
    bool IsEventRegRef() const override { return m_kind == 23; }
    bool IsDotNetRef() const override { return m_kind == 24; }
    bool IsCallbackRef() const override { return m_kind == 27; }

    // The contained type of a container kind (a datalog's record type).
    TDImp* GetContained() const { return m_contained.get(); }
    void SetContained(TDImpPtr const& td);

private:
    friend class TDStandInImp<TDStandInRefnumImp>;

    uint32_t MembersHash(uint32_t common) const;
    bool SameMembers(TDStandInRefnumImp const& o) const;
    void CopyMembers(TDStandInRefnumImp& c, TDStandInCopy how) const;
    void WriteFlatParts(TDIter outer, TDIter inner, uint32_t options) const;

    TDStandInRefnumImp(TDIter flat, uint32_t version, bool samplix);
    // Bytes of the identity after its kind word in the flat form.
    uint32_t IdentityBodySize() const;
    uint32_t IdentityHash() const;

    uint16_t m_kind;
    bool m_samplix;
    TDImpPtr m_contained;
    // The class and the kind name of I/O and user-defined identities.
    TDStandInPStr m_className;
    TDStandInPStr m_kindName;
    // The flat identity after its kind word, for the kinds kept as bytes.
    std::vector<uint8_t> m_opaque;
};
