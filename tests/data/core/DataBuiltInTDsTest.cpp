// The data layer's built-in descriptors: kept once built, the table's own
// while it answers, and built anew once the shutdown released them.
#include "data/core/DataBuiltInTDs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <type_traits>
#include <vector>

#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "typedesc/core/descriptor/TDServices.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// A table that answers the attribute-list entry with an Int32.
TDR Int32ForTheAttributeList(int32_t entry) {
    return entry == kBuiltInAttributeList ? TD(I32()) : TDR();
}

TEST(DataBuiltInTDsTest, AReleasedEntryIsBuiltAnewFromWhatAnswersThen) {
    DataServicesScope const services;
    GetTDServices().builtInTD = nullptr;
    ReleaseDataBuiltInTDs();
    TDR const kept = DataBuiltInTD(kBuiltInAttributeList);
    EXPECT_EQ(kept.GetTypeCode(), 0x40) << "built from its flat form";
    EXPECT_EQ(DataBuiltInTD(kBuiltInAttributeList), kept) << "kept";
    EXPECT_EQ(*DataBuiltInTDSlot(kBuiltInAttributeList), kept) << "in its slot";
    GetTDServices().builtInTD = Int32ForTheAttributeList;
    EXPECT_EQ(DataBuiltInTD(kBuiltInAttributeList).GetTypeCode(), 0x40) << "the kept one until released";
    ReleaseDataBuiltInTDs();
    EXPECT_EQ(DataBuiltInTD(kBuiltInAttributeList), TD(I32())) << "the table's own";
    EXPECT_EQ(DataBuiltInTD(static_cast<DataBuiltInEntry>(1)), TDR()) << "an entry not listed";
    EXPECT_EQ(*DataBuiltInTDSlot(static_cast<DataBuiltInEntry>(1)), TDR()) << "an entry not listed";
    EXPECT_EQ(kept.GetTypeCode(), 0x40) << "a handle taken before the release keeps its descriptor";
    // None of this test's is left for the next.
    ReleaseDataBuiltInTDs();
}

// A look-up hands out a counted handle of the caller's own, never the slot.
static_assert(std::is_same_v<decltype(DataBuiltInTD(kBuiltInVoid)), TDR>);

TEST(DataBuiltInTDsTest, LookUpsOnManyThreadsStayGoodWhileAnotherReleases) {
    DataServicesScope const services;
    GetTDServices().builtInTD = nullptr;
    ReleaseDataBuiltInTDs();
    struct Wanted {
        DataBuiltInEntry entry;
        TDTypeCode code;
    };
    static constexpr Wanted kWanted[] = {
        {kBuiltInInt32, 0x03}, {kBuiltInString, 0x30}, {kBuiltInAttributeList, 0x40}, {kBuiltInClockTable, 0x40}};
    constexpr int kLookUps = 20000;
    std::atomic<int> wrong{0};
    std::atomic<int> running{static_cast<int>(std::size(kWanted))};
    std::vector<std::thread> readers;
    for (std::size_t t = 0; t < std::size(kWanted); ++t)
        readers.emplace_back([&, t] {
            for (int n = 0; n < kLookUps; ++n) {
                Wanted const& w = kWanted[(t + n) % std::size(kWanted)];
                TDR const td = DataBuiltInTD(w.entry);
                if (td.GetTypeCode() != w.code || td.DataSizeCore(0) <= 0)
                    ++wrong;
            }
            --running;
        });
    int releases = 0;
    while (running.load() > 0 || releases == 0) {
        ReleaseDataBuiltInTDs();
        ++releases;
        std::this_thread::yield();
    }
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0) << "over " << releases << " releases";
    // Bound as it comes, and held over another thread's release.
    auto&& held = DataBuiltInTD(kBuiltInString);
    std::thread(ReleaseDataBuiltInTDs).join();
    EXPECT_EQ(held.GetTypeCode(), 0x30);
    EXPECT_GT(held.DataSizeCore(0), 0);
    ReleaseDataBuiltInTDs();
}

}  // namespace ZB_FILE_LOCAL
