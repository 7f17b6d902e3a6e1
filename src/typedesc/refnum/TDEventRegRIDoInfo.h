// Event records: the events an event-registration identity lists, each a
// kind word, a code word and a type. Records are reference-counted and
// interned in a dictionary of their own once checked in; an interned record
// holds an interned type and never changes. TDREventRegRIDoInfo is the root
// handle, TDREventRegRIDoInfoConst holds interned records and
// TDWEventRegRIDoInfo private ones.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "typedesc/core/refcount/Dictionary.h"
#include "typedesc/core/refcount/HashCache.h"
#include "typedesc/core/descriptor/TD.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/flat/TDIter.h"
#include "typedesc/core/refcount/TDRefCountedPtr.h"

class TDDataReader;
class TDDataWriter;
class ZBContext;

// Bytes of a record's header in the flat form, where its type begins.
inline constexpr uint32_t kEventRecordHeaderSize = 8;

class TDEventRegRIDoInfoImp : public TDRefCountedObj {
public:
    TDEventRegRIDoInfoImp(int16_t kind, uint32_t code, TDImpPtr const& type)
        : m_kind(kind), m_code(code), m_type(type) {}
    // The flat record at flat within [flat, end): the kind at 2, the code at
    // 4 and the type's flat descriptor at 8. Without a whole descriptor
    // there, or one that does not build, the record has no type.
    TDEventRegRIDoInfoImp(uint8_t const* flat, uint8_t const* end, ZBContext* context, uint32_t version);
    ~TDEventRegRIDoInfoImp() override;

    int16_t GetKind() const { return m_kind; }
    void SetKind(int16_t kind);
    uint32_t GetCode() const { return m_code; }
    void SetCode(uint32_t code);
    TDImpPtr GetTDImpPtr() const { return m_type; }
    TDImp const* Type() const { return m_type.get(); }
    void SetTD(TDImpPtr const& type);

    // 8 plus the type's flat size.
    uint32_t GetFlatTDSize(uint32_t version) const;
    // Writes the flat form at it, which must have room for it; the position
    // after it.
    TDIter MakeFlatTD(TDIter it, uint32_t version) const;
    // rotl32(kind, 8) + code + the type's hash, cached.
    uint32_t GetHashValue() const;
    bool IsSameAs(TDEventRegRIDoInfoImp const& other) const;
    // A new private record with a private copy of the type; null when the
    // copy cannot be made.
    TDEventRegRIDoInfoImpPtr CloneOrCheckOut() const;
    // The interned record equal to this one; a fresh one, not interned, when
    // the dictionary is gone; null when the type cannot be interned.
    TDEventRegRIDoInfoImpPtr CheckIn() const;

    // The saved size: 6 for the kind and the code, the index, and the
    // type's own record, which this registers, when the writer lacks it.
    virtual MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer) const;
    // Registers the type's record with the writer when it lacks it.
    virtual MgErr FlattenRIDoForSaving(TDDataWriter* writer) const;
    // The kind (int16), the code (uint32) and the type's index; 42 without
    // a type, the two words written.
    virtual MgErr FlattenRIDoPartsForSaving(TDDataWriter* writer) const;
    // Reads the saved form; 42 when the index names no type.
    virtual MgErr ConstructRIDo(TDDataReader* reader);
    // By kind, then by code (unsigned), then by type, a record without one
    // first.
    virtual int32_t CompareForSorting(TDEventRegRIDoInfoImp const* other) const;
    // The type's traversal; 0 without one.
    virtual int32_t Traverse(TDVisitor visit, void* context, TDRecursePredicate recurse);

private:
    void InvalidateHash() { m_hash.Invalidate(); }

    int16_t m_kind;
    uint32_t m_code;
    TDImpPtr m_type;
    HashCache m_hash;
};

// 0 when the codes are equal and the types compare alike under the flag
// word; the comparison's bits for types that differ; 0x40 for other codes or
// a missing type. The kinds take no part.
int32_t EventInfoCmp(TDEventRegRIDoInfoImp const* a, TDEventRegRIDoInfoImp const* b, int32_t flags);

// One interned object for every distinct record.
extern Dictionary<TDEventRegRIDoInfoImpPtr, TDEventRegRIDoInfoImp> gEventRegRIDoInfoDictionary;

// Drops the interned records that only the dictionary holds; how many.
size_t PurgeEventRegRIDoInfoDictionary();

class TDREventRegRIDoInfo {
public:
    TDREventRegRIDoInfo() = default;
    explicit TDREventRegRIDoInfo(TDEventRegRIDoInfoImpPtr const& imp) : m_imp(imp) {}

    TDEventRegRIDoInfoImpPtr const& GetImpPtr() const { return m_imp; }
    // False, reported, for a handle without a record.
    bool HasInternals() const;
    int16_t GetKind() const { return HasInternals() ? m_imp->GetKind() : 0; }
    uint32_t GetCode() const { return HasInternals() ? m_imp->GetCode() : 0; }

protected:
    TDEventRegRIDoInfoImpPtr m_imp;
};

class TDREventRegRIDoInfoConst : public TDREventRegRIDoInfo {
public:
    TDREventRegRIDoInfoConst() = default;
    // The interned record of the values.
    TDREventRegRIDoInfoConst(int16_t kind, uint32_t code, TDR const& type);
    // Holds the record as it is.
    explicit TDREventRegRIDoInfoConst(TDEventRegRIDoInfoImpPtr const& imp) : TDREventRegRIDoInfo(imp) {}

    // The type when it is interned; else null.
    TDR GetType() const;
};

class TDWEventRegRIDoInfo : public TDREventRegRIDoInfo {
public:
    TDWEventRegRIDoInfo() = default;
    // A new private record of the values.
    TDWEventRegRIDoInfo(int16_t kind, uint32_t code, TDR const& type);
    explicit TDWEventRegRIDoInfo(TDEventRegRIDoInfoImpPtr const& imp) : TDREventRegRIDoInfo(imp) {}

    // The type when it is private; else null.
    TDW GetType() const;
    // 0; 42 for a handle without a record.
    MgErr SetKind(int16_t kind) const;
    MgErr SetCode(uint32_t code) const;
    MgErr SetType(TDR const& type) const;
};
