// The ring buffer of queues and notifiers: growth, ends, lossy drops, and
// elements moved by exchange so that inner handles change hands uncopied.
#include <gtest/gtest.h>

#include <vector>

#include "data/support/DataServicesScope.h"
#include "exec/sync/MechBuffer.h"
#include "exec/sync/SyncTestSupport.h"
#include "support/CapturedReports.h"
#include "typedesc/numeric/TDIntegerHandles.h"

namespace ZB_FILE_LOCAL {

using sync_test::Ints;

// Shares one buffer among the tests, which call Init themselves because size, maximum, type and
// lossiness differ from test to test. TearDown disposes of it, so a test may end with elements
// still inside.
class MechBufferTest : public testing::Test {
protected:
    void TearDown() override { m_buffer.Dispose(); }
    // Insert exchanges the caller's element with the slot, so it works on a local copy that it may
    // overwrite. The ASSERT inside ends only this helper: after a failed insert the calling test
    // goes on.
    void Put(int32_t value, bool atBack = true) {
        int32_t v = value;
        ASSERT_EQ(m_buffer.Insert(&v, atBack), mgNoErr);
    }
    // Takes from the front until Remove answers anything but mgNoErr. The buffer is empty
    // afterwards, so a test checks Count() before it drains.
    std::vector<int32_t> Drain() {
        std::vector<int32_t> out;
        int32_t v = 0;
        while (m_buffer.Remove(&v, 0) == mgNoErr)
            out.push_back(v);
        return out;
    }

