// The type descriptor base class. Every data type is described by an object
// of a subclass of TDImp. Descriptors are built private by one builder, then
// checked in (TypeManagerObjects.h): the interned copy is immutable and
// shared by every user of the type.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"
#include "typedesc/core/refcount/HashCache.h"
#include "typedesc/core/flat/TDIter.h"
#include "typedesc/core/descriptor/TDKindPredicates.h"
#include "typedesc/core/descriptor/TDName.h"
#include "typedesc/core/refcount/TDRefCountedPtr.h"
#include "typedesc/core/descriptor/TDTypedef.h"

class BinDataReader;
class FlatDataCacheHelper;
class TDDataReader;
class TDDataWriter;
class ZBContext;

typedef int32_t TDTypeCode;
// The shape argument of DataShape; its values belong to the kinds.
typedef int32_t ShapeType;

class TDImp;
// A walk over a descriptor tree (TDTraverse.h): the visitor answers 0 to go
// on, -1 to skip the parts of the descriptor just visited, anything else to
// end the walk with that value; the predicate says whether to enter the
// parts of a descriptor.
typedef int32_t (*TDVisitor)(TDImp* td, void* context);
typedef bool (*TDRecursePredicate)(TDImp const* td);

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
    // An interned descriptor drops its flat-type cache entries first.
    ~TDImp() override;

    virtual TDTypeCode GetTypeCode() const = 0;
    // 4 plus the flat sizes of the name and typedef attributes.
    virtual uint32_t GetFlatTDSize(uint32_t options) const;
    // The size of this descriptor's record in the saved form. Here *size
    // holds the bytes of the kind's parts of the record, to which the common
    // part (size, typedef, type word, name) is added, and the wide size words
    // past 0x7FFF bytes; kinds add their parts (and the records of parts the
    // writer does not know yet) before. Nothing when the writer has written
    // the descriptor already; *index (when given) receives the writer's
    // index of it, -1 when none (TDSaved.cpp).
    virtual MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const;
    // ComputeHash, cached: computed once and stored whole, so that threads
    // looking the descriptor up at once read the hash, never a part of it.
    virtual uint32_t GetHashValue() const { return CachedHash(); }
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
    // Writes the flat form's common part at the iterator, or into a new
    // zeroed pointer block (the caller's) when allocate is set: the header,
    // the typedef wrapper and the name. Returns the outermost header,
    // limited to the descriptor; null when it would reach 0x10000 bytes (with
    // a report) or does not fit. Kinds then write their parts behind the
    // wrappers (TDFlatForm.cpp).
    virtual TDIter MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const;
    // Writes this descriptor's record unless the writer has one; *index
    // receives the writer's index of an equal one written before (TDSaved.cpp).
    virtual MgErr FlattenTDForSaving(TDDataWriter* writer, int32_t* index) const;
    // The kind's parts of the saved record, between the type word and the name.
    virtual MgErr FlattenTDPartsForSaving(TDDataWriter*) const { return mgNoErr; }
    virtual MgErr ConstructTD(TDDataReader*);
    // Rewrites the record indices of this kind's saved parts in a flat-type
    // cache key (FlattenedTypeCache.h); the bytes appended to the key.
    virtual int32_t ConvertTDIndicesToTDImpPtrs(FlatDataCacheHelper*) const { return 0; }
    virtual int32_t DataSizeCore(int32_t n) const = 0;
    virtual int32_t GetAlignment(int32_t n) const { return DataSizeCore(n); }
    // The offset rounded up to GetAlignment, capped at 8.
    virtual int32_t AlignDatumCore(int32_t offset, int32_t n) const;
    virtual int32_t DefinedType(int32_t) const { return 1; }
    // Clears the datum unless flag is set.
    virtual MgErr InflateDefData(void* data, int32_t flag) const;
    virtual int32_t DeflateData(void*, void*, int32_t) const { return 0; }
    // DeflateData with release of the n data of DataSizeCore(0) bytes each
    // lying one after another at start; the bytes released (TDDataOps.cpp).
    virtual int32_t ReleaseDataRun(void* start, int32_t n) const;
    virtual int32_t DataShape(ShapeType) const { return 0; }
    virtual int32_t ShrinkData(void*, void*, int32_t) const { return 0; }
    // Reads count data of DataSizeCore(0) bytes each as one block; the bytes
    // the reader's input advanced (TDDataOps.cpp).
    virtual int32_t ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const;
    // Copies one numeric datum; 1 with a report for other kinds.
    virtual MgErr CopyData(void const* src, void* dst, int32_t options, ZBContext* context) const;
    // CopyData of the n data lying one after another at src into the n at
    // dst, up to the first error (TDDataOps.cpp).
    virtual MgErr CopyDataRun(void const* src, void* dst, int32_t n, int32_t options, ZBContext* context) const;
    // Converts a datum of this type into one of dst's type (TDDataOps.cpp).
    virtual MgErr CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const;
    // Converts the n data of this type lying one after another at src into
    // the n of dst's type at dstData, each as CopyDataConvertImp does, up to
    // the first error (TDDataOps.cpp).
    virtual MgErr CopyDataConvertRun(TDImp const* dst, void const* src, void* dstData, int32_t n,
                                     int32_t options) const;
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

    // The depth-first walk over this descriptor and its parts (TDTraverse.cpp).
    virtual int32_t Traverse(TDVisitor visit, void* context, TDRecursePredicate recurse);
    virtual int32_t DoesWaveformHaveTimestamp() const { return 0; }
    virtual void SetContext(ZBContext*) {}

    // The parts of the kinds that walks and comparisons read; neutral here.
    // The element of a single container (array, block, pointer-to).
    virtual TDImp* GetEltTDImp() const { return nullptr; }
    // The elements of a multi container (cluster, function signature).
    virtual int32_t GetNumElts() const { return 0; }
    virtual TDImp* GetEltTDImpAt(uint32_t) const { return nullptr; }
    // The size word of the string family: -1 unbounded.
    virtual int32_t GetSizeField() const { return 0; }
    // The product of an array's declared sizes: -1 when one is variable.
    virtual int32_t GetFixedSizeProduct() const { return -1; }
    // A refnum's kind (35 without an identity) and the class word of its
    // identity (nonzero when the identity names a class).
    virtual int32_t GetRIDoKind() const { return 35; }
    virtual uint32_t GetRIDoClassWord() const { return 0; }
    // The flavor of measurement data.
    virtual int32_t GetFlavor() const { return 0; }
    // The flags word of a function signature.
    virtual uint32_t GetSignatureFlags() const { return 0; }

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

    // With a record of this descriptor in the writer, writes its index and
    // returns 1; else writes nothing and returns 0.
    int32_t FlattenIndexForSaving(TDDataWriter* writer) const;

    // The object is of the cluster class, known without a virtual call.
    bool IsClusterObject() const { return m_clusterObject; }
    // The object is of a refnum class (IsRefnum), known without a virtual call.
    bool IsRefnumObject() const { return m_refnumObject; }
    uint32_t GetFlags() const { return m_flags; }
    bool IsCheckedIn() const { return (m_flags & kTDCheckedIn) != 0; }
    int32_t GetFlag8() const { return (m_flags & kTDFlag8) ? 1 : 0; }
    void SetFlag8(int32_t on);
    // The flags a saved record gives a private descriptor (bit 0 stays clear).
    void ReplaceFlags(uint32_t flags);

