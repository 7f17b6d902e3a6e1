// Rotation, reversal and transposition of array elements in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "data/DataTDServices.h"
#include "data/arrays/ArrayInsertDelete.h"
#include "data/arrays/ArrayReshape.h"
#include "data/arrays/ArrayTransforms.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "manager/app/GenCallbackSlots.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// Checks the in-place transforms on packed and strided elements of many byte sizes. Indexed fills
// elements with a pattern that depends on their position and Rotated gives the expected rotation,
// so the tests can compare raw bytes without knowing an element type. Small fixed cases pin down
// direction and layout, larger ones exercise long moves, and a seeded random test combines the
// operations. Other tests check that bad element sizes are reported without touching the data, and
// that the callback slots hold the expected routines.
class ArrayTransformsTest : public ::testing::Test {
protected:
    DataServicesScope m_scope;
};

// Elements of esz bytes whose bytes carry their index, for any size.
std::vector<uint8_t> Indexed(int32_t n, int32_t esz) {
    std::vector<uint8_t> v(static_cast<size_t>(n) * esz);
    // The shifted index separates elements 256 apart, which would otherwise match: the first byte
    // is 0 for i = 0 but 1 for i = 256.
    for (int32_t i = 0; i < n; ++i)
        for (int32_t b = 0; b < esz; ++b)
            v[static_cast<size_t>(i) * esz + b] = static_cast<uint8_t>((i * 31 + b * 7) ^ (i >> 8));
    return v;
}

// The plain rotation: element i moves to (i + k) mod n.
std::vector<uint8_t> Rotated(std::vector<uint8_t> const& v, int32_t n, int32_t esz, int32_t k) {
    std::vector<uint8_t> out(v.size());
    for (int32_t i = 0; i < n; ++i) {
        // C++ remainders keep the sign, hence the second step: with n = 5, i = 0 and k = -2, -2
        // becomes 3. n must not be 0.
        int32_t const to = static_cast<int32_t>(((static_cast<int64_t>(i) + k) % n + n) % n);
        std::copy_n(v.begin() + static_cast<ptrdiff_t>(i) * esz, esz, out.begin() + static_cast<ptrdiff_t>(to) * esz);
    }
    return out;
}

// A positive shift moves elements towards the end. Shifts are taken modulo the count, so 7 acts
// like 2 and -5 like 0.
TEST_F(ArrayTransformsTest, RotateFiveInt32) {
    struct Case {
        int32_t k;
        std::vector<int32_t> want;
    } const cases[] = {
        {2, {4, 5, 1, 2, 3}}, {-2, {3, 4, 5, 1, 2}}, {7, {4, 5, 1, 2, 3}}, {-5, {1, 2, 3, 4, 5}}, {0, {1, 2, 3, 4, 5}},
    };
    for (Case const& c : cases) {
        std::vector<int32_t> v = {1, 2, 3, 4, 5};
        RotateArray(c.k, 5, v.data(), 4);
        EXPECT_EQ(v, c.want) << "by " << c.k;
        std::vector<int32_t> s = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0};
        // The record holds the data pointer, the element count and the distance in bytes between
        // elements: 4-byte values with a 4-byte gap.
        SubArrayRec1D const sub = {reinterpret_cast<uint8_t*>(s.data()), 5, 8};
        RotateSubArray(c.k, &sub, 4);
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(s[2 * i], c.want[i]) << "strided by " << c.k;
    }
}

TEST_F(ArrayTransformsTest, LargeRotationsWithoutBuffer) {
    struct Case {
        int32_t n, esz, k;
    } const cases[] = {
        {3000, 8, 1000}, {3000, 8, -1000}, {3000, 8, 1999}, {5001, 3, -2000}, {4099, 1, 2049}, {1000, 12, 401},
    };
    // A rotation exchanges two parts of the array. In these cases even the shorter part is at
    // least 2049 bytes, as with 4099 single bytes by 2049.
    for (Case const& c : cases) {
        std::vector<uint8_t> v = Indexed(c.n, c.esz);
        std::vector<uint8_t> const want = Rotated(v, c.n, c.esz, c.k);
        RotateArray(c.k, c.n, v.data(), c.esz);
        EXPECT_EQ(v, want) << c.n << " of " << c.esz << " by " << c.k;
    }
    // Eight elements of 300 bytes, 400 bytes apart: 3 x 300 is past the buffer.
    for (int32_t k : {3, -3, 11, 4}) {
        // The fill value marks the 100-byte gaps, so a write outside an element shows up.
        std::vector<uint8_t> strided(8 * 400, 0xEE);
        std::vector<uint8_t> const elts = Indexed(8, 300);
        for (int32_t i = 0; i < 8; ++i)
            std::copy_n(elts.begin() + i * 300, 300, strided.begin() + i * 400);
        SubArrayRec1D const sub = {strided.data(), 8, 400};
        RotateSubArray(k, &sub, 300);
        std::vector<uint8_t> const want = Rotated(elts, 8, 300, k);
        for (int32_t i = 0; i < 8; ++i) {
            EXPECT_TRUE(std::equal(want.begin() + i * 300, want.begin() + (i + 1) * 300, strided.begin() + i * 400))
                << "element " << i << " by " << k;
            // Byte 350 of each 400-byte step lies inside the gap; the last element has one too.
            EXPECT_EQ(strided[i * 400 + 350], 0xEE) << "gap after " << i;
        }
    }
}

