// Automation refnums counted through a type, nested ones included, and the
// same for flat descriptors in handles.
#include "data/core/AutoRefnumCount.h"

#include <gtest/gtest.h>

#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/refnum/TDAutoRIDo.h"
#include "typedesc/refnum/TDRefnumHandles.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Counts automation refnums carrying type information in a nested type, then in the flattened form
// of that type held in a handle. The fixture makes one refnum with information and one without;
// the test nests them in clusters and an array and expects the count to pass over the second. The
// flat form sits behind two stray bytes, so right and wrong offsets can be tried before the handle
// is cut. The services scope is declared first, so it outlives both descriptors.
class AutoRefnumCountTest : public testing::Test {
protected:
    AutoRefnumCountTest() {
        _TDGUID guid;
        guid.data1 = 0x11223344;
        m_withInfo = TDRRefnum(TDRAutoRIDo(1, guid, mEmptyGUID, guid, -1, -1));
        m_plain = TDRRefnum(TDRAutoRIDo());
    }
    DataServicesScope m_services;
    TDR m_withInfo;
    TDR m_plain;
};

TEST_F(AutoRefnumCountTest, CountsThroughTheTree) {
    ASSERT_TRUE(m_withInfo.IsAutoRef());
    TDWCluster inner;
    inner.AppendEltTD(m_withInfo);
    inner.AppendEltTD(TD(I32()));
    TDWCluster outer;
    outer.AppendEltTD(m_withInfo);
    outer.AppendEltTD(m_plain);
    // The outer cluster gives 1 for its own refnum, 0 for the plain one and 1 for the refnum
    // inside the array's cluster, hence 2.
    outer.AppendEltTD(TDR(TDWArray(1, TDR(inner))));
    TDR const tree(outer);
    EXPECT_EQ(CountAutoRefnumsWithInfo(tree), 2);
    EXPECT_EQ(CountAutoRefnumsWithInfo(m_plain), 0);
    EXPECT_EQ(CountAutoRefnumsWithInfo(m_withInfo), 1);
    EXPECT_EQ(CountAutoRefnumsWithInfo(TD(Refnum(18, I32()))), 0);
    EXPECT_EQ(CountAutoRefnumsWithInfo(TDR()), 0);

    Bytes const flatTree = FlatOf(tree);
    ASSERT_FALSE(flatTree.empty());
    Bytes held = Cat({Bytes{0xAA, 0xBB}, flatTree});
    UHandle h = DSNewHClr(static_cast<uint32_t>(held.size()));
    MoveBlock(held.data(), *h, static_cast<uint32_t>(held.size()));
    EXPECT_EQ(CountOfFlatTD(h, 2), 2);
    EXPECT_EQ(CountOfFlatTD(h, 0), 0) << "no descriptor there";
    EXPECT_EQ(CountOfFlatTD(h, static_cast<int32_t>(held.size())), 0);
    EXPECT_EQ(CountOfFlatTD(h, -1), 0);
    // Dropping the last byte leaves the start of the descriptor intact, so the 0 below comes from
    // its missing end.
    DSSetHandleSize(h, static_cast<uint32_t>(held.size() - 1));
    EXPECT_EQ(CountOfFlatTD(h, 2), 0) << "cut short";
    DSDisposeHandle(h);
    EXPECT_EQ(CountOfFlatTD(nullptr, 0), 0);
}

}  // namespace ZB_FILE_LOCAL
