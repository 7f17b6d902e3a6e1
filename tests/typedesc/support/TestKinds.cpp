/*
 * Gives the test descriptors their hashing, equality and copying, and builds them private under a
 * writable handle. A factory creates the implementation object, appends its elements if it has
 * them, and sets the name last, through the handle. Equality asks first for the same test class,
 * then for the base class's answer, then for the kind's own size or elements. A global environment
 * brings up the memory zone these objects need before the first test runs.
 */
#include "typedesc/support/TestKinds.h"

#include <gtest/gtest.h>

#include "manager/memory/MemoryManager.h"
#include "typedesc/core/descriptor/TDDataWriter.h"

namespace {

// The memory zone is up before any test runs.
class ZoneEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The zone may already be up when the environment runs, so it is initialised only if it is
        // not.
        if (!MemManagerIsInitialized()) {
            ASSERT_EQ(MemManagerInit(nullptr), mgNoErr);
        }
    }
};

::testing::Environment* const s_zone = ::testing::AddGlobalTestEnvironment(new ZoneEnvironment);

template <class Imp>
TDW Hold(Imp* imp, char const* name) {
    // The raw object goes straight into a counted pointer, so callers pass a fresh one and do not
    // delete it.
    TDW w(TDImpPtr(imp), 1);
    if (name)
        w.SetName(name);
    return w;
}

TDW NewContainer(TestContainerImp* imp, std::vector<Elt> const& elts, char const* name) {
    for (Elt const& e : elts)
        imp->AppendElt(e.imp);
    return Hold(imp, name);
}

// Blocks and flat-size descriptors share type code 0x60, so the code alone could not tell them
// apart.
template <class T>
bool SameClass(TDImp const& other) {
    return dynamic_cast<T const*>(&other) != nullptr;
}

}  // namespace

bool TestInt32Imp::IsSameAs(TDImp const& other) const {
    return SameClass<TestInt32Imp>(other) && TDImp::IsSameAs(other);
}

bool TestFlatSizeImp::IsSameAs(TDImp const& other) const {
    return SameClass<TestFlatSizeImp>(other) && TDImp::IsSameAs(other) &&
           static_cast<TestFlatSizeImp const&>(other).m_size == m_size;
}

MgErr TestFlatSizeImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    writer->WriteI16(0);
    return mgNoErr;
}

uint32_t TestBlockImp::ComputeHash() const {
    return TDImp::ComputeHash() + static_cast<uint32_t>(m_size);
}

bool TestBlockImp::IsSameAs(TDImp const& other) const {
    return SameClass<TestBlockImp>(other) && TDImp::IsSameAs(other) &&
           static_cast<TestBlockImp const&>(other).m_size == m_size;
}

// A plain sum without padding: two 32-bit integers give 8, and no elements give 0.
int32_t TestContainerImp::DataSizeCore(int32_t n) const {
    int32_t size = 0;
    for (auto const& e : m_elts)
        size += e->DataSizeCore(n);
    return size;
}

uint32_t TestContainerImp::ComputeHash() const {
    uint32_t h = TDImp::ComputeHash();
    // Adding makes the hash independent of order, so {a, b} and {b, a} collide. The
    // position-by-position comparison in IsSameAs separates them.
    for (auto const& e : m_elts)
        h += e->GetHashValue();
    return h;
}

bool TestContainerImp::IsSameAs(TDImp const& other) const {
    if (!SameClass<TestContainerImp>(other) || !TDImp::IsSameAs(other))
        return false;
    auto const& o = static_cast<TestContainerImp const&>(other);
    if (o.m_elts.size() != m_elts.size())
        return false;
    for (size_t i = 0; i < m_elts.size(); ++i) {
        // The same pointer settles it cheaply; otherwise the two elements are compared by content.
        if (!(m_elts[i] == o.m_elts[i]) && !m_elts[i]->IsSameAs(*o.m_elts[i]))
            return false;
    }
    return true;
}

void TestContainerImp::MemberCheckIn(TDImpPtr& copy) const {
    TDImp::MemberCheckIn(copy);
    auto* c = static_cast<TestContainerImp*>(copy.get());
    // The cluster and function kinds' NewInstance returns an object without elements, so appending
    // the interned ones here does not double the list.
    for (auto const& e : m_elts)
        c->m_elts.push_back(CheckInTD(e.get()));
}

void TestContainerImp::MemberCloneOrCheckOut(TDImpPtr& copy) const {
    TDImp::MemberCloneOrCheckOut(copy);
    // The copy shares the element descriptors with the original; only the list itself is
    // duplicated.
    static_cast<TestContainerImp*>(copy.get())->m_elts = m_elts;
}

TDW NewInt32(char const* name) {
    return Hold(new TestInt32Imp, name);
}

TDW NewBlock(int32_t size) {
    return Hold(new TestBlockImp(size), nullptr);
}

TDW NewCluster(std::vector<Elt> const& elts, char const* name) {
    return NewContainer(new TestClusterImp, elts, name);
}

TDW NewFunction(std::vector<Elt> const& elts) {
    return NewContainer(new TestFunctionImp, elts, nullptr);
}
