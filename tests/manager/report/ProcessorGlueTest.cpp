#include "manager/report/ProcessorGlue.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "manager/report/MgErr.h"
#include "support/CapturedReports.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

constexpr uint32_t kMax = 0xFFFFFFFFu;

TEST(PPCAsmF64ToU32Test, RoundsToNearestEvenAndSaturates) {
    struct Case {
        double x;
        uint32_t expected;
    };
    Case const cases[] = {
        {3.5, 4},
        {2.5, 2},
        {1.5, 2},
        {0.5, 0},
        {0.4, 0},
        {0.0, 0},
        {-0.0, 0},
        {-1.0, 0},
        {-0.4, 0},
        {-std::numeric_limits<double>::infinity(), 0},
        {std::numeric_limits<double>::quiet_NaN(), kMax},
        {-std::numeric_limits<double>::quiet_NaN(), kMax},
        {std::numeric_limits<double>::infinity(), kMax},
        {1e10, kMax},
        {4294967296.0, kMax},
        {4294967295.6, kMax},
        {4294967295.5, kMax},
        {4294967295.4, 4294967295u},
        {4294967295.0, 4294967295u},
        {2147483647.0, 2147483647u},
        {2147483647.4, 2147483647u},
        {2147483647.5, 2147483648u},  // rounds up across 2^31
        {2147483648.0, 2147483648u},
        {2147483648.5, 2147483648u},
        {2147483649.5, 2147483650u},
        {3000000000.25, 3000000000u},
    };
    for (Case const& c : cases)
        EXPECT_EQ(PPCAsmF64ToU32(c.x), c.expected) << std::to_string(c.x);
}

// Sets a rounding mode for the life of the object.
class RoundingMode {
public:
    explicit RoundingMode(int mode) : m_saved(std::fegetround()) { std::fesetround(mode); }
    ~RoundingMode() { std::fesetround(m_saved); }

private:
    int m_saved;
};

TEST(PPCAsmF64ToU32Test, FollowsTheCurrentRoundingMode) {
    struct Case {
        int mode;
        double x;
        uint32_t expected;
    };
    Case const cases[] = {
        {FE_UPWARD, 2.1, 3},
        {FE_UPWARD, 4294967295.1, kMax},
        {FE_UPWARD, 2147483648.1, 2147483649u},
        {FE_DOWNWARD, 2.9, 2},
        {FE_DOWNWARD, 4294967295.9, 4294967295u},
        {FE_TOWARDZERO, 3000000000.9, 3000000000u},
    };
    for (Case const& c : cases) {
        RoundingMode mode(c.mode);
        EXPECT_EQ(PPCAsmF64ToU32(c.x), c.expected) << c.mode << " " << std::to_string(c.x);
    }
}

TEST(AtomicWordTest, SingleOperations) {
    struct Case {
        char const* name;
        uint32_t (*op)(uint32_t*);
        uint32_t before;
        uint32_t result;
        uint32_t after;
    };
    Case const cases[] = {
        {"test-and-set of 0", AtomicTestAndSet, 0, 0, 1},
        {"test-and-set of 1", AtomicTestAndSet, 1, 1, 1},
        {"test-and-set of 5", AtomicTestAndSet, 5, 5, 5},
        {"fetch-and-clear of 7", AtomicFetchAndClear, 7, 7, 0},
        {"fetch-and-clear of 0", AtomicFetchAndClear, 0, 0, 0},
        {"fetch-and-clear of max", AtomicFetchAndClear, kMax, kMax, 0},
    };
    for (Case const& c : cases) {
        uint32_t word = c.before;
        EXPECT_EQ(c.op(&word), c.result) << c.name;
        EXPECT_EQ(word, c.after) << c.name;
    }
}

TEST(AtomicWordTest, FetchAndAddReturnsTheOldValueAndWraps) {
    struct Case {
        uint32_t before;
        int32_t delta;
        uint32_t after;
    };
    Case const cases[] = {
        {10, 5, 15}, {10, -3, 7}, {kMax, 1, 0}, {0, -1, kMax}, {0x7FFFFFFF, 1, 0x80000000u}, {4, 0, 4},
    };
    for (Case const& c : cases) {
        uint32_t word = c.before;
        EXPECT_EQ(AtomicFetchAndAdd(&word, c.delta), c.before);
        EXPECT_EQ(word, c.after);
    }
}