TEST_F(ArrayTransformsTest, BadElementSizesAreReported) {
    struct Case {
        char const* text;
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*run)(int32_t* data);
    } const cases[] = {
        {"RotateArray: esz=0?", [](int32_t* d) { RotateArray(1, 3, d, 0); }},
        {"ReverseArray: esz=-4?", [](int32_t* d) { ReverseArray(3, d, -4); }},
        {"RotateSubArray: esz=-1?",
         [](int32_t* d) {
             SubArrayRec1D const sub = {reinterpret_cast<uint8_t*>(d), 3, 4};
             RotateSubArray(1, &sub, -1);
         }},
    };
    for (Case const& c : cases) {
        // New for each case, so a report from an earlier one cannot satisfy the check.
        CapturedReports reports;
        std::vector<int32_t> v = {1, 2, 3};
        c.run(v.data());
        EXPECT_TRUE(reports.contains(c.text)) << c.text;
        // A refused size must leave the elements as they were.
        EXPECT_EQ(v, (std::vector<int32_t>{1, 2, 3})) << c.text;
    }
}

TEST_F(ArrayTransformsTest, Transpose) {
    // The final 8 is where the elements begin, after two 4-byte sizes. Words 0 and 1 are therefore
    // sizes and the elements start at word 2.
    DSHandle row = NewArray<int32_t>({1, 5}, {1, 2, 3, 4, 5}, 8);
    ASSERT_EQ(TransposeArray(row, 4), mgNoErr);
    EXPECT_EQ(Word(row, 0), 5);
    EXPECT_EQ(Word(row, 1), 1);
    // Turning a single row into a column swaps the sizes but leaves the element order alone.
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(Word(row, 2 + i), i + 1);
    DSHandle m = NewArray<int32_t>({2, 3}, {1, 2, 3, 4, 5, 6}, 8);
    ASSERT_EQ(TransposeArray(m, 4), mgNoErr);
    std::vector<int32_t> got;
    for (int32_t i = 0; i < 8; ++i)
        got.push_back(Word(m, i));
    // Sizes 3 and 2 come first, then the old columns as rows: 1 4, 2 5, 3 6.
    EXPECT_EQ(got, (std::vector<int32_t>{3, 2, 1, 4, 2, 5, 3, 6}));
    EXPECT_EQ(TransposeArray(nullptr, 4), mgNoErr);
    MemInjectAllocFailures(1);
    // Transposing this 3 x 2 array needs memory, so the injected failure surfaces as mFullErr.
    EXPECT_EQ(TransposeArray(m, 4), mFullErr);
    MemInjectAllocFailures(0);
    // The failed call must leave the earlier result: still 3 rows, with 1 4 as the first.
    EXPECT_EQ(Word(m, 0), 3);
    EXPECT_EQ(Word(m, 2), 1);
    EXPECT_EQ(Word(m, 3), 4);
    DSDisposeHandle(row);
    DSDisposeHandle(m);
}

TEST_F(ArrayTransformsTest, SlotsAreInstalled) {
    // The slots are filled by this call, so it has to come before the lookups.
    ASSERT_EQ(InstallDataGenCallbacks(), mgNoErr);
    // Slots hold addresses as integers, so the compiler cannot catch a routine in the wrong slot;
    // each number is tied to its routine here.
    EXPECT_EQ(GenCallbackSlotRoutine(566), reinterpret_cast<uintptr_t>(&RotateArray));
    EXPECT_EQ(GenCallbackSlotRoutine(567), reinterpret_cast<uintptr_t>(&RotateSubArray));
    EXPECT_EQ(GenCallbackSlotRoutine(570), reinterpret_cast<uintptr_t>(&TransposeArray));
    EXPECT_EQ(GenCallbackSlotRoutine(571), reinterpret_cast<uintptr_t>(&ReverseArray));
    EXPECT_EQ(GenCallbackSlotRoutine(568), reinterpret_cast<uintptr_t>(&ReshapeArray));
    EXPECT_EQ(GenCallbackSlotRoutine(569), reinterpret_cast<uintptr_t>(&ReshapeSubArray));
    EXPECT_EQ(GenCallbackSlotRoutine(574), reinterpret_cast<uintptr_t>(&InitArray));
    EXPECT_EQ(GenCallbackSlotRoutine(575), reinterpret_cast<uintptr_t>(&InsertIntoArray));
    EXPECT_EQ(GenCallbackSlotRoutine(576), reinterpret_cast<uintptr_t>(&DeleteFromArray));
    EXPECT_EQ(GenCallbackSlotRoutine(727), reinterpret_cast<uintptr_t>(&VectorSwapReplaceElt));
}

