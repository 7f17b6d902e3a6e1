// The tag string table: interning ignores case, cuts long strings to one
// slot, and bad indices read as nothing.
#include "IO/tags/TagStrings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "IO/IOTestSupport.h"

namespace ZB_FILE_LOCAL {

using TagStringsTest = IONameTest;

TEST_F(TagStringsTest, InterningIgnoresCaseAndKeepsTheStoredText) {
    EXPECT_EQ(InternTagString(nullptr), -1);
    EXPECT_EQ(InternTagString(""), -1);
    int32_t const dev = InternTagString("Dev1");
    int32_t const other = InternTagString("Dev2");
    EXPECT_NE(dev, other);
    EXPECT_EQ(InternTagString("DEV1"), dev);
    char const* text = nullptr;
    EXPECT_EQ(GetTagString(dev, &text), mgNoErr);
    EXPECT_STREQ(text, "Dev1");
    EXPECT_EQ(GetTagString(-1, &text), mgNoErr);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(GetTagString(TagStringCount(), &text), mgNoErr);
    EXPECT_EQ(text, nullptr);
    char slot[kTagStringSlot];
    std::memset(slot, 'x', sizeof slot);
    EXPECT_EQ(CopyTagString(99, slot), mgNoErr);
    EXPECT_EQ(slot[0], 0);
}

TEST_F(TagStringsTest, ALongStringIsCutToOneSlotAndTheTableGrows) {
    std::string const longText(300, 'a');
    int32_t const index = InternTagString(longText.c_str());
    ASSERT_GE(index, 0);
    char const* text = nullptr;
    GetTagString(index, &text);
    EXPECT_EQ(std::strlen(text), 255u);
    EXPECT_EQ(InternTagString(std::string(255, 'A').c_str()), index);
    // Past the first 20 slots every string keeps its index.
    for (int i = 0; i < 45; ++i)
        EXPECT_EQ(InternTagString(("s" + std::to_string(i)).c_str()), index + 1 + i);
    EXPECT_EQ(InternTagString("S3"), index + 4);
    GetTagString(index + 1, &text);
    EXPECT_STREQ(text, "s0");
}

// Remote requests and diagram code intern from their own threads: every
// string gets one slot and every index reads back its own string.
TEST_F(TagStringsTest, ThreadsInterningAtOnceKeepEveryStringOnce) {
    constexpr int kThreads = 6;
    constexpr int kStrings = 60;
    int32_t const before = TagStringCount();
    std::vector<std::vector<int32_t>> indices(kThreads, std::vector<int32_t>(kStrings));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &indices] {
            for (int i = 0; i < kStrings; ++i)
                indices[t][i] = InternTagString(("dev" + std::to_string((i + 7 * t) % kStrings)).c_str());
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(TagStringCount(), before + kStrings);
    std::set<int32_t> distinct;
    int misread = 0;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kStrings; ++i) {
            int32_t const index = indices[t][i];
            distinct.insert(index);
            char slot[kTagStringSlot];
            CopyTagString(index, slot);
            if (std::string(slot) != "dev" + std::to_string((i + 7 * t) % kStrings))
                ++misread;
        }
    EXPECT_EQ(misread, 0);
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kStrings));
}

}  // namespace ZB_FILE_LOCAL