TEST(AtomicWordTest, OnlyOneThreadWinsTestAndSet) {
    constexpr int kThreads = 8;
    uint32_t word = 0;
    std::vector<uint32_t> results(kThreads);
    RunOnThreads(kThreads, [&](int i) { results[i] = AtomicTestAndSet(&word); });
    int winners = 0;
    for (uint32_t r : results)
        winners += r == 0 ? 1 : 0;
    EXPECT_EQ(winners, 1);
    EXPECT_EQ(word, 1u);
}

TEST(AtomicWordTest, ConcurrentAddsAreNotLost) {
    constexpr int kThreads = 4;
    constexpr int kAdds = 10000;
    uint32_t word = 0;
    RunOnThreads(kThreads, [&](int) {
        for (int n = 0; n < kAdds; ++n)
            AtomicFetchAndAdd(&word, 3);
    });
    EXPECT_EQ(word, uint32_t{3 * kThreads * kAdds});
}

struct CallRecord {
    void* context;
    void* elementArea;
    void* argument;
    void* callbacks;
};

// A resume address wider than 32 bits on a 64-bit host comes back whole.
constexpr uintptr_t kResume = sizeof(uintptr_t) > 4 ? uintptr_t(0x1234) << (8 * sizeof(uintptr_t) - 16) : 0x12345678u;

uintptr_t RecordingCode(void* context, void* elementArea, void* argument, void* callbacks) {
    *static_cast<CallRecord*>(argument) = {context, elementArea, argument, callbacks};
    return kResume;
}

TEST(CallCompiledCodeTest, PassesItsArgumentsAndReturnsTheResult) {
    int context = 0;
    int element = 0;
    int table = 0;
    CallRecord record{};
    EXPECT_EQ(CallCompiledCode(RecordingCode, &context, &element, &record, &table), kResume);
    EXPECT_EQ(record.context, &context);
    EXPECT_EQ(record.elementArea, &element);
    EXPECT_EQ(record.argument, &record);
    EXPECT_EQ(record.callbacks, &table);
}

TEST(CallCompiledCodeTest, NullCodeIsAnArgumentError) {
    EXPECT_EQ(CallCompiledCode(nullptr, nullptr, nullptr, nullptr, nullptr), uintptr_t(mgArgErr));
}

TEST(FrameGlueTest, EachReportsThatItIsNotUsed) {
    struct Case {
        void (*fn)();
        char const* text;
    };
    Case const cases[] = {
        {StdVIEntryHelper, "StdVIEntryHelper is not used on this processor"},
        {StdVIExitHelper, "StdVIExitHelper is not used on this processor"},
    };
    for (Case const& c : cases) {
        CapturedReports reports;
        c.fn();
        ASSERT_EQ(reports.count(), 1u) << c.text;
        CapturedReport const r = reports.last();
        EXPECT_EQ(r.level, kDWarn);
        EXPECT_EQ(r.file, "manager/ProcessorGlue");
        EXPECT_EQ(r.text, c.text);
    }
}

TEST(FlushCodeCacheTest, RangesAcrossLinesKeepTheirBytes) {
    alignas(32) unsigned char code[128];
    for (std::size_t i = 0; i < sizeof code; ++i)
        code[i] = static_cast<unsigned char>(i * 7);
    unsigned char copy[sizeof code];
    std::memcpy(copy, code, sizeof code);
    struct Range {
        std::size_t offset;
        uint32_t length;
    };
    Range const ranges[] = {{5, 40}, {31, 2}, {0, 128}, {64, 0}, {100, 1}};
    for (Range const& r : ranges)
        FlushCodeCache(code + r.offset, r.length);
    FlushCodeCache(nullptr, 16);
    EXPECT_EQ(std::memcmp(code, copy, sizeof code), 0);
}

}  // namespace ZB_FILE_LOCAL