protected:
    TDImp(TDImp const& other);

    void InvalidateHash() { m_hash.Invalidate(); }
    // The hash computed anew: (flags & ~1) + name hash + typedef hash +
    // code * code here; kinds add their own parts to their base's.
    virtual uint32_t ComputeHash() const;
    uint32_t CachedHash() const {
        return m_hash.Get([this] { return ComputeHash(); });
    }
    // IsSameAs of another descriptor known to be of the same type code.
    bool SameAsOfCode(TDImp const& other) const {
        if (m_hash.KnownToDiffer(other.m_hash))
            return false;
        if ((m_flags | kTDCheckedIn) != (other.m_flags | kTDCheckedIn))
            return false;
        return (!m_name && !other.m_name && !m_typedef && !other.m_typedef) || SameAttributes(other);
    }
    // The names and the typedefs are the same.
    bool SameAttributes(TDImp const& other) const;
    // GetFlatSizeForSaving of a kind whose parts take that many bytes of the
    // record: the common computation with the parts, added to *size unless
    // the writer has the descriptor already.
    MgErr AddSavedRecordSize(int32_t parts, int32_t* size, TDDataWriter* writer, int32_t* index) const;

    HashCache m_hash;
    TDNameImpPtr m_name;
    TDTypedefImpPtr m_typedef;
    uint32_t m_flags = 0;
    // Set by the cluster class's constructors alone.
    bool m_clusterObject = false;
    // Set by the refnum class's constructors alone.
    bool m_refnumObject = false;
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
