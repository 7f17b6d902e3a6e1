// Descriptor attributes: names, typedefs, enumerations and units.
//
// Attributes are reference counted and interned like descriptors: equal
// attributes are one shared object, immutable once it is in its kind's
// dictionary. Read-only handles (TDRName, TDRTypedef, TDREnum, TDRUnits) hold
// null or an interned attribute; writable handles (TDWName ...) hold null or a
// private attribute that their setters change in place, shared by copies of
// the handle. Interning always copies, so the attribute a writable handle
// edits never enters a dictionary.
#pragma once

#include <cstdint>
#include <new>

#include "manager/report/MgErr.h"
#include "typedesc/core/refcount/Dictionary.h"
#include "typedesc/core/flat/TDIter.h"
#include "typedesc/core/refcount/TDRefCountedPtr.h"

class TDDataReader;
class TDDataWriter;

class TDAttributeImp : public TDRefCountedObj {
public:
    // The cached hash; kinds that compute it on demand override this.
    virtual uint32_t GetHashValue() const { return m_hash; }
    // Equality used by interning.
    virtual bool IsSameAs(TDAttributeImp const& other) const = 0;
    // Bytes the attribute adds to a flat descriptor.
    virtual uint32_t GetFlatTDSize(uint32_t version) const = 0;
    // Adds the bytes of the saved form to *size.
    virtual MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const = 0;
    // Writes the attribute into the flat descriptor at the iterator.
    virtual TDIter MakeFlatTD(TDIter it, uint32_t version) const = 0;
    virtual MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const = 0;
    // Reads the saved form into an empty attribute.
    virtual MgErr ConstructAttr(TDDataReader* reader) = 0;
    virtual bool IsNameAttribute() const { return false; }
    virtual bool IsTypedefAttribute() const { return false; }
    virtual bool IsEnumAttribute() const { return false; }
    virtual bool IsUnitsAttribute() const { return false; }

    // True for the copy that check-in made: such an attribute is shared and
    // must never change.
    bool IsCheckedIn() const { return m_checkedIn; }

protected:
    TDAttributeImp() = default;

    mutable uint32_t m_hash = 0;

private:
    template <class Imp>
    friend TDTypedPtr<Imp, TDAttributeImpPtr> CheckInAttribute(Imp const* attribute);

    bool m_checkedIn = false;
};

template <class Imp>
using TDAttrPtr = TDTypedPtr<Imp, TDAttributeImpPtr>;

// Both absent, or both present and the same by the attribute's equality.
template <class Ptr>
bool SameAttribute(Ptr const& a, Ptr const& b) {
    if (!a || !b)
        return !a && !b;
    return a->IsSameAs(*b);
}

// Each kind Imp provides
//   static Imp* NewCopy(Imp const&);     a private copy, null when it failed
//   static Dictionary<TDAttrPtr<Imp>, Imp>& GetDictionary();

// The interned attribute equal to the given one (null for null or when the
// copy fails). The given attribute itself is never entered.
template <class Imp>
TDAttrPtr<Imp> CheckInAttribute(Imp const* attribute) {
    if (!attribute)
        return TDAttrPtr<Imp>();
    auto& dictionary = Imp::GetDictionary();
    TDAttrPtr<Imp> interned = dictionary.Find(*attribute);
    if (interned)
        return interned;
    interned = Imp::NewCopy(*attribute);
    if (!interned)
        return interned;
    interned->m_checkedIn = true;
    if (dictionary.Add(interned) != mgNoErr)
        return TDAttrPtr<Imp>();
    return interned;
}

// A new private copy of the attribute (null for null or when the copy fails).
template <class Imp>
TDAttrPtr<Imp> CloneAttribute(Imp const* attribute) {
    return attribute ? TDAttrPtr<Imp>(Imp::NewCopy(*attribute)) : TDAttrPtr<Imp>();
}

template <class Imp>
class TDWAttribute;

// The read-only handle of one kind: null or an interned attribute.
template <class Imp>
class TDRAttribute {
public:
    using Ptr = TDAttrPtr<Imp>;

    // The kind's check-in of the held attribute.
    explicit TDRAttribute(Ptr const& p) : m_ptr(CheckInAttribute(p.get())) {}
    explicit TDRAttribute(TDWAttribute<Imp> const& w) : m_ptr(CheckInAttribute(w.GetImp())) {}

    bool IsNull() const { return !m_ptr; }
    Imp const* GetImp() const { return m_ptr.get(); }
    Ptr GetImpPtr() const { return m_ptr; }
    // True when both hold the same interned object.
    bool operator==(TDRAttribute const& other) const { return m_ptr == other.m_ptr; }

protected:
    TDRAttribute() = default;
    // Checks in a new attribute (the kinds' default handles).
    explicit TDRAttribute(Imp* fresh) : m_ptr(CheckInAttribute(Ptr(fresh).get())) {}

    Ptr m_ptr;
};

// The writable handle of one kind: null or a private attribute.
template <class Imp>
class TDWAttribute {
public:
    using Ptr = TDAttrPtr<Imp>;

    // Adopts a private attribute; an interned one is cloned, since it must
    // not change.
    explicit TDWAttribute(Ptr const& p) : m_ptr(p && p->IsCheckedIn() ? CloneAttribute(p.get()) : p) {}
    explicit TDWAttribute(TDRAttribute<Imp> const& r) : m_ptr(CloneAttribute(r.GetImp())) {}

    bool IsNull() const { return !m_ptr; }
    Imp const* GetImp() const { return m_ptr.get(); }
    Ptr GetImpPtr() const { return m_ptr; }

protected:
    TDWAttribute() = default;
    explicit TDWAttribute(Imp* fresh) : m_ptr(fresh) {}

    Ptr m_ptr;
};
