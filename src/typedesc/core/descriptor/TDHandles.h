// Descriptor handles. Code outside the descriptor classes reaches descriptors
// only through them. TDR is the value handle on a (usually interned)
// descriptor; TDW the writable handle on a private one that a builder shapes.
// Every operation is null-safe: on an empty handle it returns a fixed neutral
// value (type code 255, error 42, false, null) instead of failing.
#pragma once

#include <cstdint>
#include <utility>

#include "manager/report/DebugStream.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TD.h"
#include "typedesc/core/descriptor/TDName.h"
#include "typedesc/core/descriptor/TDTypedef.h"

class BinDataReader;
class TDDataWriter;
class TDW;

inline constexpr TDTypeCode kEmptyTDTypeCode = 255;

class TDR {
public:
    TDR() = default;
    // Holds the descriptor when keep is nonzero, else nothing.
    TDR(TDImpPtr const& imp, int32_t keep) : m_imp(keep ? imp : TDImpPtr()) {}
    // The same, taking over the holder's count.
    TDR(TDImpPtr&& imp, int32_t keep) {
        if (keep)
            m_imp.TakeFrom(imp);
    }
    // Checks the writable handle's descriptor in and holds the interned one.
    TDR(TDW const& w);

    TDImpPtr const& GetTDImpPtr() const { return m_imp; }
    // A view's handle on a descriptor that a counted holder keeps: borrowed
    // into an empty handle without a count, and forgotten before the handle
    // goes (TDRefCountedPtr::Borrow).
    void Borrow(TDImp* imp) { m_imp.Borrow(imp); }
    void ForgetBorrowed() { m_imp.ForgetBorrowed(); }
    bool IsEmpty() const { return !m_imp; }
    // The same descriptor object (two empty handles are equal).
    bool operator==(TDR const& other) const { return m_imp == other.m_imp; }

    TDTypeCode GetTypeCode() const { return m_imp ? m_imp->GetTypeCode() : kEmptyTDTypeCode; }
    int32_t DataSizeCore(int32_t n) const { return m_imp ? m_imp->DataSizeCore(n) : 0; }
    int32_t AlignDatumCore(int32_t offset, int32_t n) const {
        return m_imp ? m_imp->AlignDatumCore(offset, n) : offset;
    }
    int32_t DefinedType(int32_t n) const { return m_imp ? m_imp->DefinedType(n) : 0; }
    MgErr InflateDefData(void* data, int32_t flag) const { return m_imp ? m_imp->InflateDefData(data, flag) : 1; }
    int32_t DeflateData(void* start, void* end, int32_t flag) const {
        return m_imp ? m_imp->DeflateData(start, end, flag) : 0;
    }
    // Over one datum: data up to data + DataSizeCore(0).
    int32_t DeflateData(void* data, int32_t flag) const;
    int32_t DataShape1() const { return m_imp ? m_imp->DataShape(1) : 0; }
    int32_t DataShape0() const { return m_imp ? m_imp->DataShape(0) : 0; }
    // Only for start < end and a size that is a multiple of 4; else 0.
    int32_t ShrinkData(uint32_t size, void* start, void* end, int32_t flag) const;
    // 1 for a null pointer, else 42 for an empty handle.
    MgErr CopyData(void const* src, void* dst, ZBContext* context, int32_t options) const;
    MgErr ResetToDefaultData(void* data) const;
    // Only while *err is 0; else 0.
    int32_t ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const;
    // Converts a datum of this type into one of dst's type (TDDataOps.cpp);
    // 1 for a null data pointer, 42 when either handle is empty.
    MgErr CopyDataConvert(TDR const& dst, void const* srcData, void* dstData, int32_t options) const;

    bool HasName() const { return m_imp && m_imp->HasName(); }
    bool HasTypedef() const { return m_imp && m_imp->HasTypedef(); }
    ConstPStr GetName() const { return m_imp ? m_imp->GetName() : nullptr; }
    bool HasEnum() const { return m_imp && m_imp->HasEnum(); }
    bool HasUnits() const { return m_imp && m_imp->HasUnits(); }
    bool IsEphemeral() const { return m_imp && m_imp->UnephemeralizeTD(1) != 0; }
    int32_t GetFlag8() const { return m_imp ? m_imp->GetFlag8() : 0; }
    uint32_t GetFlatTDSize(uint32_t options) const { return m_imp ? m_imp->GetFlatTDSize(options) : 0; }
    // Clears GetFlatTDSize bytes at the buffer, which must have room for
    // them, and writes the flat form there; the buffer for an empty handle,
    // null for a null buffer or a failure (TDFlatForm.cpp).
    uint8_t* MakeFlatTD(uint8_t* buffer, uint32_t options) const;
    // The flat form in a new pointer block (the caller's); null when empty.
    uint8_t* NewFlatTD(uint32_t options) const;
    // The saved form through the writer; 42 for an empty handle. *index
    // receives the record index (TDSaved.cpp).
    MgErr FlattenTDForSaving(TDDataWriter* writer, int32_t* index) const;
    // Adds the record bytes to *size; 42 for an empty handle.
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer) const;

    // The attributes as read-only handles, null when absent.
    TDRName GetNameAttribute() const;
    TDRTypedef GetTypedefAttribute() const;

