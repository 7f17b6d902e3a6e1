// Chart records: samples appended to the pending ring move into the
// history on the panel update, in the order they were written.
#include <gtest/gtest.h>

#include <vector>

#include "manager/report/NativeBytes.h"
#include "panel/fpdata/ChartRecords.h"
#include "panel/fpdata/FPDataFixture.h"
#include "support/CapturedReports.h"

namespace fptest {
namespace {

constexpr int32_t kPending = 4;
constexpr int32_t kHistory = 8;
constexpr int32_t kRingHeader = 4;

class ChartRecordsTest : public FPDataFixture {
protected:
    void SetUp() override {
        FPDataFixture::SetUp();
        m_table = Area() + 4096;
        m_rec = Area() + 4352;
        DSInfo* const info = DSInfoPtr(DS());
        ASSERT_NE(info, nullptr);
        info->reserved60 = 1;
        info->tableEOffset = m_table;
        auto* const head = reinterpret_cast<int16_t*>(At(m_table));
        head[0] = kChartObject;
        head[1] = 1;
        auto* const item = reinterpret_cast<int32_t*>(At(m_table + 4));
        item[0] = 0;
        item[1] = -1;
        item[2] = m_rec;
        ProtectedStripChartRec* const rec = Rec();
        rec->sampleSize = 4;
        rec->chartKind = 0;
        rec->dataOffset = kRingHeader;
        rec->pending.buffer = Ring(kPending);
        rec->history.buffer = Ring(kHistory);
        ASSERT_EQ(fp::InitDisposeProtectedStripChartRec(H(), static_cast<uint32_t>(m_rec), 1), mgNoErr);
    }
    void TearDown() override {
        fp::InitDisposeProtectedStripChartRec(H(), static_cast<uint32_t>(m_rec), 0);
        FPDataFixture::TearDown();
    }

    ProtectedStripChartRec* Rec() const { return reinterpret_cast<ProtectedStripChartRec*>(At(m_rec)); }
    UHandle Ring(int32_t capacity) {
        std::vector<uint8_t> bytes(static_cast<size_t>(kRingHeader + 4 * capacity));
        zb::StoreNative<int32_t>(bytes.data(), capacity);
        return Handle(bytes);
    }
    MgErr Append(std::vector<int32_t> samples) {
        return fp::WriteVectStripChartHistoryDataUID(H(), samples.data(), static_cast<int32_t>(samples.size()),
                                                     static_cast<uint32_t>(m_rec), 0, nullptr, nullptr, nullptr);
    }
    // The history from its oldest sample.
    std::vector<int32_t> History() const {
        ZBChartRing const& r = Rec()->history;
        auto const h = static_cast<UHandle>(r.buffer);
        std::vector<int32_t> out;
        int32_t const start = r.filled < kHistory ? 0 : r.next;
        for (int32_t i = 0; i < r.filled; ++i)
            out.push_back(zb::LoadNative<int32_t>(*h + kRingHeader + 4 * ((start + i) % kHistory)));
        return out;
    }

    int32_t m_table = 0;
    int32_t m_rec = 0;
};

TEST_F(ChartRecordsTest, OverfillingThePendingRingKeepsTheNewestSamplesInWriteOrder) {
    for (int32_t v = 1; v <= 6; ++v)
        ASSERT_EQ(Append({v}), mgNoErr);
    EXPECT_EQ(Rec()->pending.total, 6);
    fp::UpdateChartHistoryRecord(H(), kChartObject);
    EXPECT_EQ(History(), (std::vector<int32_t>{3, 4, 5, 6}));
    EXPECT_EQ(Rec()->history.total, 6);
    EXPECT_EQ(Rec()->pending.total, 0);
    EXPECT_EQ(Rec()->pending.next, 0);
    // One append of more than the pending ring holds, then a flush.
    ASSERT_EQ(Append({7, 8, 9, 10, 11, 12}), mgNoErr);
    fp::UpdateChartHistoryRecord(H(), kChartObject);
    EXPECT_EQ(History(), (std::vector<int32_t>{3, 4, 5, 6, 9, 10, 11, 12}));
    EXPECT_EQ(Rec()->history.total, 12);
}

TEST_F(ChartRecordsTest, ACountThatWouldOverflowResetsTheHistory) {
    ASSERT_EQ(Append({1, 2, 3}), mgNoErr);
    fp::UpdateChartHistoryRecord(H(), kChartObject);
    Rec()->history.total = INT32_MAX - 1;
    ASSERT_EQ(Append({4, 5}), mgNoErr);
    fp::UpdateChartHistoryRecord(H(), kChartObject);
    EXPECT_EQ(Rec()->history.total, 2);
    EXPECT_EQ(History(), (std::vector<int32_t>{4, 5}));
}

TEST_F(ChartRecordsTest, NothingPendingChangesNothingAndNoSamplesAppendNothing) {
    ASSERT_EQ(Append({1}), mgNoErr);
    fp::UpdateChartHistoryRecord(H(), kChartObject);
    ZBChartRing const before = Rec()->history;
    EXPECT_EQ(Append({}), mgNoErr);
    fp::UpdateChartHistoryRecord(H(), kChartObject);
    EXPECT_EQ(Rec()->history.total, before.total);
    EXPECT_EQ(Rec()->history.next, before.next);
    // A record outside the data space is refused.
    int32_t one = 1;
    EXPECT_EQ(fp::WriteVectStripChartHistoryDataUID(H(), &one, 1, 0x7FFFFFF0u, 0, nullptr, nullptr, nullptr),
              mgArgErr);
}

TEST_F(ChartRecordsTest, ThePanelUpdateOfAChartObjectFlushesItsPendingSamples) {
    ASSERT_EQ(Append({5, 6}), mgNoErr);
    fp::UpdateFPDCOFromTransfer(H(), kChartObject, nullptr);
    EXPECT_EQ(History(), (std::vector<int32_t>{5, 6}));
}

TEST_F(ChartRecordsTest, TableInconsistenciesAreReported) {
    CapturedReports reports;
    Entry(2)->reserved0 = 5;  // entry 2 names another object
    EXPECT_EQ(fp::DCOContainsChart(H(), 2), 0);
    EXPECT_TRUE(reports.contains("dcoIndex out of range in DCOContainsChart"));
    EXPECT_EQ(fp::DCOContainsChart(H(), 1), 0);
    EXPECT_EQ(fp::DCOContainsChart(H(), kChartObject), 1);
    // A chart object that the chart table does not list.
    Entry(3)->copyFlags = fp::kEntFlagChart;
    fp::UpdateChartHistoryRecord(H(), 3);
    EXPECT_TRUE(reports.contains("dcoIndex out of range in UpdateChartHistoryRecord()"));
}

}  // namespace
}  // namespace fptest
