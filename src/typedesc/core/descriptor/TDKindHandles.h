// The handle pattern every descriptor kind follows: a leaf class under TDImp
// reached through a read-only handle on its interned descriptor and a
// writable handle on a private one, both one TDImpPtr. The constructors, the
// narrowing from a descriptor, the reading of a flat descriptor, Clone and
// CheckIn are written once here; a kind names its leaf class and the handle
// levels it stands on in a traits class, and its handles are the two
// instances of the pattern:
//
//   using TDInt16Kind = TDLeafKind<TDInt16Imp, TDRBasicNumeric, TDWBasicNumeric, true>;
//   using TDRInt16 = TDRKind<TDInt16Kind>;
//   using TDWInt16 = TDWKind<TDInt16Kind>;
//
// Handle levels between the roots and the leaves (numeric, basic numeric,
// arrays ...) are TDTestedHandle over the level above.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/flat/TDIter.h"
#include "typedesc/core/descriptor/TDFactory.h"
#include "typedesc/core/descriptor/TDName.h"
#include "typedesc/core/descriptor/TDTypedef.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"

// A handle level: holds what Base would hold and that also passes Test, whose
// static Holds(TDImp const&) is the level's kind test. Base has a keeping
// constructor (TDImpPtr, keep, int) that makes no kind test of its own.
template <class Base, class Test>
class TDTestedHandle : public Base {
public:
    TDTestedHandle() = default;
    // Holds td when check is nonzero and td is of the level's kind (and in the
    // state Base keeps); else null, reporting nothing.
    TDTestedHandle(TDImpPtr const& td, int32_t check) : Base(td, check && td && Test::Holds(*td), 0) {}
    // Without the kind test: for the levels below, which test for themselves.
    TDTestedHandle(TDImpPtr const& td, int32_t check, int32_t) : Base(td, check, 0) {}
    // Both again, taking over the holder's count.
    TDTestedHandle(TDImpPtr&& td, int32_t check) : Base(std::move(td), check && td && Test::Holds(*td), 0) {}
    TDTestedHandle(TDImpPtr&& td, int32_t check, int32_t) : Base(std::move(td), check, 0) {}
};

// The attribute handle of a kind without one: its constructors are absent.
struct TDNoAttribute {};

// The field of a kind whose descriptors are built from no field beyond the
// name: its constructors are absent.
struct TDNoField {};

// The traits of a leaf kind. Imp is built from (name, typedef[, attribute]) and
// from (TDIter whole flat descriptor, version), and answers IsOwnCode for the
// type codes of its descriptors. ReadBase and WriteBase are the handle levels
// the kind's handles stand on. With kTypedef the handles have (typedef, name)
// constructors; with an attribute pair (the read-only and the writable
// attribute handle) they have (attribute, name) and (attribute, name,
// typedef) ones; the writable handle's typedef handle is WriteTypedefHandle.
template <class LeafImp, class ReadBaseHandle, class WriteBaseHandle, bool kTypedef = false,
          class ReadAttr = TDNoAttribute, class WriteAttr = TDNoAttribute, class WriteTypedefHandle = TDWTypedef>
struct TDLeafKind {
    using Imp = LeafImp;
    using ReadBase = ReadBaseHandle;
    using WriteBase = WriteBaseHandle;
    using ReadAttribute = ReadAttr;
    using WriteAttribute = WriteAttr;
    using WriteTypedef = WriteTypedefHandle;
    static constexpr bool kTypedefConstructor = kTypedef;
    static constexpr bool kAttributeConstructors = !std::is_same_v<ReadAttr, TDNoAttribute>;
    // A kind built from a field value (a time stamp...) has (field) and
    // (name, field) constructors in place of the one from a name; it names
    // Field in its traits, and its Imp is built from (name, typedef, field).
    using Field = TDNoField;
    // A kind whose flat constructors accept its code on the outermost header
    // only (a wrapped form gives null) sets this in its traits.
    static constexpr bool kOuterCodeOnly = false;
    // A container kind of one element has an (element, name) constructor,
    // its Imp one from (name, typedef, element); it sets this.
    static constexpr bool kElementConstructor = false;

    // The kind test of the narrowing constructors: the leaf's class, which
    // answers exactly its own type codes.
    static bool Holds(TDImp const& td) { return dynamic_cast<Imp const*>(&td) != nullptr; }
};