#define TD_FORWARD_PREDICATE(name) \
    bool name() const { return m_imp && m_imp->name(); }
    TD_FORWARDED_KIND_PREDICATES(TD_FORWARD_PREDICATE)
#undef TD_FORWARD_PREDICATE
    bool IsErrorCluster(int32_t n) const { return m_imp && m_imp->IsErrorCluster(n); }
    int32_t DoesWaveformHaveTimestamp() const { return m_imp ? m_imp->DoesWaveformHaveTimestamp() : 0; }

    // 0 for the same descriptor or two empty handles, 0x100 when only one is
    // empty; else CmpTDs.
    int32_t CmpTD(TDR const& other, int32_t options) const;
    // As CmpTD, comparing by CmpTDsUnwrappingClusters.
    int32_t CmpTDUnwrappingClusters(TDR const& other) const;
    // CompareTDAttributes; 0 for the same descriptor or an empty handle.
    int32_t CompareForSorting(TDR const& other) const;

    // Walks over the descriptor tree (TDTraverse.cpp); false, or null, for
    // an empty handle.
    bool ContainsClusterData() const;
    bool ContainsFloatData() const;
    // Integers of that many bits.
    bool ContainsIntOfSizeData(int32_t bits) const;
    bool ContainsTypeThatShowsPropAndMethMenu() const;
    bool ContainsBoundedOrFixed() const;
    bool ContainsBoolean() const;
    bool ContainsRefnum() const;
    // With timestamps true, 6 when a timestamp is found; else the flavor of
    // the first measurement data of nonzero flavor; 0 when none.
    int32_t ContainsMeasureData(int32_t timestamps) const;
    bool ContainsZBVariantInData() const;
    bool IsNumericOnlyNoComplex() const;
    bool ContainsTypedef() const;
    // True also without typedefs; false for an empty handle.
    bool HasOnlyPathizedTypedefs() const;
    ZBContext* GetContext() const;
    void SetContextRecursive(ZBContext* context) const;

protected:
    TDImpPtr m_imp;
};

// A read-only handle that keeps only checked-in descriptors.
class TDRConst : public TDR {
public:
    TDRConst() = default;
    TDRConst(TDImpPtr const& imp, int32_t keep) : TDR(imp, keep && imp && imp->IsCheckedIn()) {}
    TDRConst(TDImpPtr const& imp, int32_t keep, int32_t) : TDRConst(imp, keep) {}
    TDRConst(TDImpPtr&& imp, int32_t keep) : TDR(std::move(imp), keep && imp && imp->IsCheckedIn()) {}
    TDRConst(TDImpPtr&& imp, int32_t keep, int32_t) : TDRConst(std::move(imp), keep) {}
};

// A writable handle: keeps only private descriptors.
class TDW : public TDR {
public:
    TDW() = default;
    TDW(TDImpPtr const& imp, int32_t keep) : TDR(imp, keep && imp && !imp->IsCheckedIn()) {}
    TDW(TDImpPtr const& imp, int32_t keep, int32_t) : TDW(imp, keep) {}
    TDW(TDImpPtr&& imp, int32_t keep) : TDR(std::move(imp), keep && imp && !imp->IsCheckedIn()) {}
    TDW(TDImpPtr&& imp, int32_t keep, int32_t) : TDW(std::move(imp), keep) {}
    // A writable copy of the handle's descriptor; empty for an empty handle.
    explicit TDW(TDR const& r);

    // 42 on an empty handle for every operation with an error code.
    MgErr SetName(char const* name);
    MgErr SetNamePStr(ConstPStr name);
    MgErr SetName(TDRName const& name);
    MgErr RemoveName();
    MgErr SetTypedef(TDRTypedef const& typedefAttr);
    MgErr RemoveTypedef();
    // The previous ephemeral bit; 0 on an empty handle.
    int32_t EphemeralizeTD();
    int32_t UnephemeralizeTD();
    MgErr SetFlag8(int32_t on);
    // As TDR::CopyDataConvert; into a variant with this descriptor checked in.
    MgErr CopyDataConvert(TDR const& dst, void const* srcData, void* dstData, int32_t options) const;
    // Gives every typedef in the tree the file its VI has in the context: 1
    // for a null context, 42 for an empty handle or a typedef whose VI is not
    // loaded (TDTraverse.cpp).
    MgErr ProcessTypedefPath(ZBContext* context);
    // Clears the files of all typedefs in the tree; 42 for an empty handle.
    MgErr RemoveTypedefPath();

    // Writable copies of the attributes, null when absent; set them back to
    // change the descriptor.
    TDWName GetNameAttribute() const;
    TDWTypedef GetTypedefAttribute() const;
};

// The handles of no particular kind, empty by default: a descriptor of any
// kind, checked in (TDRAny) or private (TDWAny), when keep is nonzero.
class TDRAny : public TDRConst {
public:
    TDRAny() = default;
    TDRAny(TDImpPtr const& imp, int32_t keep) : TDRConst(imp, keep) {}
};

class TDWAny : public TDW {
public:
    TDWAny() = default;
    TDWAny(TDImpPtr const& imp, int32_t keep) : TDW(imp, keep) {}
};

// The empty descriptor handle.
extern TDR const gNullTD;

// "[TD "name"]".
DebugStream& operator<<(DebugStream& s, TDR const& td);
DebugStream& operator<<(DebugStream&& s, TDR const& td);
