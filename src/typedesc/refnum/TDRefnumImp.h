// The base of every refnum type descriptor (type code 0x70): its one field is
// the identity whose kind is the refnum kind. It gives every kind the flat
// and saved forms, interning, the 32-bit cookie datum with its reading,
// copying and conversions, and the comparison and sorting of refnum types;
// the kinds compare their identities in RefnumCmpTD.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TD.h"
#include "typedesc/refnum/TDOMIdImp.h"

inline constexpr TDTypeCode kRefnumCode = 0x70;

class TDRefnumImp : public TDImp {
public:
    // Shares the identity.
    TDRefnumImp(TDOMIdImpPtr const& rido, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr);
    // The flags, name and typedef of the whole flat descriptor; the kind's
    // constructor gives it its identity.
    TDRefnumImp(TDIter flat, uint32_t version);
    ~TDRefnumImp() override;

    TDOMIdImpPtr GetRIDo() const { return m_rido; }
    // 35 without identity.
    int32_t GetRIDoKind() const override;
    // Replaces the identity (an empty one too); 1, reported, and the
    // identity unchanged when both are there and their kinds differ.
    MgErr SetRIDo(TDOMIdImpPtr const& rido);

    TDTypeCode GetTypeCode() const final { return kRefnumCode; }
    uint32_t GetFlatTDSize(uint32_t options) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const override;
    // The descriptor's hash (cached) plus the identity's (cached by the
    // identity), so that edits of the identity are followed.
    uint32_t GetHashValue() const override;
    // The identities decide once the attributes are alike; a descriptor with
    // an identity and one without are different.
    bool IsSameAs(TDImp const& other) const override;
    void MemberCloneOrCheckOut(TDImpPtr& copy) const override;
    void MemberCheckIn(TDImpPtr& copy) const override;
    // The descriptor's bit and the identity's types'; a shared identity is
    // replaced by a private copy, never changed.
    int32_t UnephemeralizeTD(int32_t queryOnly) override;
    TDIter MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const override;
    // The identity's saved body; 42 without identity.
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    MgErr ConstructTD(TDDataReader* reader) override;
    int32_t DataSizeCore(int32_t) const override { return 4; }
    // Kinds up to 34.
    int32_t DefinedType(int32_t) const override;
    // count big-endian cookies; zeros for data of 0x06001FFF or older and for
    // a reader in error. The bytes the reader's input advanced.
    int32_t ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const override;
    MgErr CopyData(void const* src, void* dst, int32_t options, ZBContext* context) const override;
    MgErr CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const override;
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    // By kind, then by identity; names and typedefs take no part.
    int32_t CompareForSorting(TDImp const* other) const override;
    bool IsRefnum() const override { return true; }
    int32_t Traverse(TDVisitor visit, void* context, TDRecursePredicate recurse) override;

    // The comparison of two refnums of this kind; 0 here.
    virtual int32_t RefnumCmpTD(TDRefnumImp const* other, int32_t options) const;

private:
    // Gives the fresh copy the private copy or the interned form of the
    // identity (the copy's blank one of the same kind is replaced).
    void GiveRIDo(TDImpPtr& copy, TDOMIdImpPtr (TDOMIdImp::*how)() const) const;

    TDOMIdImpPtr m_rido;
};

// The comparison of two refnum types by their identities, of the kinds whose
// identity decides alone: 0x100 when either is missing, 0 for the same one;
// else the identities compared for refnums, relaxed under 0x2000 or 0x40000,
// with bit 0x2 cleared under 0x40000.
int32_t CmpRefnumRIDos(TDOMIdImpPtr const& mine, TDRefnumImp const* other, int32_t options);

// The flat refnum descriptor (behind its wrappers) has the kind at 4.
bool HasFlatRefnumKind(TDIter inner, RIDoKind kind);

// The refnum descriptor of a descriptor of type code 0x70; null for others.
// Only the refnum class answers IsRefnum, and only it marks its objects so.
inline TDRefnumImp const* AsRefnumImp(TDImp const* td) {
    return td && td->IsRefnumObject() ? static_cast<TDRefnumImp const*>(td) : nullptr;
}
