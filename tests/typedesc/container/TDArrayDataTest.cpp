// Array data: default data, sizing, releasing, shrinking, resetting and
// copying, by the declared shape of the array.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/CapturedReports.h"
#include "typedesc/container/TDArrayCounts.h"
#include "typedesc/container/TDArrayData.h"
#include "typedesc/support/ArrayTestSupport.h"

namespace ZB_FILE_LOCAL {

// Builds arrays with variable (-1), bounded (n) and fixed (Fixed(n)) dimensions and runs their
// data routines on real blocks, checking error codes, byte counts and the bytes left behind. A
// block holds one Int32 size per dimension, then the elements from an aligned offset; in an array
// of arrays each element is a handle of kSlot bytes. Every test makes its own handles, so none
// depends on another. Tests that fill a block by hand store its sizes before the next call,
// because copying and releasing go by the stored count.
constexpr int32_t kSlot = static_cast<int32_t>(sizeof(DSHandle));

using Datum = ArrayDatum;

TEST(TDArrayDataTest, ElementCounts) {
    struct Case {
        std::vector<int32_t> sizes;
        int32_t elts;
        int32_t words;
    } const cases[] = {
        {{}, 1, 1},
        {{0, -5}, 0, 0},
        {{-5}, -1, -1},
        {{40000, 40000}, -1, 40000 * 2500},
        {{2, 3}, 6, 2},
        {{3, 17}, 51, 6},
        {{0x8000, 0x8000}, -1, 0x8000 * 0x800},
    };
    // A zero size wins over a later negative one, and no dimensions at all count as one element.
    // Packed Booleans round each row up to whole 16-bit words: 3 x 17 needs 3 * 2 = 6 words. That
    // is why 0x8000 x 0x8000, which is 2^30 elements and refused with -1, still has a valid word
    // count of 0x8000 * 0x800.
    for (Case const& c : cases) {
        auto const n = static_cast<int32_t>(c.sizes.size());
        EXPECT_EQ(NArrayElts(n, c.sizes.data()), c.elts) << ::testing::PrintToString(c.sizes);
        EXPECT_EQ(NPackedBoolArrayWords(n, c.sizes.data()), c.words) << ::testing::PrintToString(c.sizes);
    }
    EXPECT_EQ(NumSignificantBits(0), 0);
    EXPECT_EQ(NumSignificantBits(-1), 1);
    EXPECT_EQ(NumSignificantBits(0x7FFFFFFF), 31);
    // The bits are those of the magnitude, so -1 needs one, while INT32_MIN, of magnitude 2^31,
    // needs all 32.
    EXPECT_EQ(NumSignificantBits(INT32_MIN), 32);
}

TEST(TDArrayDataTest, DefaultData) {
    struct Case {
        char const* what;
        TDRArray type;
        int32_t blockSize;  // -1: no block
        std::vector<int32_t> sizes;
    } const cases[] = {
        {"variable Int32", ArrayOf({-1}, TDRInt32()), -1, {}},
        {"fixed 3 x 4 Int32", ArrayOf({Fixed(3), Fixed(4)}, TDRInt32()), 8 + 48, {3, 4}},
        {"bounded 10 Int32", ArrayOf({10}, TDRInt32()), 4 + 40, {0}},
        {"fixed 2 Float64: the gap after the size", ArrayOf({Fixed(2)}, TDRFloat64()), 8 + 16, {2}},
        {"variable with a bound", ArrayOf({-1, 5}, TDRInt32()), 8, {0, 0}},
        {"variable with a fixed size", ArrayOf({-1, Fixed(3)}, TDRInt32()), 8, {0, 3}},
    };
    // Fixed and bounded arrays get their whole capacity at once, but a bounded one starts with
    // size 0: ten Int32 take 4 + 40 bytes and count none. As soon as one dimension is variable,
    // only the sizes are stored, 8 bytes for two, with a fixed dimension's size already filled in.
    for (Case const& c : cases) {
        Datum d(c.type);
        ASSERT_EQ(c.type.GetTDImpPtr()->InflateDefData(&d, 0), mgNoErr) << c.what;
        EXPECT_EQ(d.Size(), c.blockSize) << c.what;
        if (d.get()) {
            EXPECT_EQ(SizesOf(d.get(), c.type.GetNumDims()), c.sizes) << c.what;
        }
    }
    DSHandle h = nullptr;
    // 0x10000000 Int32 would take 2^30 bytes, and 0x10000 x 0x8000 is 2^31 elements, past a signed
    // 32-bit count. Both must fail without touching the handle variable.
    EXPECT_EQ(ArrayOf({Fixed(0x10000000)}, TDRInt32()).GetTDImpPtr()->InflateDefData(&h, 0), mFullErr);
    EXPECT_EQ(ArrayOf({0x10000, 0x8000}, TDRInt8()).GetTDImpPtr()->InflateDefData(&h, 0), mFullErr);
    EXPECT_EQ(h, nullptr);
}

TEST(TDArrayDataTest, NestedDefaultsAreInflated) {
    // A fixed array of fixed arrays: every inner block made.
    TDRArray const inner = ArrayOf({Fixed(2)}, TDRInt16());
    TDRArray const outer = ArrayOf({Fixed(3)}, inner);
    Datum d(outer);
    ASSERT_EQ(outer.GetTDImpPtr()->InflateDefData(&d, 0), mgNoErr);
    // The inner datum is a handle, so the first slot lies at the 4-byte size rounded up to a
    // handle's alignment: offset 8 where handles take 8 bytes.
    int32_t const h = inner.GetTDImpPtr()->AlignDatumCore(4, 0);
    for (int32_t i = 0; i < 3; ++i) {
        DSHandle e;
        std::memcpy(&e, *d.get() + h + i * kSlot, sizeof e);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(SizesOf(e, 1), std::vector<int32_t>{2});
    }
}

TEST(TDArrayDataTest, Sizing) {
    TDRArray const twoD = ArrayOf({-1, -1}, TDRInt32());
    DSHandle h = nullptr;
    // The count is valid but its bytes are not: 0x10000000 * 4 is 2^30. With no block yet, a
    // request for 0 elements succeeds and still makes none.
    EXPECT_EQ(twoD.SetArraySize(&h, 0x10000000), mFullErr);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(twoD.SetArraySize(&h, 0), mgNoErr);
    EXPECT_EQ(h, nullptr);
    // -1 keeps a block for the sizes, whose shape a copy keeps.
    ASSERT_EQ(twoD.SetArraySize(&h, -1), mgNoErr);
    ASSERT_NE(h, nullptr);
    // Two Int32 sizes and no elements.
    EXPECT_EQ(DSGetHandleSize(h), 8);
    int32_t const shape[2] = {0, 5};
    std::memcpy(*h, shape, sizeof shape);
    Datum copy(twoD);
    ASSERT_EQ(twoD.GetTDImpPtr()->CopyData(&h, &copy, 0, nullptr), mgNoErr);
    EXPECT_EQ(copy.Size(), 8);
    EXPECT_EQ(SizesOf(copy.get(), 2), (std::vector<int32_t>{0, 5}));
    // Shrinking to no elements clears the sizes and keeps the block.
    TDRArray const oneD = ArrayOf({-1}, TDRInt32());
    DSHandle g = Int32Block({3}, {1, 2, 3});
    // The block goes from 4 + 12 bytes to the 4 bytes of its size.
    EXPECT_EQ(SetArraySizeFromTDPtr(oneD.GetTDImpPtr().get(), 1, &g, 0), mgNoErr);
    EXPECT_EQ(DSGetHandleSize(g), 4);
    EXPECT_EQ(SizesOf(g, 1), std::vector<int32_t>{0});
    // Growing keeps the elements and clears the new ones.
    EXPECT_EQ(SetArraySizeFromTDPtr(oneD.GetTDImpPtr().get(), 1, &g, 2), mgNoErr);
    EXPECT_EQ(DSGetHandleSize(g), 12);
    // The values 1 and 2 held before the shrink must not come back; elements past the old count
    // read as zero.
    EXPECT_EQ(Int32sOf(g, 4), (std::vector<int32_t>{0, 0}));
    // A block whose count is invalid is refused.
    int32_t const bad = -3;
    std::memcpy(*g, &bad, 4);
    CapturedReports reports;
    // The requested size 1 is fine. It is the count stored in the block that fails, hence mgArgErr
    // here and not the mFullErr of a request that is too large.
    EXPECT_EQ(SetArraySizeFromTDPtr(oneD.GetTDImpPtr().get(), 1, &g, 1), mgArgErr);
    EXPECT_TRUE(reports.contains("SetArraySizeFromTDPtr: array too large? nstrt=-3"));
    DSDisposeHandle(g);
    DSDisposeHandle(h);
    EXPECT_EQ(TDRArray().SetArraySize(&h, 1), bogusError);
}

TEST(TDArrayDataTest, DeepCopyOfArraysOfArrays) {
    TDRArray const inner = ArrayOf({-1}, TDRInt32());
    TDRArray const outer = ArrayOf({-1}, inner);
    Datum src(outer);
    // This makes room for two slots; the test stores the count itself, since CopyData takes the
    // number of elements from the block.
    ASSERT_EQ(outer.SetArraySize(&src, 2), mgNoErr);
    int32_t const two = 2;
    std::memcpy(*src.get(), &two, 4);
    int32_t const h = inner.GetTDImpPtr()->AlignDatumCore(4, 0);
    for (int32_t i = 0; i < 2; ++i) {
        // The inner arrays differ in length and value, {10} and {11, 11}, so that swapped or
        // repeated slots would show.
        DSHandle e = Int32Block({i + 1}, std::vector<int32_t>(static_cast<size_t>(i + 1), 10 + i));
        std::memcpy(*src.get() + h + i * kSlot, &e, sizeof e);
    }
    Datum dst(outer);
    ASSERT_EQ(outer.GetTDImpPtr()->CopyData(&src, &dst, 0, nullptr), mgNoErr);
    ASSERT_NE(dst.get(), src.get());
    EXPECT_EQ(SizesOf(dst.get(), 1), std::vector<int32_t>{2});
    for (int32_t i = 0; i < 2; ++i) {
        DSHandle a, b;
        std::memcpy(&a, *src.get() + h + i * kSlot, sizeof a);
        std::memcpy(&b, *dst.get() + h + i * kSlot, sizeof b);
        // Equal handles would mean both outer arrays share one inner block, and releasing one
        // would leave the other dangling.
        EXPECT_NE(a, b);
        EXPECT_EQ(Int32sOf(b, 0), Int32sOf(a, 0));
        EXPECT_EQ(Int32sOf(a, 4), std::vector<int32_t>(static_cast<size_t>(i + 1), 10 + i));
    }
}

TEST(TDArrayDataTest, OldBooleanCopyPacksRows) {
    TDRArray const bools = ArrayOf({-1, -1}, TDRBoolean());
    DSHandle src = DSNewHClr(8 + 6);
    int32_t const sizes[2] = {2, 3};
    std::memcpy(*src, sizes, 8);
    uint8_t const bits[6] = {1, 0, 1, 0, 1, 1};
    std::memcpy(*src + 8, bits, 6);
    Datum packed(bools);
    // Option 1 selects the old Boolean layout. The descriptor decides the direction: TDRBoolean
    // packs bytes into words here, and TDRBooleanU16 unpacks them below.
    ASSERT_EQ(bools.GetTDImpPtr()->CopyData(&src, &packed, 1, nullptr), mgNoErr);
    ASSERT_EQ(packed.Size(), 8 + 4);
    EXPECT_EQ(SizesOf(packed.get(), 2), (std::vector<int32_t>{2, 3}));
    uint16_t words[2];
    std::memcpy(words, *packed.get() + 8, 4);
    // The first element takes the highest bit: 1, 0, 1 gives 0xA000 and 0, 1, 1 gives 0x6000. Each
    // row starts a new word, so six bits take 4 bytes and not 2.
    EXPECT_EQ(words[0], 0xA000);
    EXPECT_EQ(words[1], 0x6000);
    // And back through the 16-bit Boolean array.
    TDRArray const old = ArrayOf({-1, -1}, TDRBooleanU16());
    Datum bytes(old);
    DSHandle p = packed.get();
    ASSERT_EQ(old.GetTDImpPtr()->CopyData(&p, &bytes, 1, nullptr), mgNoErr);
    ASSERT_EQ(bytes.Size(), 8 + 6);
    EXPECT_EQ(std::memcmp(*bytes.get() + 8, bits, 6), 0);
    DSDisposeHandle(src);
}

TEST(TDArrayDataTest, BoundedCopyNeedsTheWholeCapacity) {
    TDRArray const bounded = ArrayOf({4}, TDRInt32());
    Datum src(bounded);
    Datum dst(bounded);
    ASSERT_EQ(bounded.GetTDImpPtr()->InflateDefData(&src, 0), mgNoErr);
    ASSERT_EQ(bounded.GetTDImpPtr()->InflateDefData(&dst, 0), mgNoErr);
    // The stored size, then all four elements of the capacity, of which only 7 and 8 count.
    int32_t const data[5] = {2, 7, 8, 0, 0};
    std::memcpy(*src.get(), data, sizeof data);
    ASSERT_EQ(bounded.GetTDImpPtr()->CopyData(&src, &dst, 0, nullptr), mgNoErr);
    EXPECT_EQ(Int32sOf(dst.get(), 0), (std::vector<int32_t>{2, 7, 8, 0, 0}));
    // One element short: refused, nothing changed.
    ASSERT_EQ(DSSetHandleSize(dst.get(), 4 + 12), mgNoErr);
    std::vector<int32_t> const before = Int32sOf(dst.get(), 0);
    EXPECT_EQ(bounded.GetTDImpPtr()->CopyData(&src, &dst, 0, nullptr), mFullErr);
    EXPECT_EQ(Int32sOf(dst.get(), 0), before);
}

TEST(TDArrayDataTest, ReleaseShrinkAndReset) {
    TDRArray const variable = ArrayOf({-1}, TDRInt32());
    {
        DSHandle h = Int32Block({5}, {1, 2, 3, 4, 5});
        // Option 0 frees only the elements, 5 * 4 bytes, and leaves a block of size 0. Option 1
        // below also frees that 4-byte block and clears the handle variable. The second argument
        // is the end of the range of data, one past the last.
        EXPECT_EQ(variable.GetTDImpPtr()->DeflateData(&h, &h + 1, 0), 20);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(DSGetHandleSize(h), 4);
        EXPECT_EQ(SizesOf(h, 1), std::vector<int32_t>{0});
        EXPECT_EQ(variable.GetTDImpPtr()->DeflateData(&h, &h + 1, 1), 4);
        EXPECT_EQ(h, nullptr);
    }
    {
        DSHandle h = Int32Block({2}, {1, 2});
        EXPECT_EQ(variable.GetTDImpPtr()->ResetToDefaultData(&h), mgNoErr);
        EXPECT_EQ(h, nullptr);
        h = Int32Block({2}, {1, 2});
        // The default of a plain variable array is no block, so shrinking frees it all: 4 + 8
        // bytes, plus one kSlot that DeflateData does not count.
        EXPECT_EQ(variable.GetTDImpPtr()->ShrinkData(&h, &h + 1, 0), 12 + kSlot);
        EXPECT_EQ(h, nullptr);
    }
    {
        TDRArray const fixed = ArrayOf({Fixed(2), Fixed(2)}, TDRInt32());
        Datum d(fixed);
        ASSERT_EQ(fixed.GetTDImpPtr()->InflateDefData(&d, 0), mgNoErr);
        DSHandle const block = d.get();
        int32_t const junk[6] = {9, 9, 1, 2, 3, 4};
        std::memcpy(*block, junk, sizeof junk);
        // The sizes come from the descriptor, not from the 9 x 9 in the block, and the elements
        // are zeroed in place without a new block.
        EXPECT_EQ(fixed.GetTDImpPtr()->ResetToDefaultData(&d), mgNoErr);
        EXPECT_EQ(d.get(), block);
        EXPECT_EQ(Int32sOf(block, 0), (std::vector<int32_t>{2, 2, 0, 0, 0, 0}));
    }
    {
        // A variable array declaring a bound resets to its default block.
        TDRArray const shaped = ArrayOf({-1, 5}, TDRInt32());
        DSHandle h = Int32Block({1, 2}, {7, 8});
        EXPECT_EQ(shaped.GetTDImpPtr()->ResetToDefaultData(&h), mgNoErr);
        ASSERT_NE(h, nullptr);
        // Reading from offset 0 to the end gives just two values, so the elements 7 and 8 are gone
        // as well as the sizes.
        EXPECT_EQ(Int32sOf(h, 0), (std::vector<int32_t>{0, 0}));
        DSDisposeHandle(h);
    }
    {
        TDRArray const bounded = ArrayOf({3}, TDRInt32());
        DSHandle h = nullptr;
        CapturedReports reports;
        // A bounded array has to own a block, so a null handle is an error here, whereas for a
        // variable array it is the default state.
        EXPECT_EQ(bounded.GetTDImpPtr()->ResetToDefaultData(&h), mgArgErr);
        EXPECT_TRUE(reports.contains("ResetToDefaultArrayData?"));
        EXPECT_EQ(bounded.GetTDImpPtr()->ResetToDefaultData(nullptr), mgArgErr);
    }
}

TEST(TDArrayDataTest, SourcesOfInvalidCountsAreNotCopied) {
    // Neither taken as the request to keep an empty block nor copied.
    for (TDRArray const& type : {ArrayOf({-1}, ArrayOf({-1}, TDRInt32())), ArrayOf({-1}, TDRInt32())}) {
        DSHandle src = Int32Block({-2}, {});
        DSHandle dst = nullptr;
        EXPECT_EQ(type.GetTDImpPtr()->CopyData(&src, &dst, 0, nullptr), mFullErr);
        EXPECT_EQ(dst, nullptr);
        DSDisposeHandle(src);
    }
}

TEST(TDArrayDataTest, InvalidCountsAreReported) {
    TDRArray const nested = ArrayOf({-1}, ArrayOf({-1}, TDRInt32()));
    DSHandle h = DSNewHClr(4 + kSlot);
    int32_t const bad = -1;
    std::memcpy(*h, &bad, 4);
    CapturedReports reports;
    // Releasing inner arrays means walking the slots by the stored count, so a bad count frees
    // nothing and returns 0. The outer block survives even with option 1, which is why h is used
    // again and disposed of below.
    EXPECT_EQ(nested.GetTDImpPtr()->DeflateData(&h, &h + 1, 1), 0);
    EXPECT_TRUE(reports.contains("Allocated array too large, ne = -1"));
    EXPECT_EQ(nested.GetTDImpPtr()->ShrinkData(&h, &h + 1, 0), 0);
    EXPECT_TRUE(reports.contains("allocated array too large"));
    DSDisposeHandle(h);
}

}  // namespace ZB_FILE_LOCAL
