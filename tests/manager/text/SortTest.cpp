#include "manager/text/Sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace ZB_FILE_LOCAL {

int32_t CompareInt32(void const* a, void const* b) {
    int32_t x;
    int32_t y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x < y ? -1 : x > y ? 1 : 0;
}

// Counts comparisons of int32 values.
int g_comparisons = 0;
int32_t CountingCompare(void const* a, void const* b) {
    ++g_comparisons;
    return CompareInt32(a, b);
}

int32_t CompareInt32Ex(void const* a, void const* b, void* userData) {
    ++*static_cast<int*>(userData);
    return CompareInt32(a, b);
}

// A 6-byte element: a 16-bit key and a 32-bit tag stored as bytes.
struct Six {
    unsigned char bytes[6];
};
static_assert(sizeof(Six) == 6);

Six MakeSix(uint16_t key, uint32_t tag) {
    Six s;
    std::memcpy(s.bytes, &key, 2);
    std::memcpy(s.bytes + 2, &tag, 4);
    return s;
}
uint16_t KeyOf(Six const& s) {
    uint16_t k;
    std::memcpy(&k, s.bytes, 2);
    return k;
}
uint32_t TagOf(Six const& s) {
    uint32_t t;
    std::memcpy(&t, s.bytes + 2, 4);
    return t;
}
int32_t CompareSix(void const* a, void const* b) {
    return int32_t{KeyOf(*static_cast<Six const*>(a))} - int32_t{KeyOf(*static_cast<Six const*>(b))};
}

// An odd-sized element: a key byte and two payload bytes.
int32_t CompareFirstByte(void const* a, void const* b) {
    return int32_t{*static_cast<unsigned char const*>(a)} - int32_t{*static_cast<unsigned char const*>(b)};
}

TEST(PinTest, ClampsAndPrefersLowWhenTheRangeIsEmpty) {
    struct Case {
        int32_t value, low, high, expected;
    };
    for (Case const& c : std::vector<Case>{{5, 0, 3, 3},
                                           {-1, 0, 3, 0},
                                           {2, 3, 3, 3},
                                           {2, 0, 3, 2},
                                           {7, 5, 1, 5},
                                           {INT32_MAX, 0, INT32_MAX, INT32_MAX},
                                           {INT32_MIN, INT32_MIN, 0, INT32_MIN}})
        EXPECT_EQ(Pin(c.value, c.low, c.high), c.expected) << c.value << " in [" << c.low << ", " << c.high << "]";
}

TEST(RoundToMultipleTest, RoundsHalvesAwayFromZero) {
    struct Case {
        int32_t value, step, expected;
    };
    for (Case const& c : std::vector<Case>{{7, 5, 5},
                                           {8, 5, 10},
                                           {-8, 5, -10},
                                           {-7, 5, -5},
                                           {2, 4, 4},
                                           {-2, 4, -4},
                                           {0, 5, 0},
                                           {8, -5, 10},
                                           {9, 0, 9},
                                           {INT32_MAX, 10, 2147483640},
                                           {INT32_MIN, 10, -2147483640}})
        EXPECT_EQ(RoundToMultiple(c.value, c.step), c.expected) << c.value << " step " << c.step;
}

TEST(ExchangeTest, ExchangesWholeUnitsOnly) {
    unsigned char a[7] = {1, 2, 3, 4, 5, 6, 7};
    unsigned char b[7] = {11, 12, 13, 14, 15, 16, 17};
    ExchgL(a, b, 7);  // one word; the last three bytes stay
    EXPECT_EQ(std::vector<int>(a, a + 7), (std::vector<int>{11, 12, 13, 14, 5, 6, 7}));
    EXPECT_EQ(std::vector<int>(b, b + 7), (std::vector<int>{1, 2, 3, 4, 15, 16, 17}));
    ExchgW(a + 1, b + 1, 5);  // two halfwords at odd addresses
    EXPECT_EQ(std::vector<int>(a, a + 7), (std::vector<int>{11, 2, 3, 4, 15, 6, 7}));
    EXPECT_EQ(std::vector<int>(b, b + 7), (std::vector<int>{1, 12, 13, 14, 5, 16, 17}));
    ExchgB(a, b, 7);
    EXPECT_EQ(std::vector<int>(a, a + 7), (std::vector<int>{1, 12, 13, 14, 5, 16, 17}));
    EXPECT_EQ(std::vector<int>(b, b + 7), (std::vector<int>{11, 2, 3, 4, 15, 6, 7}));
}

