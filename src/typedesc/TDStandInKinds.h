// Stand-ins for the descriptor kinds whose own classes are not built yet:
// numbers, composites, scalars and strings, measurement data and refnums.
// Each has the kind's type code, datum size, flat form and saved form, and
// the predicates and parts that walks and comparisons read. The descriptor
// factory alone creates them, from the classes their family enters in the
// kind table, where the kinds' own classes replace them. Every flat
// constructor reads within the bytes its iterator gives; the NewFromFlat
// functions answer null for bytes that do not hold the kind.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "typedesc/FlatTD.h"
#include "typedesc/TD.h"
#include "typedesc/TDEnum.h"
#include "typedesc/TDUnits.h"

// A Pascal string held by value; empty means none.
using TDStandInPStr = std::vector<uint8_t>;

// How a stand-in's parts go into a copy: cloned, or checked in with it.
enum class TDStandInCopy { kClone, kCheckIn };

// The plumbing all stand-ins share over the kind's own members: equality
// asks the common part, then the kind's SameMembers of another of its
// class; the hash adds the kind's MembersHash to the common one, cached;
// copies and interning copy the kind's members through CopyMembers; the
// flat form is the common header with the kind's WriteFlatParts after it.
template <class Kind>
class TDStandInImp : public TDImp {
public:
    // The kind writes its parts into the descriptor behind the typedef
    // wrappers (inner); flags it keeps on the outermost header go to outer.
    TDIter MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const final {
        TDIter const outer = TDImp::MakeFlatTD(it, allocate, options);
        if (outer)
            Self().WriteFlatParts(outer, SkipTypedefWrappers(outer), options);
        return outer;
    }
    uint32_t GetHashValue() const override {
        if (!m_hashValid)
            m_hash = Self().MembersHash(TDImp::GetHashValue());
        return m_hash;
    }
    bool IsSameAs(TDImp const& other) const override {
        if (!TDImp::IsSameAs(other))
            return false;
        auto const* o = dynamic_cast<Kind const*>(&other);
        return o && Self().SameMembers(*o);
    }
    void MemberCloneOrCheckOut(TDImpPtr& copy) const override {
        TDImp::MemberCloneOrCheckOut(copy);
        if (copy)
            Self().CopyMembers(static_cast<Kind&>(*copy), TDStandInCopy::kClone);
    }
    void MemberCheckIn(TDImpPtr& copy) const override {
        TDImp::MemberCheckIn(copy);
        if (copy)
            Self().CopyMembers(static_cast<Kind&>(*copy), TDStandInCopy::kCheckIn);
    }

protected:
    TDStandInImp() = default;
    TDStandInImp(TDIter flat, uint32_t version) : TDImp(flat, version) {}

private:
    Kind const& Self() const { return static_cast<Kind const&>(*this); }
};

// The integer, floating-point and complex kinds (codes 1 to 14, with 0x10
// added while an enumeration or units attribute is attached).
class TDStandInNumericImp final : public TDStandInImp<TDStandInNumericImp> {
public:
    // The kind of the plain code 1 to 14; a saved code of 0x15 to 0x17 or
    // 0x19 to 0x1E reads its attribute in ConstructTD.
    explicit TDStandInNumericImp(uint8_t savedCode);
    static TDImpPtr NewFromFlat(TDIter flat, uint32_t options, uint32_t version);

    TDTypeCode GetTypeCode() const override;
    uint32_t GetFlatTDSize(uint32_t options) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const override;
    TDImpPtr NewInstance() const override;
    bool HasEnum() const override { return static_cast<bool>(m_enum); }
    bool HasUnits() const override { return static_cast<bool>(m_units); }
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    MgErr ConstructTD(TDDataReader* reader) override;
    int32_t DataSizeCore(int32_t) const override;
    int32_t CompareForSorting(TDImp const* other) const override;
    bool IsNumeric() const override { return true; }
    bool IsBasicNumeric() const override { return true; }

    // Copies one datum.
    void CopyNumericData(void const* src, void* dst) const;
    TDEnumImpPtr GetEnum() const { return m_enum; }
    TDUnitsImpPtr GetUnits() const { return m_units; }
    void SetEnum(TDEnumImpPtr const& e);
    void SetUnits(TDUnitsImpPtr const& u);

private:
    friend class TDStandInImp<TDStandInNumericImp>;

    uint32_t MembersHash(uint32_t common) const;
    bool SameMembers(TDStandInNumericImp const& o) const;
    void CopyMembers(TDStandInNumericImp& c, TDStandInCopy how) const;
    void WriteFlatParts(TDIter outer, TDIter inner, uint32_t options) const;

    TDStandInNumericImp(TDIter flat, uint32_t version);
    TDEnumImp const* WrittenEnum() const;
    TDUnitsImp const* WrittenUnits() const;

    uint8_t m_plainCode;
    uint8_t m_savedCode;
    TDEnumImpPtr m_enum;
    TDUnitsImpPtr m_units;
};

