// The type descriptor base class. Every data type is described by an object
// of a subclass of TDImp. Descriptors are built private by one builder, then
// checked in (TypeManagerObjects.h): the interned copy is immutable and
// shared by every user of the type.
#pragma once

#include <cstdint>

#include "manager/MgErr.h"
#include "manager/zbstring.h"
#include "typedesc/TDIter.h"
#include "typedesc/TDKindPredicates.h"
#include "typedesc/TDName.h"
#include "typedesc/TDRefCountedPtr.h"
#include "typedesc/TDTypedef.h"

class FlatDataCacheHelper;
class TDDataReader;
class TDDataWriter;
class ZBContext;

typedef int32_t TDTypeCode;
// The shape argument of DataShape; its values belong to the kinds.
typedef int32_t ShapeType;

// Bits of the descriptor flags word.
enum : uint32_t {
    kTDCheckedIn = 0x1,  // the interned copy; ignored by hashing and equality
    kTDKindFlag2 = 0x2,  // kind-specific (Booleans)
    kTDEphemeral = 0x4,
    kTDFlag8 = 0x8,       // carried to and from flat flag 0x80
    kTDKindFlag16 = 0x10  // kind-specific (16-bit Booleans)
};

class TDImp : public TDRefCountedObj {
public:
    TDImp() = default;
    explicit TDImp(TDNameImpPtr const& name) : m_name(name) {}
    TDImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr) : m_name(name), m_typedef(typedefAttr) {}
    // From a flat descriptor: the flags, the name and, for a typedef wrapper,
    // the typedef, stepping over nested wrappers to the inner descriptor whose
    // name serves when the outside has none. version 0 is the current one.
    TDImp(TDIter flat, uint32_t version);
    ~TDImp() override = default;

    virtual TDTypeCode GetTypeCode() const = 0;
    // 4 plus the flat sizes of the name and typedef attributes.
    virtual uint32_t GetFlatTDSize(uint32_t options) const;
    // (flags & ~1) + name hash + typedef hash + code * code, cached.
    virtual uint32_t GetHashValue() const;
    virtual bool IsSameAs(TDImp const& other) const;
    // A new private object of the same class.
    virtual TDImpPtr NewInstance() const = 0;
    // Give the fresh copy of this descriptor private (clone) or interned
    // (check-in) attributes and parts and the flags with bit 0 cleared or set.
    virtual void MemberCloneOrCheckOut(TDImpPtr& copy) const;
    virtual void MemberCheckIn(TDImpPtr& copy) const;
    virtual bool HasEnum() const { return false; }
    virtual bool HasUnits() const { return false; }
    // The previous ephemeral bit (4 or 0); sets it unless queryOnly. Never on
    // a function signature: 0 and a report.
    virtual int32_t EphemeralizeTD(int32_t queryOnly);
    // With queryOnly the ephemeral bit; else clears it (not on a function
    // signature, which gives 0) and returns the previous one.
    virtual int32_t UnephemeralizeTD(int32_t queryOnly);
    virtual MgErr FlattenTDPartsForSaving(TDDataWriter*) const { return mgNoErr; }
    virtual MgErr ConstructTD(TDDataReader*);
    virtual MgErr ConvertTDIndicesToTDImpPtrs(FlatDataCacheHelper*) const { return mgNoErr; }
    virtual int32_t DataSizeCore(int32_t n) const = 0;
    virtual int32_t GetAlignment(int32_t n) const { return DataSizeCore(n); }
    // The offset rounded up to GetAlignment, capped at 8.
    virtual int32_t AlignDatumCore(int32_t offset, int32_t n) const;
    virtual int32_t DefinedType(int32_t) const { return 1; }
    // Clears the datum unless flag is set.
    virtual MgErr InflateDefData(void* data, int32_t flag) const;
    virtual int32_t DeflateData(void*, void*, int32_t) const { return 0; }
    virtual int32_t DataShape(ShapeType) const { return 0; }
    virtual int32_t ShrinkData(void*, void*, int32_t) const { return 0; }
    // Copies one numeric datum; 1 with a report for other kinds.
    virtual MgErr CopyData(void const* src, void* dst, int32_t options, ZBContext* context) const;
    // Clears the datum.
    virtual MgErr ResetToDefaultData(void* data) const;
    // 0x100 when the type codes differ; kinds compare their parts.
    virtual int32_t CmpTD(TDImp const* other, int32_t options) const;
    virtual int32_t CompareForSorting(TDImp const*) const { return 0; }

#define TD_DECLARE_PREDICATE(name) \
    virtual bool name() const { return false; }
    TD_FORWARDED_KIND_PREDICATES(TD_DECLARE_PREDICATE)
    TD_CONTAINER_KIND_PREDICATES(TD_DECLARE_PREDICATE)
#undef TD_DECLARE_PREDICATE
    virtual bool IsErrorCluster(int32_t) const { return false; }

    virtual int32_t DoesWaveformHaveTimestamp() const { return 0; }
    virtual void SetContext(ZBContext*) {}

    // The name as a Pascal string, or null.
    ConstPStr GetName() const { return m_name ? m_name->GetName() : nullptr; }
    bool HasName() const { return static_cast<bool>(m_name); }
    bool HasTypedef() const { return static_cast<bool>(m_typedef); }
    TDNameImpPtr GetNameImpPtr() const { return m_name; }
    TDTypedefImpPtr GetTypedefImpPtr() const { return m_typedef; }
    // A C string; empty or null removes the name. 2 when no name can be made.
    MgErr SetName(char const* name);
    MgErr SetNamePStr(ConstPStr name);
    MgErr SetNameImpPtr(TDNameImpPtr const& name);
    MgErr SetTypedefImpPtr(TDTypedefImpPtr const& typedefAttr);
    MgErr RemoveName();
    MgErr RemoveTypedef();

    uint32_t GetFlags() const { return m_flags; }
    bool IsCheckedIn() const { return (m_flags & kTDCheckedIn) != 0; }
    int32_t GetFlag8() const { return (m_flags & kTDFlag8) ? 1 : 0; }
    void SetFlag8(int32_t on);

protected:
    TDImp(TDImp const& other) = default;

    void InvalidateHash() { m_hashValid = 0; }

    mutable uint32_t m_hash = 0;
    mutable uint32_t m_hashValid = 0;
    TDNameImpPtr m_name;
    TDTypedefImpPtr m_typedef;
    uint32_t m_flags = 0;
};

// A descriptor holder with the record index of the saved form (-1 when made
// from a bare descriptor).
class TDSavedImpPtr : public TDImpPtr {
public:
    TDSavedImpPtr() = default;
    TDSavedImpPtr(TDImp* p) : TDImpPtr(p) {}
    TDSavedImpPtr(TDImpPtr const& p, int32_t index) : TDImpPtr(p), m_index(index) {}

    int32_t GetIndex() const { return m_index; }

private:
    int32_t m_index = -1;
};
