// The element walk of clusters and repeated blocks beside the same walk
// computed element by element: the same elements at the same offsets, for
// clusters laid out from their cache and for those without a layout, and
// the elements lent without a count.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "data/core/TDParts.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "typedesc/support/ContainerTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;
using Walk = std::vector<std::pair<TDImp const*, int32_t>>;

// Each element aligned after the one before it, through counted handles.
Walk StepByStep(TDR const& td, int32_t count, bool repeated) {
    Walk walk;
    int32_t offset = 0;
    for (int32_t i = 0; i < count; ++i) {
        TDR const elt = repeated ? EltOf(td) : EltAt(td, i);
        offset = elt.AlignDatumCore(offset, 0);
        walk.emplace_back(elt.GetTDImpPtr().get(), offset);
        offset += elt.DataSizeCore(0);
    }
    return walk;
}

Walk Visited(TDR const& td, int32_t count, bool repeated) {
    Walk walk;
    VisitElts(td, count, repeated, [&](TDR const& elt, int32_t offset) {
        walk.emplace_back(elt.GetTDImpPtr().get(), offset);
        return 0;
    });
    return walk;
}

TEST(TDPartsTest, VisitEltsMeetsEveryElementWhereAStepByStepWalkDoes) {
    DataServicesScope scope;
    struct Case {
        char const* what;
        TDR td;
        bool repeated;
    } const cases[] = {
        {"padding after a byte", TD(Cluster({Num(0x05), Num(0x03), Num(0x0A)})), false},
        {"nested clusters", TD(Cluster({Num(0x01), Cluster({Num(0x02), Num(0x01)}), Num(0x0A), Bool()})), false},
        {"strings and arrays", TD(Cluster({Num(0x01), String(), Array({-1}, Num(0x0A)), Num(0x02)})), false},
        {"enum and units", TD(Cluster({Desc(0x15, Cat({U16(1), {0x01, 'a', 0x00}})), Desc(0x1A, Cat({U16(1), U32(1)}))})),
         false},
        {"empty", TD(Cluster({})), false},
        {"past 32 bits", ClusterOf({TDRInt8(), BlockOfSize(0xAF930F00), TDRInt32()}), false},
        {"a private cluster", PrivateCluster({TDRInt8(), TDRFloat64(), TDRInt16()}), false},
        {"a repeated block", FromFlat(Desc(0x64, Cat({U32(24), Num(0x0A)}))), true},
    };
    for (Case const& c : cases) {
        int32_t const count = c.repeated ? RepeatCount(c.td) : NumElts(c.td);
        // Once before the layout cache is filled and once after; a count
        // short of the elements stops early.
        for (int round = 0; round < 2; ++round)
            EXPECT_EQ(Visited(c.td, count, c.repeated), StepByStep(c.td, count, c.repeated)) << c.what;
        if (count > 1) {
            EXPECT_EQ(Visited(c.td, count - 1, c.repeated), StepByStep(c.td, count - 1, c.repeated)) << c.what;
        }
    }
}

TEST(TDPartsTest, VisitEltsLendsTheElementsWithoutACount) {
    DataServicesScope scope;
    TDR const td = TD(Cluster({Num(0x0A), String()}));
    TDImp const* const first = EltAt(td, 0).GetTDImpPtr().get();
    uint32_t const before = first->GetRefCount();
    TDR kept;
    VisitElts(td, 2, false, [&](TDR const& elt, int32_t) {
        if (elt.GetTDImpPtr().get() == first) {
            EXPECT_EQ(first->GetRefCount(), before);
            kept = elt;
        }
        return 0;
    });
    // A copy of a lent element holds its own count.
    EXPECT_EQ(first->GetRefCount(), before + 1);
    kept = TDR();
    EXPECT_EQ(first->GetRefCount(), before);
}

}  // namespace ZB_FILE_LOCAL
