// The array handles: TDRArrayBase and TDWArrayBase on any array-like
// descriptor; TDRArray and TDWArray on the array proper, TDRSubArray and
// TDWSubArray on views, TDRArrayDataPtr and TDWArrayDataPtr on array data
// pointers; read-only ones hold interned descriptors, writable ones private
// ones.
#pragma once

#include <cstdint>
#include <type_traits>

#include "manager/memory/MemoryManager.h"
#include "typedesc/container/TDArray.h"
#include "typedesc/container/TDContainerHandles.h"
#include "typedesc/container/TDSubArray.h"

// The dimensions both array-base handles read; a null handle has none and
// a declared count of 0x80000000.
template <class Base>
class TDArrayBaseReads : public TDContainerLevel<Base, TDArrayBaseImp> {
public:
    using TDContainerLevel<Base, TDArrayBaseImp>::TDContainerLevel;

    int32_t GetNumDims() const { return this->Imp() ? this->Imp()->GetNumDims() : 0; }
    int32_t GetDimSize(uint32_t i) const { return this->Imp() ? this->Imp()->GetDimSize(i) : 0; }
    int32_t GetDeclaredEltCount() const {
        return this->Imp() ? this->Imp()->GetDeclaredEltCount() : kDeclaredOverflow;
    }
};

using TDRArrayBase = TDArrayBaseReads<TDRSingleContainer>;

class TDWArrayBase : public TDArrayBaseReads<TDWSingleContainer> {
public:
    using TDArrayBaseReads::TDArrayBaseReads;

    // 42 for a null handle.
    MgErr SetNumDims(int32_t n);
    MgErr InsertDim(int32_t value, int32_t i);
    MgErr SetDimSize(uint32_t i, int32_t value);
    MgErr RemoveDim(uint32_t i);
    MgErr RemoveAllDims();
};

// The handles of one array kind Imp: read-only ones (kWrite false) hold
// interned descriptors, writable ones private ones.
template <class Imp, bool kWrite>
class TDArrayKindHandle : public TDContainerLevel<std::conditional_t<kWrite, TDWArrayBase, TDRArrayBase>, Imp> {
    using Level = TDContainerLevel<std::conditional_t<kWrite, TDWArrayBase, TDRArrayBase>, Imp>;

public:
    using Level::Level;
    TDArrayKindHandle() = default;
    // One variable dimension, no element; named when the name is not empty.
    explicit TDArrayKindHandle(unsigned char const* name);
    // n variable dimensions (none for n <= 0) of the element.
    TDArrayKindHandle(int32_t n, TDR const& elt, unsigned char const* name = nullptr);
    // The descriptor of the flat descriptor (wrappers skipped); null for
    // another code or bytes that do not hold one of the kind.
    TDArrayKindHandle(TDIter flat, uint32_t options, uint32_t version);
    // The interned form of a writable handle's descriptor.
    explicit TDArrayKindHandle(TDArrayKindHandle<Imp, true> const& w)
        requires(!kWrite);
    // A private clone of the handle's descriptor, kept when it is of the
    // kind; null for a null handle.
    explicit TDArrayKindHandle(TDR const& r)
        requires(kWrite);
};

class TDRSubArray;
class TDWSubArray;

class TDRArray : public TDArrayKindHandle<TDArrayImp, false> {
public:
    using TDArrayKindHandle::TDArrayKindHandle;

    // Sizes *hv for count elements with the array's dimensions; 42 for a
    // null handle.
    MgErr SetArraySize(DSHandle* hv, int32_t count) const;
    // A view type with this array's element, dimensions, attributes and
    // flags, in no dictionary; null for a null handle.
    TDRSubArray AsSubArray() const;
};

class TDWArray : public TDArrayKindHandle<TDArrayImp, true> {
public:
    using TDArrayKindHandle::TDArrayKindHandle;

    TDWSubArray AsSubArray() const;
};

class TDRSubArray : public TDArrayKindHandle<TDSubArrayImp, false> {
public:
    using TDArrayKindHandle::TDArrayKindHandle;

    // The array type of this view type, in no dictionary; null for a null
    // handle.
    TDRArray AsArray() const;
};

class TDWSubArray : public TDArrayKindHandle<TDSubArrayImp, true> {
public:
    using TDArrayKindHandle::TDArrayKindHandle;

    TDWArray AsArray() const;
};

using TDRArrayDataPtr = TDArrayKindHandle<TDArrayDataPtrImp, false>;
using TDWArrayDataPtr = TDArrayKindHandle<TDArrayDataPtrImp, true>;
