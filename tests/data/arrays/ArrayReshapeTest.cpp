// Reshaping arrays and sub-array views, and arrays initialised with one value.
#include <gtest/gtest.h>

#include <vector>

#include "data/arrays/ArrayReshape.h"
#include "data/support/ArrayEltSupport.h"
#include "data/support/DataServicesScope.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// Checks reshaping from whole arrays and from strided views, and filling an array with one value.
// Tables give the requested sizes, the sizes as the call leaves them and the expected listing, in
// which -1 is a zero or empty element; each case builds its handles, makes the call, reads the
// outcome and disposes them. The remaining tests cover source and destination being one handle,
// injected allocation failures, and refused arguments.
class ArrayReshapeTest : public ::testing::Test {
protected:
    DataServicesScope m_scope;
    LiveHandles m_live;
    EltKind const m_int32{4};
    EltKind const m_strings{0};
};

using Ids = std::vector<int32_t>;

TEST_F(ArrayReshapeTest, ReshapeIntoNewShapes) {
    Ids const six = {1, 2, 3, 4, 5, 6};
    struct Case {
        char const* what;
        EltKind const& kind;
        Ids srcDims;
        Ids dims;       // the new sizes as given
        Ids dimsAfter;  // as the call leaves them
        Ids want;       // sizes then elements; empty for a null result
    } const cases[] = {
        {"2 x 4 pads with zeros", m_int32, {6}, {2, 4}, {2, 4}, {2, 4, 1, 2, 3, 4, 5, 6, -1, -1}},
        {"2 x 2 drops the rest", m_int32, {6}, {2, 2}, {2, 2}, {2, 2, 1, 2, 3, 4}},
        {"0 x 3 is null", m_int32, {6}, {0, 3}, {0, 3}, {}},
        {"a negative size is null", m_int32, {6}, {-1, 3}, {0, 3}, {}},
        {"an uncountable shape is null", m_int32, {6}, {0x10000, 0x10000}, {0x10000, 0x10000}, {}},
        // The old destination strings past the copies are freed.
        {"strings 2 x 3 into 1 x 2", m_strings, {2, 3}, {1, 2}, {1, 2}, {1, 2, 1, 2}},
        {"strings 2 x 3 into 3 x 3", m_strings, {2, 3}, {3, 3}, {3, 3}, {3, 3, 1, 2, 3, 4, 5, 6, -1, -1, -1}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TypeMap const map({c.kind.Elt()});
        auto const ns = static_cast<int32_t>(c.srcDims.size());
        DSHandle src = c.kind.Build(c.srcDims, six);
        // The destination starts with six elements of its own, so each case must replace old
        // contents as well as copy new ones.
        DSHandle dst = c.kind.Build({2, 3}, {11, 12, 13, 14, 15, 16});
        Ids dims = c.dims;
        ASSERT_EQ(ReshapeArray(map.Map(), 0, &src, &dst, ns, 2, dims.data()), mgNoErr);
        // The call writes the sizes back: -1 comes out as 0, while 0x10000 x 0x10000, whose 2^32
        // elements exceed a 32-bit count, stays as given although the result is null.
        EXPECT_EQ(dims, c.dimsAfter);
        EXPECT_EQ(c.kind.Read(dst, 2), c.want);
        // The source must read as before: elements are copied, not moved, strings included.
        Ids srcAfter = c.srcDims;
        srcAfter.insert(srcAfter.end(), six.begin(), six.end());
        EXPECT_EQ(c.kind.Read(src, ns), srcAfter);
        c.kind.Dispose(src, ns);
        c.kind.Dispose(dst, 2);
    }
    EXPECT_EQ(m_live.Live(), 0);
}

TEST_F(ArrayReshapeTest, ReshapeInPlaceKeepsTheElements) {
    TypeMap const map({m_int32.Elt()});
    DSHandle h = m_int32.Build({6}, {1, 2, 3, 4, 5, 6});
    Ids dims = {8};
    // Source and destination are the same handle, so the elements must survive the resize of their
    // own block.
    ASSERT_EQ(ReshapeArray(map.Map(), 0, &h, &h, 1, 1, dims.data()), mgNoErr);
    EXPECT_EQ(m_int32.Read(h, 1), (Ids{8, 1, 2, 3, 4, 5, 6, -1, -1}));
    dims = {3};
    ASSERT_EQ(ReshapeArray(map.Map(), 0, &h, &h, 1, 1, dims.data()), mgNoErr);
    EXPECT_EQ(m_int32.Read(h, 1), (Ids{3, 1, 2, 3}));
    // Shrinking must cut the block itself, not only the stored size.
    EXPECT_EQ(DSGetHandleSize(h), m_int32.Header(1) + 3 * 4);
    // A null source is the empty array: nothing to copy, the rest zero.
    DSHandle none = nullptr;
    // h still holds 1 2 3 and keeps its size of 3, so the -1s show that old destination contents
    // are not mistaken for source elements.
    ASSERT_EQ(ReshapeArray(map.Map(), 0, &none, &h, 1, 1, dims.data()), mgNoErr);
    EXPECT_EQ(m_int32.Read(h, 1), (Ids{3, -1, -1, -1}));
    m_int32.Dispose(h, 1);
    EXPECT_EQ(m_live.Live(), 0);
}

TEST_F(ArrayReshapeTest, AFailedGrowthChangesNothing) {
    TypeMap const map({m_int32.Elt()});
    DSHandle src = m_int32.Build({6}, {1, 2, 3, 4, 5, 6});
    DSHandle dst = m_int32.Build({2}, {7, 8});
    // 100 elements cannot fit in the block of two, so the call has to allocate and meets the
    // injected failure.
    Ids dims = {2, 50};
    MemInjectAllocFailures(1);
    EXPECT_EQ(ReshapeArray(map.Map(), 0, &src, &dst, 1, 2, dims.data()), mFullErr);
    MemInjectAllocFailures(0);
    // Read with one dimension: after the failure even the old size list must be intact.
    EXPECT_EQ(m_int32.Read(dst, 1), (Ids{2, 7, 8}));
    dims = {0x4000, 0x4000};  // 2^28 elements of 4 bytes pass 2^30 bytes
    // The element count still fits in 32 bits here, so this is an error, not the null result of an
    // uncountable shape.
    EXPECT_EQ(ReshapeArray(map.Map(), 0, &src, &dst, 1, 2, dims.data()), mFullErr);
    EXPECT_EQ(m_int32.Read(dst, 1), (Ids{2, 7, 8}));
    // The sizes are still too large, yet the answer is mgArgErr: the missing destination takes
    // precedence.
    EXPECT_EQ(ReshapeArray(map.Map(), 0, &src, nullptr, 1, 2, dims.data()), mgArgErr);
    m_int32.Dispose(src, 1);
    m_int32.Dispose(dst, 1);
}

// A string that cannot be copied still leaves every old element freed or kept.
TEST_F(ArrayReshapeTest, AFailedElementCopyLeaksNothing) {
    TypeMap const map({m_strings.Elt()});
    DSHandle src = m_strings.Build({2, 3}, {1, 2, 3, 4, 5, 6});
    DSHandle dst = m_strings.Build({2, 3}, {11, 12, 13, 14, 15, 16});
    Ids dims = {1, 2};
    MemInjectAllocFailures(1);
    EXPECT_NE(ReshapeArray(map.Map(), 0, &src, &dst, 2, 2, dims.data()), mgNoErr);
    MemInjectAllocFailures(0);
    ASSERT_NE(dst, nullptr);
    // The new sizes stand although the copy failed. Dispose then visits just two elements, so the
    // call itself must have freed the old strings beyond them for the live count to reach 0.
    EXPECT_EQ(Word(dst, 0), 1);
    EXPECT_EQ(Word(dst, 1), 2);
    m_strings.Dispose(src, 2);
    m_strings.Dispose(dst, 2);
    EXPECT_EQ(m_live.Live(), 0);
}

// A view of a 2 x 3 block read by columns: sizes (3, 2), strides (4, 12).
struct ColumnView {
    // Points into storage owned elsewhere, which must outlive the view and not be reallocated.
    uint8_t* data;
    // Size and byte stride for each dimension, outermost first. Over 1 2 3 / 4 5 6 the inner step
    // of 12 bytes goes down a column, giving 1 4 2 5 3 6.
    int32_t pairs[4];
};

TEST_F(ArrayReshapeTest, ReshapeSubArray) {
    TypeMap const map({m_int32.Elt()});
    std::vector<int32_t> block(6);
    for (int32_t i = 0; i < 6; ++i)
        m_int32.Put(reinterpret_cast<uint8_t*>(&block[i]), i + 1);
    ColumnView const view = {reinterpret_cast<uint8_t*>(block.data()), {3, 4, 2, 12}};
    struct Case {
        char const* what;
        Ids dims;
        Ids want;
    } const cases[] = {
        {"by columns", {6}, {6, 1, 4, 2, 5, 3, 6}},
        {"shorter", {4}, {4, 1, 4, 2, 5}},
        {"longer", {7}, {7, 1, 4, 2, 5, 3, 6, -1}},
        {"no elements and every size 0", {0}, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        DSHandle dst = m_int32.Build({2}, {8, 9});
        Ids dims = c.dims;
        ASSERT_EQ(ReshapeSubArray(map.Map(), 0, &view, &dst, 2, 1, dims.data()), mgNoErr);
        EXPECT_EQ(m_int32.Read(dst, 1), c.want);
        m_int32.Dispose(dst, 1);
    }
    // Sizes (0, 3) keep a handle that holds them; (-2, 3) reads (0, 3) too.
    for (Ids dims : {Ids{0, 3}, Ids{-2, 3}}) {
        // Starts null, so the call has to create the handle. ReshapeArray gives a null result for
        // the same sizes.
        DSHandle dst = nullptr;
        ASSERT_EQ(ReshapeSubArray(map.Map(), 0, &view, &dst, 2, 2, dims.data()), mgNoErr);
        ASSERT_NE(dst, nullptr);
        EXPECT_EQ(m_int32.Read(dst, 2), (Ids{0, 3}));
        EXPECT_EQ(dims, (Ids{0, 3}));
        m_int32.Dispose(dst, 2);
    }
    Ids dims = {0x10000, 0x10000};
    DSHandle dst = nullptr;
    // The view form reports an uncountable shape as mFullErr, where ReshapeArray returns mgNoErr
    // with a null array.
    EXPECT_EQ(ReshapeSubArray(map.Map(), 0, &view, &dst, 2, 2, dims.data()), mFullErr);
    EXPECT_EQ(dst, nullptr);
    // Capturing begins just before the one call in this test that is expected to report.
    CapturedReports reports;
    EXPECT_EQ(ReshapeSubArray(map.Map(), 0, nullptr, &dst, 2, 2, dims.data()), mgArgErr);
    EXPECT_TRUE(reports.contains("ReshapeSubArray: sp="));
    EXPECT_EQ(m_live.Live(), 0);
}

TEST_F(ArrayReshapeTest, InitArray) {
    TypeMap const map({m_int32.Elt(), m_strings.Elt()});
    int32_t const seven = m_int32.Canon(7);
    std::vector<uint8_t> value(4);
    m_int32.Put(value.data(), seven);
    struct Case {
        char const* what;
        Ids dims;
        Ids dimsAfter;
        Ids want;
    } const cases[] = {
        {"2 x 3 of one value", {2, 3}, {2, 3}, {2, 3, 7, 7, 7, 7, 7, 7}},
        {"0 x 3 keeps the sizes", {0, 3}, {0, 3}, {0, 3}},
        {"2 x 0 too", {2, 0}, {2, 0}, {2, 0}},
        {"25 by doubling", {5, 5}, {5, 5}, {5, 5, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        DSHandle h = nullptr;
        Ids dims = c.dims;
        ASSERT_EQ(InitArray(map.Map(), 0, value.data(), &h, 2, dims.data()), mgNoErr);
        EXPECT_EQ(dims, c.dimsAfter);
        EXPECT_EQ(m_int32.Read(h, 2), c.want);
        m_int32.Dispose(h, 2);
    }
    // (-4): no elements, the size list reads (0).
    DSHandle h = m_int32.Build({2}, {1, 2});
    Ids dims = {-4};
    ASSERT_EQ(InitArray(map.Map(), 0, value.data(), &h, 1, dims.data()), mgNoErr);
    EXPECT_EQ(dims, Ids{0});
    // Either form of an empty array is accepted: a null handle or one that stores the size 0.
    EXPECT_TRUE(m_int32.Read(h, 1).empty() || m_int32.Read(h, 1) == Ids{0});
    m_int32.Dispose(h, 1);

    // Strings: each element its own copy; a larger old array's extra strings freed.
    DSHandle text = NewText("s3");
    DSHandle strings = m_strings.Build({4}, {1, 2, 3, 4});
    dims = {2};
    // Index 1 is the string type. A string element is itself a handle, so the value is passed as
    // the address of one.
    ASSERT_EQ(InitArray(map.Map(), 1, &text, &strings, 1, dims.data()), mgNoErr);
    EXPECT_EQ(m_strings.Read(strings, 1), (Ids{2, 3, 3}));
    DSHandle first, second;
    std::memcpy(&first, *strings + m_strings.Header(1), sizeof first);
    std::memcpy(&second, *strings + m_strings.Header(1) + m_strings.Size(), sizeof second);
    // If elements shared a handle with each other or with text, the disposals below would free it
    // twice.
    EXPECT_NE(first, second);
    EXPECT_NE(first, text);
    m_strings.Dispose(strings, 1);
    DSDisposeHandle(text);
    dims = {-1};
    // A missing value is refused even though a size of -1 asks for no elements.
    EXPECT_EQ(InitArray(map.Map(), 0, nullptr, &h, 1, dims.data()), mgArgErr);
    EXPECT_EQ(m_live.Live(), 0);
}

}  // namespace ZB_FILE_LOCAL