// The kinds whose parts are a few fixed fields after the header: void,
// Booleans, the string family (string, path, picture, tag, substring),
// C and Pascal strings, variants, plain and aligned blocks, pointers,
// external data and polymorphic VIs.
class TDStandInLeafImp final : public TDStandInImp<TDStandInLeafImp> {
public:
    // An empty descriptor of the code for its saved body; field0 and field1
    // preset the fields that the factory reads itself (a tag's size word and
    // kind, an external-data kind).
    TDStandInLeafImp(uint8_t code, int32_t field0 = 0, int32_t field1 = 0);
    static TDImpPtr NewFromFlat(TDIter flat, uint32_t options, uint32_t version);
    // The string of variable size with no name and no typedef.
    static TDImpPtr NewVariableString();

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
    bool IsZbVariant() const override;
    bool IsSizedBlock() const override;
    bool IsBlock() const override;
    bool IsAlignedBlock() const override;
    bool IsPtr() const override;
    bool IsExtData() const override;
    bool IsOleVariant() const override;
    bool IsIDispatch() const override;
    bool IsIUnknown() const override;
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

// The containers of one element: arrays (0x40, 0x41, 0x4F) with their
// declared dimension sizes, type and void blocks (0x61, 0x62), repeated
// blocks (0x64) with their count, and pointers to a type (0x83).
class TDStandInSingleImp final : public TDStandInImp<TDStandInSingleImp> {
public:
    // Empty; an array has one variable dimension.
    explicit TDStandInSingleImp(uint8_t code);
    static TDImpPtr NewFromFlat(TDIter flat, uint32_t options, uint32_t version);

    TDTypeCode GetTypeCode() const override { return m_code; }
    uint32_t GetFlatTDSize(uint32_t options) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const override;
    TDImpPtr NewInstance() const override;
    MgErr FlattenTDForSaving(TDDataWriter* writer, int32_t* index) const override;
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    MgErr ConstructTD(TDDataReader* reader) override;
    int32_t ConvertTDIndicesToTDImpPtrs(FlatDataCacheHelper* helper) const override;
    int32_t DataSizeCore(int32_t n) const override;
    int32_t GetAlignment(int32_t n) const override;
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    int32_t CompareForSorting(TDImp const* other) const override;
    int32_t Traverse(TDVisitor visit, void* context, TDRecursePredicate recurse) override;
    TDImp* GetEltTDImp() const override { return m_elt.get(); }
    int32_t GetFixedSizeProduct() const override;

    bool IsContainer() const override { return true; }
    bool IsSingleContainer() const override { return true; }
    bool IsArrayBase() const override;
    bool IsArray() const override;
    bool IsArrayOnly() const override;
    bool IsSubArrayOnly() const override;
    bool IsArrayDataPtr() const override;
    bool IsTypeBlock() const override { return m_code == 0x61; }
    bool IsVoidBlock() const override { return m_code == 0x62; }
    bool IsRepeatedBlock() const override { return m_code == 0x64; }
    bool IsPtrTo() const override { return m_code == 0x83; }

    void SetElt(TDImpPtr const& elt);
    void SetDims(std::vector<int32_t> const& dims);
    void SetCount(uint32_t count);

private:
    friend class TDStandInImp<TDStandInSingleImp>;

    uint32_t MembersHash(uint32_t common) const;
    bool SameMembers(TDStandInSingleImp const& o) const;
    void CopyMembers(TDStandInSingleImp& c, TDStandInCopy how) const;
    void WriteFlatParts(TDIter outer, TDIter inner, uint32_t options) const;

    TDStandInSingleImp(uint8_t code, TDIter flat, uint32_t version);
    // The offset of the element in the flat form, after the header.
    uint32_t EltOffset() const;

    uint8_t m_code;
    TDImpPtr m_elt;
    std::vector<int32_t> m_dims;
    uint32_t m_count = 0;
};

// The containers of an ordered element list: clusters (0x50) and function
// signatures (0xF0), which add their flags, header flags, one connector
// entry per element, a time stamp and the connector map.
class TDStandInMultiImp final : public TDStandInImp<TDStandInMultiImp> {
public:
    explicit TDStandInMultiImp(uint8_t code);
    static TDImpPtr NewFromFlat(TDIter flat, uint32_t options, uint32_t version);

    TDTypeCode GetTypeCode() const override { return m_code; }
    uint32_t GetFlatTDSize(uint32_t options) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const override;
    TDImpPtr NewInstance() const override;
    MgErr FlattenTDForSaving(TDDataWriter* writer, int32_t* index) const override;
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    MgErr ConstructTD(TDDataReader* reader) override;
    int32_t ConvertTDIndicesToTDImpPtrs(FlatDataCacheHelper* helper) const override;
    int32_t DataSizeCore(int32_t n) const override;
    int32_t GetAlignment(int32_t n) const override;
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    int32_t CompareForSorting(TDImp const* other) const override;
    int32_t Traverse(TDVisitor visit, void* context, TDRecursePredicate recurse) override;
    int32_t GetNumElts() const override { return static_cast<int32_t>(m_elts.size()); }
    TDImp* GetEltTDImpAt(uint32_t i) const override { return i < m_elts.size() ? m_elts[i].get() : nullptr; }
    uint32_t GetSignatureFlags() const override { return m_sigFlags; }