// A new private descriptor of the leaf from the whole flat descriptor at flat
// (typedef wrappers included), its common part and the parts its flat
// constructor reads; null unless the code behind the wrappers is the leaf's
// own, every part of it lies within the descriptor's bytes and, for a leaf
// that has it, the leaf's static AcceptsFlat(inner) accepts the descriptor
// behind the wrappers (a refnum its kind) and the descriptor built answers
// IsWhole (a part built from the bytes could be built).
template <class Imp>
TDImpPtr NewPlainLeafFromFlat(TDIter flat, uint32_t version) {
    TDIter const whole = FlatTDWhole(flat);
    TDIter const inner = SkipTypedefWrappers(whole);
    if (!inner || !Imp::IsOwnCode(FlatTDCode(inner)) || FlatTDPartsEnd(inner, version) < 0)
        return TDImpPtr();
    if constexpr (requires { Imp::AcceptsFlat(inner); }) {
        if (!Imp::AcceptsFlat(inner))
            return TDImpPtr();
    }
    auto* const td = new (std::nothrow) Imp(whole, version);
    TDImpPtr held(td);
    if constexpr (requires { td->IsWhole(); }) {
        if (td && !td->IsWhole())
            return TDImpPtr();
    }
    return held;
}

// The same; a leaf whose parts are descriptors builds itself
// (Imp::NewFromFlat), handing the factory's options on to them.
template <class Imp>
TDImpPtr NewLeafFromFlat(TDIter flat, uint32_t version, uint32_t options = 0) {
    if constexpr (requires { Imp::NewFromFlat(flat, options, version); })
        return Imp::NewFromFlat(flat, options, version);
    else
        return NewPlainLeafFromFlat<Imp>(flat, version);
}

// The leaf of the flat descriptor through the factory, which bounds the
// nesting of the leaf and its parts; null when the code behind the wrappers
// is not the leaf's or the factory builds none.
template <class Imp>
TDImpPtr LeafThroughFactory(TDIter flat, uint32_t options, uint32_t version) {
    TDIter const inner = SkipTypedefWrappers(FlatTDWhole(flat));
    TDImpPtr td;
    if (inner && Imp::IsOwnCode(FlatTDCode(inner)))
        ConstructEltTD(td, &flat, options, version);
    return dynamic_cast<Imp*>(td.get()) ? td : TDImpPtr();
}

// The flat builder of the kind table (TDKindTable.h) for the leaf.
template <class Imp>
TDImpPtr LeafFromFlat(TDIter flat, uint32_t options, uint32_t version) {
    return NewLeafFromFlat<Imp>(flat, version, options);
}

// What sets the read-only and the writable handles apart: the level they
// stand on, the attribute handles they take, and what becomes of a new
// descriptor (interned, or kept private).
template <bool kWrite>
struct TDKindAccess {
    template <class K>
    using Base = std::conditional_t<kWrite, typename K::WriteBase, typename K::ReadBase>;
    template <class K>
    using Attribute = std::conditional_t<kWrite, typename K::WriteAttribute, typename K::ReadAttribute>;
    template <class K>
    using Typedef = std::conditional_t<kWrite, typename K::WriteTypedef, TDRTypedef>;
    static constexpr bool kWritable = kWrite;
    static TDImpPtr Finish(TDImpPtr const& fresh) { return kWrite || !fresh ? fresh : CheckInTD(fresh.get()); }
};

using TDReadAccess = TDKindAccess<false>;
using TDWriteAccess = TDKindAccess<true>;

// One handle of the leaf kind K. Names are NUL-terminated texts; a null
// pointer or an empty text gives no name, so every such handle of a kind
// without further attributes holds the same interned descriptor.
template <class K, class A>
class TDKindHandle : public A::template Base<K> {
    using Base = typename A::template Base<K>;
    using Attribute = typename A::template Attribute<K>;
    using Typedef = typename A::template Typedef<K>;

public:
    using Imp = typename K::Imp;