TEST(SortExchangeTest, WidthFollowsTheElementSize) {
    EXPECT_EQ(SortExchangeFor(1), &ExchgB);
    EXPECT_EQ(SortExchangeFor(3), &ExchgB);
    EXPECT_EQ(SortExchangeFor(2), &ExchgW);
    EXPECT_EQ(SortExchangeFor(6), &ExchgW);
    EXPECT_EQ(SortExchangeFor(4), &ExchgL);
    EXPECT_EQ(SortExchangeFor(12), &ExchgL);
}

TEST(QSortTest, NoneOrOneElementIsLeftAlone) {
    int32_t one = 42;
    g_comparisons = 0;
    QSort(nullptr, 0, 4, CountingCompare);
    QSort(&one, 1, 4, CountingCompare);
    EXPECT_EQ(g_comparisons, 0);
    EXPECT_EQ(one, 42);
}

TEST(QSortTest, TwoElementsNeedOneComparison) {
    int32_t v[2] = {9, 3};
    g_comparisons = 0;
    QSort(v, 2, 4, CountingCompare);
    EXPECT_EQ(g_comparisons, 1);
    EXPECT_EQ(v[0], 3);
    EXPECT_EQ(v[1], 9);
}

TEST(QSortTest, SortsLargeArraysOfAnyShapeWithoutRunningOutOfRanges) {
    constexpr int kCount = 10000;
    std::mt19937 rng(7);
    struct Shape {
        char const* name;
        std::vector<int32_t> values;
    };
    std::vector<int32_t> sorted(kCount);
    std::iota(sorted.begin(), sorted.end(), 0);
    std::vector<int32_t> reversed(sorted.rbegin(), sorted.rend());
    std::vector<int32_t> equal(kCount, 5);
    std::vector<int32_t> random(kCount);
    for (int32_t& v : random)
        v = static_cast<int32_t>(rng() % 1000);
    std::vector<int32_t> organ(kCount);  // rising then falling
    for (int i = 0; i < kCount; ++i)
        organ[i] = i < kCount / 2 ? i : kCount - i;
    for (Shape shape : std::vector<Shape>{{"sorted", sorted},
                                          {"reversed", reversed},
                                          {"all equal", equal},
                                          {"random", random},
                                          {"organ pipe", organ}}) {
        std::vector<int32_t> expected = shape.values;
        std::sort(expected.begin(), expected.end());
        QSort(shape.values.data(), kCount, 4, CompareInt32);
        EXPECT_EQ(shape.values, expected) << shape.name;
    }
}

TEST(QSortTest, SixByteElementsStayWhole) {
    std::mt19937 rng(3);
    std::vector<Six> v;
    for (uint32_t i = 0; i < 500; ++i)
        v.push_back(MakeSix(static_cast<uint16_t>(rng() % 100), 1000 + i));
    // Each tag remembers the key it was created with.
    std::vector<std::pair<uint16_t, uint32_t>> before;
    for (Six const& s : v)
        before.emplace_back(KeyOf(s), TagOf(s));
    // At an odd address, so that no wider unit could be aligned.
    std::vector<unsigned char> buffer(v.size() * 6 + 1);
    std::memcpy(buffer.data() + 1, v.data(), v.size() * 6);
    QSort(buffer.data() + 1, static_cast<int32_t>(v.size()), 6, CompareSix);
    std::memcpy(v.data(), buffer.data() + 1, v.size() * 6);
    std::vector<std::pair<uint16_t, uint32_t>> after;
    for (std::size_t i = 0; i < v.size(); ++i) {
        after.emplace_back(KeyOf(v[i]), TagOf(v[i]));
        if (i > 0) {
            EXPECT_LE(KeyOf(v[i - 1]), KeyOf(v[i]));
        }
    }
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
    EXPECT_EQ(buffer[0], 0);
}

