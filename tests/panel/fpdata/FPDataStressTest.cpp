// Eight execution threads write indicators of one data space while the
// user-interface thread drains the update queue, with and without the
// batch: every last value reaches the panel and no lock is taken while
// another is held.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "panel/fpdata/FPDataFixture.h"
#include "panel/fpdata/FPLock.h"
#include "panel/fpdata/FlatTransfer.h"

namespace fptest {
namespace {

constexpr int32_t kWrites = 20000;

class FPDataStressTest : public FPDataFixture, public testing::WithParamInterface<int32_t> {
protected:
    // One pass of the main event procedure: message 12 and timer 18.
    void Pump() {
        RunPosted();
        if (GetParam() && m_recorder.timerPending.exchange(0))
            fp::FlushDCOUpdateBatch();
    }
    bool Idle() {
        return m_recorder.Count() == 0 && fp::DCOUpdateBatchCount() == 0 && Queue()->records->empty();
    }
};

TEST_P(FPDataStressTest, EveryFinalValueArrivesWithoutNestedLocks) {
    SetRate(GetParam());
    ShowPanel();
    Entry(kChartObject)->copyFlags = 0;
    int64_t const nestings = fp::FPLockNestings();
    std::atomic<int32_t> running{kObjects};
    std::vector<std::thread> writers;
    for (int32_t t = 0; t < kObjects; ++t)
        writers.emplace_back([this, t, &running] {
            for (int32_t v = 1; v <= kWrites; ++v) {
                int32_t value = v;
                MgErr const err = (v % 3 == 0)
                                      ? fp::WriteFlatTransferData(H(), static_cast<uint32_t>(t), &value, nullptr,
                                                                  nullptr)
                                      : fp::WriteDCOTransferData(H(), static_cast<uint32_t>(t), &value,
                                                                 fp::kWritePanel, nullptr, nullptr);
                EXPECT_EQ(err, mgNoErr);
            }
            running.fetch_sub(1);
        });
    while (running.load() > 0)
        Pump();
    for (std::thread& w : writers)
        w.join();
    for (int32_t pass = 0; pass < 100 && !Idle(); ++pass)
        Pump();
    // The last write of each writer took the flat path on a shown panel,
    // which goes the full way: nothing is owed.
    for (int32_t t = 0; t < kObjects; ++t)
        EXPECT_EQ(PanelInt(t), kWrites) << "object " << t;
    EXPECT_TRUE(Idle());
    EXPECT_EQ(fp::FPLockNestings(), nestings);
}

INSTANTIATE_TEST_SUITE_P(Rates, FPDataStressTest, testing::Values(0, 10),
                         [](testing::TestParamInfo<int32_t> const& info) {
                             return info.param ? std::string("Batched") : std::string("Posted");
                         });

}  // namespace
}  // namespace fptest
