/*
 * Checks the atomic helpers first on single values and then under contention. The tables pin the
 * return value and the stored word, also at the ends of the int32_t range; the threaded tests then
 * show that no step is lost and no value is handed out twice.
 */
#include "manager/report/AtomicCounters.h"
#include "support/TestThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace ZB_FILE_LOCAL {

TEST(AtomicCountersTest, IncrementAndDecrementReturnTheNewValue) {
    struct Case {
        int32_t before;
        int32_t (*op)(int32_t*);
        int32_t after;
    };
    // The count wraps at both ends, so INT32_MAX plus one is INT32_MIN.
    Case const cases[] = {
        {0, AtomicIncrement, 1},
        {-1, AtomicIncrement, 0},
        {INT32_MAX, AtomicIncrement, INT32_MIN},
        {1, AtomicDecrement, 0},
        {0, AtomicDecrement, -1},
        {INT32_MIN, AtomicDecrement, INT32_MAX},
    };
    for (Case const& c : cases) {
        int32_t counter = c.before;
        EXPECT_EQ(c.op(&counter), c.after) << c.before;
        EXPECT_EQ(counter, c.after) << c.before;
    }
}

TEST(AtomicCountersTest, IsSetReadsTheWord) {
    struct Case {
        uint32_t word;
        int32_t expected;
    };
    // The rows 0x80000000 and 0x100 would fail a check for a positive value or for the low byte
    // alone.
    Case const cases[] = {{0, 0}, {1, 1}, {0x80000000u, 1}, {0xFFFFFFFFu, 1}, {0x100, 1}};
    for (Case const& c : cases) {
        EXPECT_EQ(AtomicIsSet(&c.word), c.expected) << c.word;
        int32_t const signedWord = static_cast<int32_t>(c.word);
        EXPECT_EQ(AtomicIsSet(&signedWord), c.expected) << c.word;
    }
}

TEST(AtomicCountersTest, ConcurrentIncrementsGiveUniqueValues) {
    constexpr int kThreads = 6;
    constexpr int kSteps = 5000;
    int32_t counter = 0;
    // Each thread appends only to its own vector, so the lists need no lock.
    std::vector<std::vector<int32_t>> seen(kThreads);
    RunOnThreads(kThreads, [&](int t) {
        seen[t].reserve(kSteps);
        for (int i = 0; i < kSteps; ++i)
            seen[t].push_back(AtomicIncrement(&counter));
    });
    std::vector<int32_t> all;
    for (auto const& values : seen)
        all.insert(all.end(), values.begin(), values.end());
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), std::size_t{kThreads * kSteps});
    // Sorted, the 30000 results must be exactly 1 to 30000; a lost update would show as a
    // duplicate.
    for (std::size_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(all[i], static_cast<int32_t>(i + 1));
    EXPECT_EQ(counter, kThreads * kSteps);
}

TEST(AtomicCountersTest, ConcurrentIncrementsAndDecrementsBalance) {
    constexpr int kSteps = 20000;
    int32_t counter = 100;
    std::thread up([&] {
        for (int i = 0; i < kSteps; ++i)
            AtomicIncrement(&counter);
    });
    std::thread down([&] {
        for (int i = 0; i < kSteps; ++i)
            AtomicDecrement(&counter);
    });
    up.join();
    down.join();
    EXPECT_EQ(counter, 100);
}

}  // namespace ZB_FILE_LOCAL
