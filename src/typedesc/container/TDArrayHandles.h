// The array handles: TDRArrayBase and TDWArrayBase on any array-like
// descriptor, TDRArray and TDWArray on the array proper; read-only ones
// hold interned descriptors, writable ones private ones.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "typedesc/container/TDArray.h"
#include "typedesc/container/TDContainerHandles.h"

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

class TDWArray;

class TDRArray : public TDContainerLevel<TDRArrayBase, TDArrayImp> {
public:
    using TDContainerLevel::TDContainerLevel;

    // One variable dimension, no element; named when the name is not empty.
    explicit TDRArray(unsigned char const* name);
    // n variable dimensions (none for n <= 0) of the element.
    TDRArray(int32_t n, TDR const& elt, unsigned char const* name = nullptr);
    // The array of the flat descriptor (wrappers skipped); null for another
    // code or bytes that do not hold an array.
    TDRArray(TDIter flat, uint32_t options, uint32_t version);
    explicit TDRArray(TDWArray const& w);

    // Sizes *hv for count elements with the array's dimensions; 42 for a
    // null handle.
    MgErr SetArraySize(DSHandle* hv, int32_t count) const;
};

class TDWArray : public TDContainerLevel<TDWArrayBase, TDArrayImp> {
public:
    using TDContainerLevel::TDContainerLevel;

    explicit TDWArray(unsigned char const* name);
    TDWArray(int32_t n, TDR const& elt, unsigned char const* name = nullptr);
    TDWArray(TDIter flat, uint32_t options, uint32_t version);
    // A private clone; null for a null handle.
    explicit TDWArray(TDRArray const& r);
};
