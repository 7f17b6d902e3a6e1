// Object identities (RIDos): the immutable, interned objects that refnum
// types carry to say what their refnums refer to. TDOMIdImp is the base of
// every identity class: its kind (the refnum kind), the operations every
// class answers with the bodies here unless it has its own, the comparison
// entry points, and the dictionary that interns one object per distinct
// identity.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "typedesc/core/refcount/Dictionary.h"
#include "typedesc/core/refcount/HashCache.h"
#include "typedesc/core/descriptor/TD.h"
#include "typedesc/core/refcount/TDRefCountedPtr.h"

class TDDataReader;
class TDDataWriter;

typedef uint16_t RIDoKind;

// The refnum kind of a refnum without identity, past the last kind.
inline constexpr int32_t kNoRIDoKind = 35;

// Bits of the comparison result: this handle holds no identity; the other
// identity is missing or of another kind; the classes are incompatible.
inline constexpr int32_t kRIDoCmpNoRIDo = 0x100;
inline constexpr int32_t kRIDoCmpOtherKind = 0x4000;
inline constexpr int32_t kRIDoCmpIncompatible = 0x40;

// The class predicates the identity handles forward, in slot order.
#define TD_RIDO_HANDLE_PREDICATES(X)                                                                     \
    X(IsBasicRIDo) X(IsIOBaseRIDo) X(IsIOOMId) X(IsIVIOMId) X(IsUserDefinedRIDo) X(IsEventRegRIDo)       \
    X(IsContainerBaseRIDo) X(IsContainerRIDo) X(IsZBObjRIDo) X(IsZBObjAppRIDo) X(IsZBObjVIOMId)          \
    X(IsZBObjStrictVIOMId) X(IsZBObjControlRIDo) X(IsZBObjStrictControlRIDo) X(IsZBObjProjectRIDo)       \
    X(IsZBObjSceneRIDo) X(IsDotNetRIDo) X(IsUDClassInstRIDo) X(IsAutoRIDo)

class TDOMIdImp : public TDRefCountedObj {
public:
    ~TDOMIdImp() override = default;

    RIDoKind GetRIDoKind() const { return m_kind; }

    // 2: the kind word.
    virtual int32_t GetFlatTDSize(uint32_t version) const;
    // Stores the bytes of the saved body in *size (2: the kind).
    virtual MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer) const;
    // kind * kind.
    virtual uint32_t GetHashValue() const;
    // The kinds are equal.
    virtual bool IsSameAs(TDOMIdImp const& other) const;
    // A new private copy.
    virtual TDOMIdImpPtr CloneOrCheckOut() const = 0;
    // The interned identity equal to this one (InternRIDo).
    virtual TDOMIdImpPtr CheckIn() const = 0;
    // Drops the cached hash unless queryOnly; 0.
    virtual int32_t UnephemeralizeTD(int32_t queryOnly);
    // Writes the flat form at buffer, or into a new cleared pointer block of
    // GetFlatTDSize bytes when allocate is set: the kind word, then the
    // class's body. The buffer, or null for no buffer or no memory.
    virtual uint8_t* MakeFlatTD(uint8_t* buffer, int32_t allocate, uint32_t version) const;
    // Registers with the writer the descriptors the identity refers to.
    virtual MgErr FlattenRIDoForSaving(TDDataWriter*) const { return mgNoErr; }
    // Writes the saved body: the kind as an int16, then the class's fields.
    virtual MgErr FlattenRIDoPartsForSaving(TDDataWriter* writer) const;
    // Reads the saved body after the kind.
    virtual MgErr ConstructRIDo(TDDataReader*) { return mgNoErr; }
    virtual int32_t DefinedType(int32_t) const { return 1; }
    virtual int32_t CompareForSorting(TDOMIdImp const*) const { return 0; }

#define TD_RIDO_DECLARE_PREDICATE(name) \
    virtual bool name() const { return false; }
    TD_RIDO_HANDLE_PREDICATES(TD_RIDO_DECLARE_PREDICATE)
    TD_RIDO_DECLARE_PREDICATE(IsDataLogFileRefType)
    TD_RIDO_DECLARE_PREDICATE(IsZBObjZBTargetRIDo)
#undef TD_RIDO_DECLARE_PREDICATE

    // Visits the descriptors the identity holds; 0 for none.
    virtual int32_t Traverse(TDVisitor, void*, TDRecursePredicate) { return 0; }
    // The comparison of two identities of this kind under the flag word;
    // here, for a kind whose class has none, a report and 0x40.
    virtual int32_t RIDoCmpCore(TDOMIdImp const* other, int32_t flags) const;

    // 0x4000 for a missing identity or one of another kind, else RIDoCmpCore.
    int32_t RIDoCmp(TDOMIdImp const* other, int32_t flags) const;
    int32_t RIDoCmp(TDOMIdImp const* other) const { return RIDoCmp(other, 0); }
    int32_t RIDoCmpStrict(TDOMIdImp const* other) const { return RIDoCmp(other, 4); }
    // Flag word 3 when relaxed is nonzero, else 1.
    int32_t RIDoCmpForRefnum(TDOMIdImp const* other, int32_t relaxed) const {
        return RIDoCmp(other, relaxed ? 3 : 1);
    }
    int32_t RIDoCmpFlags8(TDOMIdImp const* other) const { return RIDoCmp(other, 8); }
    int32_t RIDoCmpFlags16(TDOMIdImp const* other) const { return RIDoCmp(other, 16); }
    int32_t RIDoCmpFlags20(TDOMIdImp const* other) const { return RIDoCmp(other, 20); }

protected:
    explicit TDOMIdImp(RIDoKind kind) : m_kind(kind) {}
    // From a flat identity, whose kind word the caller has checked is there.
    TDOMIdImp(unsigned short const* flat, uint32_t version);
    // The same kind; the hash is computed again.
    TDOMIdImp(TDOMIdImp const& other) : TDRefCountedObj(other), m_kind(other.m_kind) {}

    // The hash of classes whose hash covers more than the kind: compute()
    // once, kept until InvalidateHash. Safe on shared identities.
    template <class Compute>
    uint32_t CachedHash(Compute compute) const {
        return m_hash.Get(compute);
    }
    void InvalidateHash() { m_hash.Invalidate(); }

private:
    RIDoKind m_kind;
    HashCache m_hash;
};

// One interned object for every distinct identity, and the holder that is
// always null. Constructed in this order at start-up, destroyed in the
// reverse order at shutdown.
extern Dictionary<TDOMIdImpPtr, TDOMIdImp> gRIDoDictionary;
extern TDOMIdImpPtr const gNullRIDoImpPtr;

// The check-in of every identity class: the interned identity equal to id;
// else the fresh copy that makeCopy builds (no lock held meanwhile) is
// entered, unless another thread entered an equal one first, which is
// returned instead. id itself is never entered. Null when the copy cannot be
// made or entered.
template <class MakeCopy>
TDOMIdImpPtr InternRIDo(TDOMIdImp const& id, MakeCopy makeCopy) {
    // One holder on every path: a hit hands back the look-up's count.
    TDOMIdImpPtr interned = gRIDoDictionary.Find(id);
    if (interned)
        return interned;
    interned = makeCopy();
    if (interned) {
        // The hash is there before any other thread can see the copy.
        interned->GetHashValue();
        if (gRIDoDictionary.Add(interned) != mgNoErr)
            interned = nullptr;
    }
    return interned;
}

// Drops the interned identities that only the dictionary holds; how many.
size_t PurgeRIDoDictionary();
