// The bases of every descriptor that holds other descriptors, its element
// types: TDContainerImp, TDSingleContainerImp (at most one element: arrays,
// blocks, pointers to a type) and TDMultiContainerImp (an ordered list:
// clusters, function signatures). They own the element-wise part of a
// descriptor: hashing and identity, the sort order, deep cloning and
// check-in, traversal, the flat size and the saved form of the element
// references. What the elements mean (type code, layout, data, the flat
// body) is the subclasses'.
//
// A private container holds, for each element given to its setters, the
// caller's checked-in descriptor or a private clone of an unchecked one; a
// checked-in container holds only checked-in elements and never changes.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TD.h"

class TDContainerImp : public TDImp {
public:
    bool IsContainer() const override { return true; }

protected:
    // The bytes of the kind's own fields in its saved record, besides the
    // element references, in the form of the writer's version.
    virtual int32_t OwnSavedBytes(uint32_t /*version*/) const { return 0; }
    // The comparison options handed to the elements: their names are
    // compared only when the names of parts are asked for.
    static int32_t EltCmpOptions(int32_t options);

    TDContainerImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr) : TDImp(name, typedefAttr) {}
    TDContainerImp(TDIter flat, uint32_t version) : TDImp(flat, version) {}
};

class TDSingleContainerImp : public TDContainerImp {
public:
    uint32_t GetFlatTDSize(uint32_t options) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const override;
    uint32_t ComputeHash() const override;
    bool IsSameAs(TDImp const& other) const override;
    void MemberCloneOrCheckOut(TDImpPtr& copy) const override;
    void MemberCheckIn(TDImpPtr& copy) const override;
    MgErr FlattenTDForSaving(TDDataWriter* writer, int32_t* index) const override;
    // The element's index; 42 without an element.
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    // The element of the next index; 42 when it names no record.
    MgErr ConstructTD(TDDataReader* reader) override;
    int32_t ConvertTDIndicesToTDImpPtrs(FlatDataCacheHelper* helper) const override;
    int32_t CompareForSorting(TDImp const* other) const override;
    bool IsSingleContainer() const override { return true; }
    int32_t Traverse(TDVisitor visit, void* context, TDRecursePredicate recurse) override;
    TDImp* GetEltTDImp() const override { return m_elt.get(); }

    // The element pointer, null when none has been set.
    TDImpPtr const& GetEltTDImpPtr() const { return m_elt; }
    // 0 set; 1 for a null element (reported); 2 when it cannot be cloned.
    MgErr SetEltTDImp(TDImpPtr const& elt);
    // A private clone of the element; null without one.
    TDImpPtr CloneEltTD() const;
    void ClearEltTD();
    // Gives the Booleans of a private element the 16-bit form (target
    // nonzero) or the plain one; 1 when anything changed.
    int32_t ConvertBooleanElt(int32_t target);

protected:
    // Stores the element as given: neither cloned nor checked in.
    TDSingleContainerImp(TDImpPtr const& elt, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDContainerImp(name, typedefAttr), m_elt(elt) {}
    // Without element: the subclass's flat constructor reads it.
    TDSingleContainerImp(TDIter flat, uint32_t version) : TDContainerImp(flat, version) {}

    TDImpPtr m_elt;
};

class TDMultiContainerImp : public TDContainerImp {
public:
    using EltList = std::vector<TDImpPtr>;

    // 4 and the name and typedef, 2 for the count, the elements' flat sizes.
    uint32_t GetFlatTDSize(uint32_t options) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const override;
    uint32_t ComputeHash() const override;
    bool IsSameAs(TDImp const& other) const override;
    void MemberCloneOrCheckOut(TDImpPtr& copy) const override;
    void MemberCheckIn(TDImpPtr& copy) const override;
    MgErr FlattenTDForSaving(TDDataWriter* writer, int32_t* index) const override;
    // The count, then one index per element.
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    // Reads the count and appends the element of each index; 1 for a count
    // larger than the bytes left or an index that names no record.
    MgErr ConstructTD(TDDataReader* reader) override;
    int32_t ConvertTDIndicesToTDImpPtrs(FlatDataCacheHelper* helper) const override;
    int32_t CompareForSorting(TDImp const* other) const override;
    bool IsMultiContainer() const override { return true; }
    int32_t Traverse(TDVisitor visit, void* context, TDRecursePredicate recurse) override;
    int32_t GetNumElts() const override { return static_cast<int32_t>(m_elts.size()); }
    TDImp* GetEltTDImpAt(uint32_t i) const override { return GetEltTDImp(i).get(); }

    // Entry i; the shared null pointer out of range.
    TDImpPtr const& GetEltTDImp(uint32_t i) const;
    using TDImp::GetEltTDImp;
    // A private clone of entry i; null out of range.
    TDImpPtr CloneEltTD(uint32_t i) const;
    // The first entry whose name is the C string; -1 when none (unnamed
    // entries never match).
    int32_t GetEltIndex(char const* name) const;
    EltList const& GetElts() const { return m_elts; }

    // The editors: 0 done; 1 for a null element (reported by the append) or
    // an index out of range (insert at the count appends); 2 when a private
    // element cannot be cloned or the list cannot grow. Each calls
    // EltsChanging first, whatever the outcome.
    MgErr AppendEltTD(TDImpPtr const& elt);
    MgErr InsertEltTDAt(TDImpPtr const& elt, uint32_t i);
    MgErr ReplaceEltTDAt(TDImpPtr const& elt, uint32_t i);
    MgErr RemoveEltTD(uint32_t i);
    MgErr RemoveAllEltTDs();
    // Gives the Booleans among the private elements the 16-bit form (target
    // nonzero) or the plain one; 1 when anything changed.
    int32_t ConvertBooleanElts(int32_t target);

protected:
    TDMultiContainerImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDContainerImp(name, typedefAttr) {}
    // The list given, shared as it is (neither cloned nor checked in).
    TDMultiContainerImp(EltList elts, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDContainerImp(name, typedefAttr), m_elts(std::move(elts)) {}
    TDMultiContainerImp(TDIter flat, uint32_t version) : TDContainerImp(flat, version) {}

    // Before any change of the list: clears the cached hash; kinds that
    // cache more of their elements clear that too.
    virtual void EltsChanging() { InvalidateHash(); }
    // Appends the n elements whose whole flat descriptors follow one another
    // from offset at of the descriptor behind the wrappers, which the parts
    // walk has checked to lie within its bytes; the offset after them, or 0
    // when one cannot be built or the list cannot grow.
    uint32_t AppendFlatElts(TDIter inner, uint32_t at, uint32_t n, uint32_t options, uint32_t version);
    // Writes the elements' whole flat descriptors one after another from
    // offset at of the descriptor behind the wrappers; the offset after
    // them, or 0 when one is missing or cannot write.
    uint32_t WriteFlatElts(TDIter inner, uint32_t at, uint32_t options) const;

    EltList m_elts;
};