TEST(QSortTest, OddSizedElementsAreSortedByteWise) {
    std::vector<std::array<unsigned char, 3>> v;
    for (int i = 0; i < 200; ++i)
        v.push_back({static_cast<unsigned char>((i * 37) % 101), static_cast<unsigned char>(i),
                     static_cast<unsigned char>(255 - i)});
    QSort(v.data(), static_cast<int32_t>(v.size()), 3, CompareFirstByte);
    for (std::size_t i = 1; i < v.size(); ++i)
        EXPECT_LE(v[i - 1][0], v[i][0]);
    for (auto const& e : v)  // the payload bytes travelled with their keys
        EXPECT_EQ(e[1] + e[2], 255);
}

TEST(QSort2Test, SortsElementsLyingStrideBytesApart) {
    // Keys every 8 bytes; the 4 bytes between them are not part of the elements.
    int32_t v[12] = {5, -1, 3, -2, 9, -3, 1, -4, 7, -5, 2, -6};
    QSort2(v, 6, 4, 8, CompareInt32);
    EXPECT_EQ(std::vector<int32_t>(v, v + 12), (std::vector<int32_t>{1, -1, 2, -2, 3, -3, 5, -4, 7, -5, 9, -6}));
}

TEST(QSortWithDataTest, HandsTheUserValueToEveryComparison) {
    std::vector<int32_t> v = {4, 1, 3, 2, 8, 7, 6, 5};
    int calls = 0;
    QSortWithData(v.data(), static_cast<int32_t>(v.size()), 4, CompareInt32Ex, &calls);
    EXPECT_EQ(v, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_GT(calls, 0);
}

TEST(QSortTest, AnInconsistentCompareRoutineStillEnds) {
    std::vector<int32_t> v(5000);
    std::iota(v.begin(), v.end(), 0);
    QSort(v.data(), static_cast<int32_t>(v.size()), 4, [](void const*, void const*) -> int32_t {
        static std::mt19937 rng(11);
        return static_cast<int32_t>(rng() % 3) - 1;
    });
    std::sort(v.begin(), v.end());  // a permutation of the input
    for (int32_t i = 0; i < 5000; ++i)
        ASSERT_EQ(v[i], i);
}

TEST(BinSearchTest, GivesTheIndexOrTheComplementOfTheInsertionPoint) {
    int32_t const v[] = {10, 20, 30};
    struct Case {
        int32_t key, expected;
    };
    for (Case const& c : std::vector<Case>{{25, -3}, {5, -1}, {35, -4}, {20, 1}, {10, 0}, {30, 2}, {15, -2}})
        EXPECT_EQ(BinSearch(v, 3, 4, &c.key, CompareInt32), c.expected) << c.key;
    int32_t const key = 1;
    EXPECT_EQ(BinSearch(v, 0, 4, &key, CompareInt32), -1);
    EXPECT_EQ(BinSearch(nullptr, -3, 4, &key, CompareInt32), -1);
}

TEST(BinSearchTest, ExFormPassesTheUserValue) {
    int32_t const v[] = {1, 3, 5, 7, 9, 11};
    int calls = 0;
    int32_t const key = 9;
    EXPECT_EQ(BinSearchEx(v, 6, 4, &key, CompareInt32Ex, &calls), 4);
    EXPECT_GT(calls, 0);
}

TEST(CmpToCmpExTest, CallsTheRoutineInTheUserValue) {
    int32_t const a = 1;
    int32_t const b = 2;
    EXPECT_EQ(CmpToCmpEx(&a, &b, reinterpret_cast<void*>(&CompareInt32)), -1);
    EXPECT_EQ(CmpToCmpEx(&b, &a, reinterpret_cast<void*>(&CompareInt32)), 1);
}

}  // namespace ZB_FILE_LOCAL