    // A new descriptor without name or attributes.
    TDKindHandle() : Base(MadeDefault(), 1, 0) {}
    explicit TDKindHandle(unsigned char const* name)
        requires(std::is_same_v<typename K::Field, TDNoField>)
        : Base(Made(name, gNullTypedefImpPtr), 1, 0) {}
    // A new unnamed descriptor of the field value, and a named one.
    explicit TDKindHandle(typename K::Field field)
        requires(!std::is_same_v<typename K::Field, TDNoField>)
        : Base(Made(nullptr, gNullTypedefImpPtr, field), 1, 0) {}
    TDKindHandle(unsigned char const* name, typename K::Field field)
        requires(!std::is_same_v<typename K::Field, TDNoField>)
        : Base(Made(name, gNullTypedefImpPtr, field), 1, 0) {}
    TDKindHandle(Typedef const& typedefAttr, unsigned char const* name)
        requires K::kTypedefConstructor
        : Base(Made(name, typedefAttr.GetTypedefImpPtr()), 1, 0) {}
    // The attribute the handle holds (none when it holds none).
    TDKindHandle(Attribute const& attr, unsigned char const* name)
        requires K::kAttributeConstructors
        : Base(Made(name, gNullTypedefImpPtr, attr.GetImpPtr()), 1, 0) {}
    TDKindHandle(Attribute const& attr, unsigned char const* name, Typedef const& typedefAttr)
        requires K::kAttributeConstructors
        : Base(Made(name, typedefAttr.GetTypedefImpPtr(), attr.GetImpPtr()), 1, 0) {}
    // A new descriptor of the element handle's descriptor (none for a null
    // handle), named.
    TDKindHandle(TDR const& elt, unsigned char const* name)
        requires K::kElementConstructor
        : Base(Made(name, gNullTypedefImpPtr, elt.GetTDImpPtr()), 1, 0) {}
    // Holds td when check is nonzero, td is of the leaf kind and, read-only,
    // checked in or, writable, private; else null, reporting nothing.
    TDKindHandle(TDImpPtr const& td, int32_t check) : Base(td, check && td && K::Holds(*td), 0) {}
    // The descriptor of the flat descriptor (NewFromFlatTD); null when it is
    // not one of the kind.
    TDKindHandle(TDIter flat, uint32_t version) { NewFromFlatTD(flat, version); }
    // The same with the factory's options, which parts read from the flat
    // descriptor are built with.
    TDKindHandle(TDIter flat, uint32_t options, uint32_t version) { NewFromFlatTD(flat, version, options); }

    // Builds the descriptor of the whole flat descriptor at flat, typedef
    // wrappers, name and parts read within its bytes, interned by the
    // read-only handle. On success the handle holds it and it is returned;
    // otherwise the result is null and the handle is left as it was.
    TDImpPtr NewFromFlatTD(TDIter flat, uint32_t version, uint32_t options = 0) {
        if constexpr (K::kOuterCodeOnly) {
            TDIter const whole = FlatTDWhole(flat);
            if (!whole || !Imp::IsOwnCode(FlatTDCode(whole)))
                return TDImpPtr();
        }
        TDImpPtr fresh;
        if constexpr (requires { Imp::NewFromFlat(flat, options, version); })
            fresh = LeafThroughFactory<Imp>(flat, options, version);
        else
            fresh = NewPlainLeafFromFlat<Imp>(flat, version);
        TDImpPtr const built = A::Finish(fresh);
        if (built)
            this->m_imp = built;
        return built;
    }

    // A writable handle on a private copy; null for a null handle.
    TDKindHandle<K, TDWriteAccess> Clone() const {
        return TDKindHandle<K, TDWriteAccess>(CloneTD(this->m_imp.get()), 1);
    }
    // A read-only handle on the interned form; null for a null handle.
    TDKindHandle<K, TDReadAccess> CheckIn() const
        requires A::kWritable
    {
        return TDKindHandle<K, TDReadAccess>(this->m_imp ? CheckInTD(this->m_imp.get()) : TDImpPtr(), 1);
    }

private:
    // The descriptor without name or attributes; the read-only handle's
    // interned one is noted per thread, found again without a look-up.
    static TDImpPtr MadeDefault() {
        if constexpr (A::kWritable) {
            return Made(nullptr, gNullTypedefImpPtr);
        } else {
            static thread_local DictionaryMemo t_memo;
            return gTDDictionary.FindNoted(t_memo, [] { return Made(nullptr, gNullTypedefImpPtr); });
        }
    }
    // A new descriptor, interned by the read-only handle; null without memory.
    // Check-in never enters the descriptor it is given, so the read-only
    // handle's is a key on the stack, copied only when none is interned yet.
    template <class... More>
    static TDImpPtr Made(unsigned char const* name, More const&... more) {
        TDNameImpPtr const n = TDWName(reinterpret_cast<char const*>(name)).GetNameImpPtr();
        if constexpr (A::kWritable) {
            return TDImpPtr(new (std::nothrow) Imp(n, more...));
        } else {
            Imp const key(n, more...);
            return CheckInTD(&key);
        }
    }
};

// The read-only and the writable handle of the leaf kind K.
template <class K>
using TDRKind = TDKindHandle<K, TDReadAccess>;
template <class K>
using TDWKind = TDKindHandle<K, TDWriteAccess>;
