// The sub-type records of IVI identities: a signed 16-bit code with an
// identity of any kind. Like identities they are reference counted and, once
// checked in, interned (in a dictionary of their own) and never changed. A
// record without identity is incomplete: IVI identities refuse it.
#pragma once

#include <cstdint>
#include <type_traits>

#include "manager/report/MgErr.h"
#include "typedesc/core/refcount/Dictionary.h"
#include "typedesc/core/refcount/HashCache.h"
#include "typedesc/core/refcount/TDRefCountedPtr.h"
#include "typedesc/refnum/TDOMIdHandles.h"

class TDDataReader;
class TDDataWriter;
class ZBContext;
class TDIVISubTypeImp;

using TDIVISubTypeImpPtr = TDTypedPtr<TDIVISubTypeImp>;

class TDIVISubTypeImp : public TDRefCountedObj {
public:
    // Shares the identity (null: none).
    TDIVISubTypeImp(int16_t code, TDOMIdImpPtr const& rido) : m_code(code), m_rido(rido) {}
    ~TDIVISubTypeImp() override;

    // The record of the flat record at flat within [flat, end): the code,
    // then the identity's flat form. Null when either does not lie within
    // end or the identity does not build.
    static TDIVISubTypeImpPtr NewFromFlat(uint8_t const* flat, uint8_t const* end, ZBContext* context,
                                          uint32_t version);

    int32_t GetCode() const { return m_code; }
    void SetCode(int16_t code);
    TDOMIdImpPtr const& GetRIDoImpPtr() const { return m_rido; }
    void SetRIDo(TDOMIdImpPtr const& rido);

    // 2 plus the identity's flat size; -1 when the identity's is negative.
    int32_t GetFlatTDSize(uint32_t version) const;
    // Writes the code at p and the identity's flat form after it; false,
    // when the identity cannot be written.
    bool MakeFlatTD(uint8_t* p, uint32_t version) const;
    // The code plus the identity's hash, cached.
    uint32_t GetHashValue() const;
    // Equal codes, and equal identities or none on both sides.
    bool IsSameAs(TDIVISubTypeImp const& other) const;
    // A new private record of the code and a private copy of the identity;
    // null without memory.
    TDIVISubTypeImpPtr CloneOrCheckOut() const;
    // The interned record equal to this one; null without memory.
    TDIVISubTypeImpPtr CheckIn() const;
    // Reads the saved form: the code, then the whole identity. 0; 2 when no
    // identity reads.
    MgErr ConstructRIDo(TDDataReader* reader);

    // 2 plus the identity's saved size, whose error it returns.
    virtual MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer) const;
    // The identity's registration pass; 0 without identity.
    virtual MgErr FlattenRIDoForSaving(TDDataWriter* writer) const;
    // The code (int16), then the identity's saved body.
    virtual MgErr FlattenRIDoPartsForSaving(TDDataWriter* writer) const;
    // By code, then by identity; a record without identity sorts first.
    virtual int32_t CompareForSorting(TDIVISubTypeImp const* other) const;

private:
    int16_t m_code;
    TDOMIdImpPtr m_rido;
    HashCache m_hash;
};

// One interned object for every distinct record.
extern Dictionary<TDIVISubTypeImpPtr, TDIVISubTypeImp> gIVISubTypeDictionary;
// Drops the interned records that only the dictionary holds; how many.
size_t PurgeIVISubTypeDictionary();

// The root of the record handles: one record or none.
class TDRIVISubType {
public:
    TDRIVISubType() = default;
    explicit TDRIVISubType(TDIVISubTypeImpPtr const& imp) : m_imp(imp) {}

    TDIVISubTypeImpPtr const& GetTDIVISubTypeImpPtr() const { return m_imp; }
    // True when a record is held; else reported, false.
    bool HasInternals() const;

protected:
    TDIVISubTypeImpPtr m_imp;
};

// The read-only handle (interned records) and the writable one (private
// records); both hold the record they are given as it is.
template <bool kWritable>
class TDIVISubTypeHandle : public TDRIVISubType {
public:
    TDIVISubTypeHandle() = default;
    explicit TDIVISubTypeHandle(TDIVISubTypeImpPtr const& imp) : TDRIVISubType(imp) {}
    // A new record of the code and the handle's identity, checked in by the
    // read-only handle.
    TDIVISubTypeHandle(int16_t code, TDROMId const& rido);

    // The code; 0 for a null handle (reported by the read-only handle).
    int32_t GetCode() const;
    // The identity; a null handle for none (reported when no record).
    std::conditional_t<kWritable, TDWOMId, TDROMIdConst> GetRIDo() const;
    // 0; 42 for a null handle.
    MgErr SetCode(int16_t code) const
        requires kWritable;
    MgErr SetRIDo(TDROMId const& rido) const
        requires kWritable;
};

using TDRIVISubTypeConst = TDIVISubTypeHandle<false>;
using TDWIVISubType = TDIVISubTypeHandle<true>;