// Random shapes and element sizes against plain reference loops.
TEST_F(ArrayTransformsTest, RandomAgainstReference) {
    std::mt19937 rng(55);
    int32_t const sizes[] = {1, 2, 4, 8, 12, 16, 3, 300};
    for (int round = 0; round < 400; ++round) {
        int32_t const esz = sizes[rng() % std::size(sizes)];
        // Every tenth round allows up to 1999 elements, the others up to 39; 0 is possible in
        // both.
        int32_t const n = static_cast<int32_t>(rng() % (round % 10 == 0 ? 2000 : 40));
        // Converted to signed before subtracting, giving shifts from -2500 to 2499 instead of
        // wrapping around.
        int32_t const k = static_cast<int32_t>(rng() % 5000) - 2500;
        CapturedReports reports;
        std::vector<uint8_t> const orig = Indexed(n, esz);
        std::vector<uint8_t> v = orig;
        // Rotated divides by n, so an empty array bypasses it.
        std::vector<uint8_t> const want = n > 0 ? Rotated(v, n, esz, k) : v;
        RotateArray(k, n, v.data(), esz);
        ASSERT_EQ(v, want) << n << " of " << esz << " by " << k;

        int32_t const stride = esz + static_cast<int32_t>(rng() % 5);
        // The extra byte keeps the vector non-empty for n = 0, so the view still gets a real
        // pointer.
        std::vector<uint8_t> strided(static_cast<size_t>(n) * stride + 1, 0xA5);
        for (int32_t i = 0; i < n; ++i)
            std::copy_n(want.begin() + static_cast<ptrdiff_t>(i) * esz, esz, strided.begin() + static_cast<ptrdiff_t>(i) * stride);
        SubArrayRec1D const sub = {strided.data(), n, stride};
        // The strided copy starts in rotated order, so turning it by -k must bring back the
        // original.
        RotateSubArray(-k, &sub, esz);
        for (int32_t i = 0; i < n; ++i)
            ASSERT_TRUE(std::equal(strided.begin() + static_cast<ptrdiff_t>(i) * stride,
                                   strided.begin() + static_cast<ptrdiff_t>(i) * stride + esz,
                                   orig.begin() + static_cast<ptrdiff_t>(i) * esz))
                << "strided " << n << " of " << esz << " stride " << stride << " by " << -k;

        std::vector<uint8_t> rev = want;
        ReverseArray(n, rev.data(), esz);
        for (int32_t i = 0; i < n; ++i)
            ASSERT_TRUE(std::equal(rev.begin() + static_cast<ptrdiff_t>(i) * esz,
                                   rev.begin() + static_cast<ptrdiff_t>(i + 1) * esz,
                                   want.begin() + static_cast<ptrdiff_t>(n - 1 - i) * esz))
                << "reverse " << n << " of " << esz;

        // Sizes run from 0 to 6, so shapes without elements are transposed too and must still swap
        // their sizes.
        int32_t const r = static_cast<int32_t>(rng() % 7), c = static_cast<int32_t>(rng() % 7);
        std::vector<uint8_t> const elts = Indexed(r * c, esz);
        DSHandle h = DSNewHClr(static_cast<uint32_t>(8 + elts.size()));
        int32_t const dims[2] = {r, c};
        std::memcpy(*h, dims, sizeof dims);
        std::copy(elts.begin(), elts.end(), *h + 8);
        ASSERT_EQ(TransposeArray(h, esz), mgNoErr);
        EXPECT_EQ(Word(h, 0), c);
        EXPECT_EQ(Word(h, 1), r);
        // Element (i, j) moves from i * c + j to j * r + i. In a 2 x 3 array, (1, 0) goes from
        // position 3 to position 1.
        for (int32_t i = 0; i < r; ++i)
            for (int32_t j = 0; j < c; ++j)
                ASSERT_TRUE(std::equal(elts.begin() + static_cast<ptrdiff_t>(i * c + j) * esz,
                                       elts.begin() + static_cast<ptrdiff_t>(i * c + j + 1) * esz,
                                       *h + 8 + static_cast<ptrdiff_t>(j * r + i) * esz))
                    << r << " x " << c << " of " << esz;
        DSDisposeHandle(h);
        // Empty arrays and shifts beyond the count are valid input, so nothing in the round may
        // report.
        EXPECT_EQ(reports.count(), 0u);
    }
}

}  // namespace ZB_FILE_LOCAL
