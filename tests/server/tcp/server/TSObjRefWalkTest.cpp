// The walk over a value's object references: clusters with their
// alignment, arrays, references of 0 passed over, the first error ending
// the walk, the walk of types alone; and the lists the references a server
// hands out go to, by class.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "server/tcp/BodyTestSupport.h"
#include "server/tcp/SocketlessConnTestSupport.h"
#include "data/core/ArraySizing.h"
#include "server/tcp/server/ServerConnection.h"
#include "server/tcp/server/TSObjRefWalk.h"
#include "server/tcp/connection/TSSocketCalls.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/refnum/TDZBObjRefnum.h"

namespace ZB_FILE_LOCAL {

// What the visitor saw: each reference's value (0 for none) and class.
struct Seen {
    std::vector<std::pair<uint32_t, uint16_t>> refs;
    std::size_t failAt = 0;  // 1-based; 0: never
};

// In a walk of types alone ref is null and 0 is recorded. The reference is added before the check,
// so the one that fails is in the list as well; the size is at least 1 by then, so a failAt of 0
// never matches.
MgErr Record(void* ref, TDR const& type, void* context, ConnInfo*) {
    auto* const seen = static_cast<Seen*>(context);
    seen->refs.emplace_back(ref ? *static_cast<uint32_t*>(ref) : 0, TDRZBObjRefnum(type.GetTDImpPtr(), 1).GetClassId());
    return seen->refs.size() == seen->failAt ? MgErr{77} : MgErr{mgNoErr};
}

class TSObjRefWalkTest : public BodyTest {
protected:
    // The array belongs to the fixture: the data vector holds only a copy of its handle and frees
    // nothing.
    void TearDown() override {
        if (m_array)
            DSDisposeHandle(reinterpret_cast<UHandle>(m_array));
        BodyTest::TearDown();
    }
    // An int8, a VI reference, an int32 and an array of object references
    // (class 22) holding 5, 0 and 7.
    TDR Mixed() {
        // The leading int8 puts the 4-byte reference after a smaller element, so a walk that
        // ignored alignment could read from the wrong place.
        TDWCluster w;
        EXPECT_EQ(w.AppendEltTD(TDRInt8()), mgNoErr);
        EXPECT_EQ(w.AppendEltTD(TDRZBObjRefnum(2)), mgNoErr);
        EXPECT_EQ(w.AppendEltTD(TDRInt32()), mgNoErr);
        EXPECT_EQ(w.AppendEltTD(TDRArray(1, TDRZBObjRefnum(22))), mgNoErr);
        return TDRCluster(w);
    }
    // The cluster's data with the VI reference 0x1234 and the array.
    std::vector<uint8_t> MixedData(TDR const& type) {
        TDRCluster const c(type.GetTDImpPtr());
        std::vector<uint8_t> data(static_cast<std::size_t>(type.DataSizeCore(0)), 0);
        uint32_t const vi = 0x1234;
        // The offset is asked of the cluster, not added up by hand, as padding may lie between the
        // elements.
        std::memcpy(data.data() + c.GetEltOffset(1, 0), &vi, sizeof vi);
        TDR const elt = TDRZBObjRefnum(22);
        EXPECT_EQ(SetArraySizeAndDim(elt, &m_array, 3), mgNoErr);
        uint32_t const values[] = {5, 0, 7};
        // The elements start behind the array's header, whose size depends on the element type.
        std::memcpy(*m_array + ArrayHeaderSize(elt, 1), values, sizeof values);
        // The cluster stores the handle itself; the three values stay in the array's own block.
        std::memcpy(data.data() + c.GetEltOffset(3, 0), &m_array, sizeof m_array);
        return data;
    }

    DSHandle m_array = nullptr;
};

TEST_F(TSObjRefWalkTest, EveryReferenceInAValueIsVisitedInOrder) {
    TDR const type = Mixed();
    std::vector<uint8_t> data = MixedData(type);
    Seen seen;
    EXPECT_EQ(VisitAllObjRefs(type, data.data(), Record, &seen, nullptr, 0), mgNoErr);
    using Ref = std::pair<uint32_t, uint16_t>;
    EXPECT_EQ(seen.refs, (std::vector<Ref>{{0x1234, 2}, {5, 22}, {7, 22}})) << "the reference of 0 is passed over";
}

TEST_F(TSObjRefWalkTest, TheFirstErrorEndsTheWalk) {
    TDR const type = Mixed();
    std::vector<uint8_t> data = MixedData(type);
    Seen seen;
    // The walk meets 0x1234 first and 5 second, where Record returns 77. The 7 behind them must
    // not be visited.
    seen.failAt = 2;
    EXPECT_EQ(VisitAllObjRefs(type, data.data(), Record, &seen, nullptr, 0), 77);
    EXPECT_EQ(seen.refs.size(), 2u);
}

TEST_F(TSObjRefWalkTest, EmptyArraysAndOtherTypesHoldNone) {
    TDR const array = TDRArray(1, TDRZBObjRefnum(22));
    // A null handle stands for an array without elements, so its address is passed as the value.
    DSHandle none = nullptr;
    Seen seen;
    EXPECT_EQ(VisitAllObjRefs(array, &none, Record, &seen, nullptr, 0), mgNoErr);
    int32_t number = 3;
    EXPECT_EQ(VisitAllObjRefs(TDRInt32(), &number, Record, &seen, nullptr, 0), mgNoErr);
    EXPECT_EQ(VisitAllObjRefs(TDR(), &number, Record, &seen, nullptr, 0), mgNoErr);
    EXPECT_TRUE(seen.refs.empty());
}

TEST_F(TSObjRefWalkTest, AWalkOfTypesAloneVisitsEachRefnumOnce) {
    Seen seen;
    // No data is given and the last argument is 1. The array's element type is then visited once,
    // whatever its length, and both entries carry 0 because there is no value to read.
    EXPECT_EQ(VisitAllObjRefs(Mixed(), nullptr, Record, &seen, nullptr, 1), mgNoErr);
    using Ref = std::pair<uint32_t, uint16_t>;
    EXPECT_EQ(seen.refs, (std::vector<Ref>{{0, 2}, {0, 22}}));
}

TEST_F(TSObjRefWalkTest, AServerRetainsEachReferenceOnTheListOfItsClass) {
    // Declared before the connection so that it outlives it.
    SocketlessConnScope const socketless;
    ServerConnection c(nullptr, reinterpret_cast<unsigned char const*>("\x04" "test"), 0x7F000001, 1, 0);
    struct Case {
        uint16_t classId;
        TSRefKind kind;
    } const cases[] = {{2, kTSVIRefs}, {74, kTSProjRefs}, {91, kTSTargetRefs}, {1, kTSAppRefs}, {22, kTSObjRefs}};
    uint32_t value = 0x100;
    for (Case const& k : cases) {
        // A new value for each case, 0x101 to 0x105, so a hit in Holds can't come from an earlier
        // one.
        ++value;
        EXPECT_EQ(ServerRetainObjRef(&value, TDRZBObjRefnum(k.classId), nullptr, &c), mgNoErr) << k.classId;
        EXPECT_TRUE(c.Holds(k.kind, value)) << k.classId;
        EXPECT_TRUE(c.Forget(k.kind, value));
    }
    // Without a connection there is no list to put the reference on, and the call reports an
    // argument error.
    EXPECT_EQ(ServerRetainObjRef(&value, TDRZBObjRefnum(2), nullptr, nullptr), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
