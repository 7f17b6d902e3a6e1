// Minimal descriptor kinds for the tests: a 32-bit integer, a block of a
// chosen size and two containers with element parts, a cluster and a
// function signature.
#pragma once

#include <cstdint>
#include <vector>

#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TD.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"

// The test kinds share type codes with the factory's kinds, and their
// descriptors meet in one dictionary: each is the same only as its own class.

class TestInt32Imp : public TDImp {
public:
    TestInt32Imp() = default;
    explicit TestInt32Imp(TDNameImpPtr const& name) : TDImp(name) {}
    TestInt32Imp(TDIter flat, uint32_t version) : TDImp(flat, version) {}

    TDTypeCode GetTypeCode() const override { return 0x03; }
    TDImpPtr NewInstance() const override { return new TestInt32Imp(*this); }
    bool IsSameAs(TDImp const& other) const override;
    int32_t DataSizeCore(int32_t) const override { return 4; }
    bool IsNumeric() const override { return true; }
};

// A sized block whose size takes part in hashing and equality.
class TestBlockImp : public TDImp {
public:
    explicit TestBlockImp(int32_t size) : m_size(size) {}

    TDTypeCode GetTypeCode() const override { return 0x60; }
    TDImpPtr NewInstance() const override { return new TestBlockImp(*this); }
    int32_t DataSizeCore(int32_t) const override { return m_size; }
    uint32_t ComputeHash() const override;
    bool IsSameAs(TDImp const& other) const override;
    bool IsSizedBlock() const override { return true; }

private:
    int32_t m_size;
};

// A descriptor whose flat form takes the given size: its header, then zeros.
// Its saved parts are a 16-bit zero that its saved size does not count.
class TestFlatSizeImp : public TDImp {
public:
    explicit TestFlatSizeImp(uint32_t size) : m_size(size) {}

    TDTypeCode GetTypeCode() const override { return 0x60; }
    TDImpPtr NewInstance() const override { return new TestFlatSizeImp(*this); }
    int32_t DataSizeCore(int32_t) const override { return 0; }
    uint32_t GetFlatTDSize(uint32_t) const override { return m_size; }
    bool IsSameAs(TDImp const& other) const override;
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;

private:
    uint32_t m_size;
};

// Element descriptors as parts: interned with the container on check-in.
class TestContainerImp : public TDImp {
public:
    TestContainerImp() = default;
    TestContainerImp(TDIter flat, uint32_t version) : TDImp(flat, version) {}

    void AppendElt(TDImpPtr const& elt) {
        m_elts.push_back(elt);
        InvalidateHash();
    }
    TDImpPtr const& Elt(size_t i) const { return m_elts.at(i); }
    size_t NumElts() const { return m_elts.size(); }

    int32_t DataSizeCore(int32_t n) const override;
    uint32_t ComputeHash() const override;
    bool IsSameAs(TDImp const& other) const override;
    void MemberCheckIn(TDImpPtr& copy) const override;
    void MemberCloneOrCheckOut(TDImpPtr& copy) const override;
    bool IsContainer() const override { return true; }
    bool IsMultiContainer() const override { return true; }

protected:
    std::vector<TDImpPtr> m_elts;
};

class TestClusterImp : public TestContainerImp {
public:
    TDTypeCode GetTypeCode() const override { return 0x50; }
    TDImpPtr NewInstance() const override { return new TestClusterImp; }
    bool IsClust() const override { return true; }
};

class TestFunctionImp : public TestContainerImp {
public:
    TestFunctionImp() = default;
    TestFunctionImp(TDIter flat, uint32_t version) : TestContainerImp(flat, version) {}

    TDTypeCode GetTypeCode() const override { return kFunctionCode; }
    TDImpPtr NewInstance() const override { return new TestFunctionImp; }
    bool IsFunction() const override { return true; }
};

// An element as it is, private or interned (a TDR built from a TDW would
// check it in).
struct Elt {
    Elt(TDR const& td) : imp(td.GetTDImpPtr()) {}
    TDImpPtr imp;
};

// Test descriptors built private and held by a writable handle.
TDW NewInt32(char const* name = nullptr);
TDW NewBlock(int32_t size);
TDW NewCluster(std::vector<Elt> const& elts, char const* name = nullptr);
TDW NewFunction(std::vector<Elt> const& elts);

// The descriptor's count, 0 for null.
inline uint32_t RefCount(TDImpPtr const& p) {
    return p ? p->GetRefCount() : 0;
}