    bool IsContainer() const override { return true; }
    bool IsMultiContainer() const override { return true; }
    bool IsClust() const override { return m_code == 0x50; }
    bool IsFunction() const override { return m_code == 0xF0; }

    // Appends an element, and for a function its connector entry.
    void AppendElt(TDImpPtr const& elt, uint16_t entry = 0);
    // Replaces element i; nothing for an index past the elements.
    void SetEltAt(uint32_t i, TDImpPtr const& elt);
    void SetSignatureFlags(uint16_t flags);
    // The header flags of a function: 0x800 carries the time stamp, 0x100,
    // 0x200 and 0x400 are stored for their users.
    void SetHeaderFlags(uint16_t flags);
    void SetTimeStamp(uint32_t seconds, uint32_t millis);
    // Adds a value to the connector map of element i (no duplicates); values
    // from 255 on cannot be saved and are not added.
    void AddThrall(uint16_t i, uint16_t value);

private:
    friend class TDStandInImp<TDStandInMultiImp>;

    uint32_t MembersHash(uint32_t common) const;
    bool SameMembers(TDStandInMultiImp const& o) const;
    void CopyMembers(TDStandInMultiImp& c, TDStandInCopy how) const;
    void WriteFlatParts(TDIter outer, TDIter inner, uint32_t options) const;

    using ThrallMap = std::map<uint16_t, std::vector<uint16_t>>;

    TDStandInMultiImp(uint8_t code, TDIter flat, uint32_t options, uint32_t version, bool* ok);
    bool HasTimeStamp() const { return (m_headerFlags & 0x800) != 0; }
    // Bytes of the connector map in the saved form, and its 16-bit total.
    uint32_t ThrallSavedSize() const;
    uint32_t ThrallTotal() const;
    MgErr ReadThralls(TDDataReader* reader);

    uint8_t m_code;
    std::vector<TDImpPtr> m_elts;
    uint16_t m_sigFlags = 0;
    uint16_t m_headerFlags = 0;
    std::vector<uint16_t> m_thrall;
    uint32_t m_time[2] = {0, 0};
    ThrallMap m_thrallMap;
};

// Measurement data (0x54): the flavor and the cluster that carries a value.
class TDStandInMeasureDataImp final : public TDStandInImp<TDStandInMeasureDataImp> {
public:
    explicit TDStandInMeasureDataImp(int16_t flavor);
    static TDImpPtr NewFromFlat(TDIter flat, uint32_t options, uint32_t version);

    TDTypeCode GetTypeCode() const override { return 0x54; }
    uint32_t GetFlatTDSize(uint32_t options) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const override;
    TDImpPtr NewInstance() const override;
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    MgErr ConstructTD(TDDataReader* reader) override;
    int32_t DataSizeCore(int32_t n) const override;
    int32_t GetAlignment(int32_t n) const override;
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    int32_t CompareForSorting(TDImp const* other) const override;
    int32_t GetFlavor() const override { return m_flavor; }

    bool IsMDT() const override { return true; }
    bool IsTimestamp() const override { return m_flavor == 6; }
    bool IsDigitalTable() const override { return m_flavor == 7; }
    bool IsDigitalWaveform() const override { return m_flavor == 8; }
    bool IsRapidelDynamic() const override { return m_flavor == 9; }
    bool IsAnyWaveform() const override;
    bool IsAnalogWaveform() const override;
    bool IsFloat64Waveform() const override { return m_flavor == 3; }
    bool IsOldFloat64Waveform() const override { return m_flavor == 1; }

    void SetCarriedCluster(TDImpPtr const& cluster);

private:
    friend class TDStandInImp<TDStandInMeasureDataImp>;

    uint32_t MembersHash(uint32_t common) const;
    bool SameMembers(TDStandInMeasureDataImp const& o) const;
    void CopyMembers(TDStandInMeasureDataImp& c, TDStandInCopy how) const;
    void WriteFlatParts(TDIter outer, TDIter inner, uint32_t options) const;

    TDStandInMeasureDataImp(TDIter flat, uint32_t version);

    int16_t m_flavor;
    TDImpPtr m_cluster;
};

// Refnums (0x70): the kind and the identity's parts, of which this stand-in
// knows the contained type of container kinds and the class and kind names
// of I/O and user-defined kinds. The identities of automation, object,
// IVI, event-registration and .NET refnums are kept as their flat bytes and
// have no saved form here.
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