    DataServicesScope m_services;
    CapturedReports m_reports;
    MechBuffer m_buffer;
};

TEST_F(MechBufferTest, AnUnboundedBufferDoublesThenGrowsBy262144) {
    ASSERT_EQ(m_buffer.Init(16, -1, TDRInt32(), 0), mgNoErr);
    std::vector<int32_t> capacities{m_buffer.Capacity()};
    // 393217 inserts are one more than the 393216 places there are after the first fixed step, so
    // the last insert forces the second step, to 655360.
    for (int32_t i = 0; i < 131072 + 262144 + 1; ++i) {
        int32_t v = i;
        ASSERT_EQ(m_buffer.Insert(&v, true), mgNoErr);
        if (m_buffer.Capacity() != capacities.back())
            capacities.push_back(m_buffer.Capacity());
    }
    // 16 to 131072 by doubling, then 393216 and 655360 by adding 262144 each time.
    std::vector<int32_t> expected;
    for (int32_t c = 16; c <= 131072; c *= 2)
        expected.push_back(c);
    expected.push_back(131072 + 262144);
    expected.push_back(131072 + 2 * 262144);
    EXPECT_EQ(capacities, expected);
    // Growing kept the order.
    int32_t v = -1;
    ASSERT_EQ(m_buffer.Remove(&v, 0), mgNoErr);
    EXPECT_EQ(v, 0);
}

TEST_F(MechBufferTest, GrowingAWrappedRingKeepsTheOrder) {
    ASSERT_EQ(m_buffer.Init(4, -1, TDRInt32(), 0), mgNoErr);
    for (int32_t i : {1, 2, 3, 4})
        Put(i);
    // Taking 1 and 2 frees the first two places of four. 5 and 6 fill them, so the ring holds 3 4
    // 5 6 with its start in the middle, and 7 has to grow it in that state.
    int32_t v = 0;
    ASSERT_EQ(m_buffer.Remove(&v, 0), mgNoErr);
    ASSERT_EQ(m_buffer.Remove(&v, 0), mgNoErr);
    for (int32_t i : {5, 6, 7})
        Put(i);
    // An insert at the front after the growth: 0 must come out before 3, and six elements still
    // fit in eight places.
    Put(0, false);
    EXPECT_EQ(m_buffer.Capacity(), 8);
    EXPECT_EQ(Drain(), (std::vector<int32_t>{0, 3, 4, 5, 6, 7}));
}

TEST_F(MechBufferTest, ABoundedBufferIsFullAtItsMaximum) {
    // Doubling from 1 gives 2 and then 4, which passes over 3. The test wants three elements
    // accepted and the fourth refused without disturbing them.
    ASSERT_EQ(m_buffer.Init(1, 3, TDRInt32(), 0), mgNoErr);
    EXPECT_EQ(m_buffer.Capacity(), 1);
    for (int32_t i : {1, 2, 3})
        Put(i);
    int32_t v = 4;
    EXPECT_EQ(m_buffer.Insert(&v, true), kMechBufferFull);
    EXPECT_EQ(m_buffer.Count(), 3);
    EXPECT_EQ(Drain(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(m_buffer.Remove(&v, 0), kMechBufferEmpty);
}

// One end to insert at, and the elements expected afterwards in the order in which Drain takes
// them.
struct LossyCase {
    char const* name;
    bool atBack;
    std::vector<int32_t> left;
};

class LossyTest : public MechBufferTest, public testing::WithParamInterface<LossyCase> {};

// Full at 3 holding 1 2 3, then 4: the back drops the oldest, the front the newest.
TEST_P(LossyTest, AFullLossyBufferKeepsItsCount) {
    ASSERT_EQ(m_buffer.Init(3, 3, TDRInt32(), 1), mgNoErr);
    for (int32_t i : {1, 2, 3})
        Put(i);
    // Put asserts mgNoErr, so the drop must not show as an error to the caller.
    Put(4, GetParam().atBack);
    EXPECT_EQ(m_buffer.Count(), 3);
    EXPECT_EQ(Drain(), GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(Ends, LossyTest,
                         testing::Values(LossyCase{"Back", true, {2, 3, 4}}, LossyCase{"Front", false, {4, 1, 2}}),
                         [](testing::TestParamInfo<LossyCase> const& info) { return info.param.name; });

TEST_F(MechBufferTest, InitCorrectsItsArgumentsAndSaysSo) {
    // One call draws both reports: the maximum of 0 becomes -1, and without a bound the lossy flag
    // is then cleared as well.
    ASSERT_EQ(m_buffer.Init(16, 0, TDRInt32(), 1), mgNoErr);
    EXPECT_TRUE(m_reports.contains("Max space cannot be zero; changing to -1 (unbounded)"));
    EXPECT_TRUE(m_reports.contains("Without bounds, setting lossy TRUE is meaningless."));
    EXPECT_EQ(m_buffer.Maximum(), -1);
    EXPECT_FALSE(m_buffer.Lossy());
    // 8 is less than the present capacity of 16, so the call would shrink the buffer and is
    // refused.
    EXPECT_EQ(m_buffer.Grow(8), mgArgErr);
    EXPECT_TRUE(m_reports.contains("Do not call to deallocate space."));
    m_buffer.Dispose();
    // The initial size of 8 exceeds the maximum of 2 and is cut down to it, which leaves Grow
    // nothing to add.
    ASSERT_EQ(m_buffer.Init(8, 2, TDRInt32(), 0), mgNoErr);
    EXPECT_TRUE(m_reports.contains("Why allocate more space than needed?"));
    EXPECT_EQ(m_buffer.Capacity(), 2);
    EXPECT_EQ(m_buffer.Grow(-1), kMechBufferFull);
    EXPECT_EQ(m_buffer.Insert(nullptr, true), mgArgErr);
    EXPECT_TRUE(m_reports.contains("Element to add is a required input."));
}

TEST_F(MechBufferTest, APreviewCopiesAndLeavesTheElement) {
    ASSERT_EQ(m_buffer.Init(4, -1, TDRInt32(), 0), mgNoErr);
    Put(7);
    int32_t v = 0;
    // The second argument chooses: 1 copies the front element and leaves it, 0 takes it.
    ASSERT_EQ(m_buffer.Remove(&v, 1), mgNoErr);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(m_buffer.Count(), 1);
    // A take without output still takes.
    ASSERT_EQ(m_buffer.Remove(nullptr, 0), mgNoErr);
    EXPECT_EQ(m_buffer.Count(), 0);
}

TEST_F(MechBufferTest, StringsChangeHandsByExchange) {
    ASSERT_EQ(m_buffer.Init(2, -1, TDRString(), 0), mgNoErr);
    LStrHandle in = sync_test::Name("hello");
    // Remembers the handle itself, because Insert replaces the value of in. Comparing out with it
    // later shows that the same handle came back and not a copy of the text.
    LStrHandle const sent = in;
    ASSERT_EQ(m_buffer.Insert(&in, true), mgNoErr);
    // The caller got the slot's default datum back, which it now owns.
    EXPECT_NE(in, sent);
    LStrHandle out = nullptr;
    ASSERT_EQ(m_buffer.Remove(&out, 0), mgNoErr);
    EXPECT_EQ(out, sent);
    EXPECT_EQ(sync_test::Text(out), "hello");
    sync_test::Free(&in);
    sync_test::Free(&out);
}

TEST_F(MechBufferTest, GetAllTakesOrCopiesEveryElementInOrder) {
    ASSERT_EQ(m_buffer.Init(2, -1, TDRInt32(), 0), mgNoErr);
    TDR const arrayType = TDRArray(1, TDRInt32());
    DSHandle out = nullptr;
    EXPECT_EQ(m_buffer.GetAll(arrayType, &out, 1), kMechBufferEmpty);
    EXPECT_EQ(out, nullptr);
    for (int32_t i : {1, 2, 3})
        Put(i);
    Put(0, false);
    ASSERT_EQ(m_buffer.GetAll(arrayType, &out, 1), mgNoErr);
    EXPECT_EQ(Ints(out), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(m_buffer.Count(), 4);
    // out still holds the array of the copying call, and the taking call has to replace its
    // contents. Its last argument of 0 empties the buffer.
    ASSERT_EQ(m_buffer.GetAll(arrayType, &out, 0), mgNoErr);
    EXPECT_EQ(Ints(out), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(m_buffer.Count(), 0);
    arrayType.DeflateData(&out, 1);
}

}  // namespace ZB_FILE_LOCAL
