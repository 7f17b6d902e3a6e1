// Converting copies of the array kinds: refused targets, views of arrays and
// of views, views and arrays into variable, bounded and fixed arrays (one
// move, strided, in place), and element conversions of numbers, strings,
// Booleans and paths.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/PathTestSupport.h"
#include "typedesc/container/TDArrayConvert.h"
#include "typedesc/support/ArrayTestSupport.h"
#include "typedesc/support/StringTestSupport.h"

namespace ZB_FILE_LOCAL {

// Runs CopyDataConvert between arrays, views and other types, and checks the result code, the
// report and the memory left on both sides. The helpers build array blocks by hand, with the sizes
// as four-byte integers in front and the elements from their alignment on, and read them back the
// same way. A view is an address with a size and a byte stride for each dimension, so the tests
// can describe strided, overlapping or empty views directly. A global counter hooked into the
// memory routines tells one block move from a walk over the elements.
constexpr size_t kSlot = sizeof(void*);

// Strings without a bound. An array holds each as one handle, which is why the string helpers step
// by kSlot.
TDRString Unbounded() {
    return TDRString(nullptr, kTDUnboundedSize);
}

// The offset of the first element of n sizes.
int32_t HeaderOf(TDR const& elt, int32_t n) {
    // The sizes take four bytes each, rounded up to the alignment of the element: one size before
    // Int32 elements gives 4, two sizes before Float64 elements give 8.
    return elt.GetTDImpPtr()->AlignDatumCore(4 * n, 0);
}

// A variable array block of the sizes and elements of type T.
template <class T>
DSHandle BlockOf(TDR const& elt, std::vector<int32_t> const& sizes, std::vector<T> const& elts) {
    auto const h = static_cast<size_t>(HeaderOf(elt, static_cast<int32_t>(sizes.size())));
    // Cleared, so any padding between the sizes and the elements is zero.
    DSHandle b = DSNewHClr(static_cast<uint32_t>(h + sizeof(T) * elts.size()));
    std::memcpy(*b, sizes.data(), 4 * sizes.size());
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!elts.empty())
        std::memcpy(*b + h, elts.data(), sizeof(T) * elts.size());
    return b;
}

// Reads to the end of the block and ignores the stored count, so elements left over past the count
// show up in the result. A null handle gives an empty list.
template <class T>
std::vector<T> EltsOf(TDR const& elt, DSHandle b, int32_t n) {
    std::vector<T> out;
    if (!b)
        return out;
    size_t const h = static_cast<size_t>(HeaderOf(elt, n));
    auto const size = static_cast<size_t>(DSGetHandleSize(b));
    for (size_t at = h; at + sizeof(T) <= size; at += sizeof(T)) {
        T v;
        // Copied out bytewise, so the read needs neither an aligned address nor an object of type
        // T in the block.
        std::memcpy(&v, *b + at, sizeof v);
        out.push_back(v);
    }
    return out;
}

// A variable array of strings with the texts.
DSHandle StringArray(std::vector<std::string> const& texts) {
    DSHandle b = nullptr;
    TDRArray const type = ArrayOf({-1}, Unbounded());
    EXPECT_EQ(type.SetArraySize(&b, static_cast<int32_t>(texts.size())), mgNoErr);
    auto const count = static_cast<int32_t>(texts.size());
    // The count is written here, after the block has been sized for it.
    std::memcpy(*b, &count, 4);
    size_t const h = static_cast<size_t>(HeaderOf(Unbounded(), 1));
    for (size_t i = 0; i < texts.size(); ++i) {
        // Each slot gets a new string; the block holds the handle, not the characters.
        LStrHandle s = NewLStr(texts[i]);
        std::memcpy(*b + h + i * kSlot, &s, sizeof s);
    }
    return b;
}

// Goes by the size of the block like EltsOf, so a string slot that should have been cut off is
// seen. A null handle gives an empty list.
std::vector<std::string> TextsOf(DSHandle b) {
    std::vector<std::string> out;
    size_t const h = static_cast<size_t>(HeaderOf(Unbounded(), 1));
    for (size_t at = h; b && at + kSlot <= static_cast<size_t>(DSGetHandleSize(b)); at += kSlot) {
        LStrHandle s;
        std::memcpy(&s, *b + at, sizeof s);
        out.push_back(TextOf(s));
    }
    return out;
}

// Global because the hook is a plain function without an argument to carry a counter.
int gMoves = 0;
void CountMove() {
    ++gMoves;
}

// Counts the block moves and clears while it lives.
struct MoveCounter {
    // The count is reset before the hook goes in, so each scope starts from zero.
    MoveCounter() {
        gMoves = 0;
        SetMemoryCheckFunc(CountMove);
    }
    // Unhooks at the end of the scope, so the checks that follow are not counted and no later test
    // finds the hook installed.
    ~MoveCounter() { SetMemoryCheckFunc(nullptr); }
};

// A view with the address and pairs.
void SetView(ViewDatum& v, void const* data, std::vector<int32_t> const& pairs) {
    // The pairs lie flat, size before stride: {3, 32, 4, 8} means 3 rows 32 bytes apart, each of 4
    // elements 8 bytes apart. There must be two numbers for each dimension of the view.
    v.view().SetData(data);
    for (int32_t i = 0; i < v.dims; ++i)
        v.view().SetPair(i, pairs[2 * static_cast<size_t>(i)], pairs[2 * static_cast<size_t>(i) + 1]);
}

class TDArrayConvertTest : public StringFamilyTest {};

TEST_F(TDArrayConvertTest, RefusedTargets) {
    struct Case {
        TDR src;
        TDR dst;
        // In the reports the destination comes first: a two-dimensional array into a
        // one-dimensional one reads dims=1, dimsSrc=2. The codes seen here are 0x40 for an array,
        // 0x41 for an array data pointer, 0x4f for a view and 0x50 for a cluster.
        char const* report;
    } const cases[] = {
        {ArrayOf({-1, -1}, TDRInt32()), ArrayOf({-1}, TDRInt32()), "CopyDataConvert dims=1, dimsSrc=2"},
        {ArrayOf({-1}, TDRInt32()), TDRInt32(), "CopyDataConvert tcDst=0x3, tcSrc=0x40"},
        {ArrayOf({-1}, TDRInt32()), TDRArrayDataPtr(1, TDRInt32()), "CopyDataConvert tcDst=0x41, tcSrc=0x40"},
        {ArrayOf({-1}, TDRInt32()), SubArrayOf({-1, -1}, TDRInt32()), "CopyDataConvert dims=2, dimsSrc=1"},
        {SubArrayOf({-1}, TDRInt32()), ClusterOf({TDRInt32()}), "CopyDataConvert tcDst=0x50, tcSrc=0x4f"},
        {SubArrayOf({-1, -1}, TDRInt32()), ArrayOf({-1}, TDRInt32()), "CopyDataConvert dims=1, dimsSrc=2"},
    };
    for (Case const& c : cases) {
        // The null words serve as an array handle or as a whole view, whichever the source type
        // reads.
        std::vector<void*> src(8, nullptr);
        // A pattern that no conversion would leave behind, so the last check proves that a refusal
        // writes nothing.
        std::vector<uint8_t> dst(64, 0xAA);
        // Makes last() below belong to this case.
        m_reports.clear();
        EXPECT_EQ(c.src.CopyDataConvert(c.dst, src.data(), dst.data(), 0), mgArgErr) << c.report;
        EXPECT_EQ(m_reports.last().text, c.report);
        EXPECT_EQ(m_reports.last().level, kDWarn);
        EXPECT_EQ(dst, std::vector<uint8_t>(64, 0xAA)) << c.report;
    }
}

TEST_F(TDArrayConvertTest, ViewsOfArrays) {
    // A 3 x 4 array of 8-byte elements.
    std::vector<double> elts(12);
    for (size_t i = 0; i < elts.size(); ++i)
        elts[i] = static_cast<double>(i);
    ArrayDatum src(ArrayOf({-1, -1}, TDRFloat64()), BlockOf(TDRFloat64(), {3, 4}, elts));
    TDR const srcType = ArrayOf({-1, -1}, TDRFloat64());
    // The first element lies behind two sizes. A view points straight at it, not at the start of
    // the block.
    uint8_t* const first = *src.get() + HeaderOf(TDRFloat64(), 2);
    struct Case {
        std::vector<int32_t> dims;
        MgErr result;
        // Size and stride for each dimension. A row of four 8-byte elements makes the outer stride
        // 32. Bounds of {2, 10} over 3 x 4 give the smaller of each pair, 2 and 4. A fixed size
        // smaller than the source cuts the view but keeps its strides, and a larger one is
        // refused.
        std::vector<int32_t> pairs;
        char const* report;
    } const cases[] = {
        {{2, 10}, mgNoErr, {2, 32, 4, 8}, nullptr},
        // Along a variable dimension the view has the source's size.
        {{-1, -1}, mgNoErr, {3, 32, 4, 8}, nullptr},
        {{Fixed(3), Fixed(2)}, mgNoErr, {3, 32, 2, 8}, nullptr},
        // The pairs after the refused dimension stay written.
        {{Fixed(5), -1}, mgArgErr, {0, 0, 4, 8}, "CopyArrayToSubArray dim=5 dimsrc=3"},
    };
    for (Case const& c : cases) {
        ViewDatum view(2);
        m_reports.clear();
        EXPECT_EQ(srcType.CopyDataConvert(SubArrayOf(c.dims, TDRFloat64()), &src, view.get(), 0), c.result);
        // Holds for the refused case too: the address is written even when a dimension fails.
        EXPECT_EQ(view.view().Data(), first);
        EXPECT_EQ(view.Pairs(), c.pairs);
        if (c.report) {
            EXPECT_EQ(m_reports.last().text, c.report);
        }
    }
    // A null handle gives the empty view.
    DSHandle none = nullptr;
    // Filled with a pattern, so the comparison below shows that the view was really overwritten
    // and not just left alone.
    ViewDatum empty(2, 0xAA);
    EXPECT_EQ(srcType.CopyDataConvert(SubArrayOf({2, 10}, TDRFloat64()), &none, empty.get(), 0), mgNoErr);
    EXPECT_EQ(empty.words, ViewDatum(2).words);
    // A view never shows elements as ones of another size.
    ViewDatum other(2, 0xAA);
    // Int32 is four bytes wide and the source elements eight. Here, unlike for a refused
    // dimension, the view keeps its old contents entirely.
    EXPECT_EQ(srcType.CopyDataConvert(SubArrayOf({-1, -1}, TDRInt32()), &src, other.get(), 0), mgArgErr);
    EXPECT_EQ(other.words, ViewDatum(2, 0xAA).words);
}

TEST_F(TDArrayConvertTest, ReViewingAView) {
    double elts[12] = {};
    ViewDatum src(2);
    // Describes all of the 3 x 4 elements, so the results below can be compared with the sizes and
    // strides given here.
    SetView(src, elts, {3, 32, 4, 8});
    TDR const srcType = SubArrayOf({-1, -1}, TDRFloat64());
    ViewDatum cut(2);
    EXPECT_EQ(srcType.CopyDataConvert(SubArrayOf({2, -1}, TDRFloat64()), src.get(), cut.get(), 0), mgNoErr);
    EXPECT_EQ(cut.view().Data(), reinterpret_cast<uint8_t*>(elts));
    // The bound of 2 cuts the rows from 3 to 2; the strides come unchanged from the source view.
    EXPECT_EQ(cut.Pairs(), (std::vector<int32_t>{2, 32, 4, 8}));
    ViewDatum refused(2);
    // Four fixed rows cannot be shown from a view that has three.
    EXPECT_EQ(srcType.CopyDataConvert(SubArrayOf({Fixed(4), -1}, TDRFloat64()), src.get(), refused.get(), 0),
              mgArgErr);
    EXPECT_EQ(m_reports.last().text, "CopySubArrayToSubArray dim=4 dimsrc=3");
}

TEST_F(TDArrayConvertTest, PackedViewsMoveOnceOthersWalkTheirStrides) {
    TDRArray const type = ArrayOf({-1, -1}, TDRInt32());
    ArrayDatum src(type, BlockOf<int32_t>(TDRInt32(), {2, 4}, {1, 2, 3, 4, 5, 6, 7, 8}));
    TDRSubArray const viewType = type.AsSubArray();
    ViewDatum packed(2);
    // Leaves a view with strides 16 and 4, the same as those of the packed elements.
    ASSERT_EQ(type.CopyDataConvert(viewType, &src, packed.get(), 0), mgNoErr);
    ArrayDatum whole(type);
    {
        MoveCounter moves;
        EXPECT_EQ(viewType.CopyDataConvert(type, packed.get(), &whole, 0), mgNoErr);
        // With no gaps between the elements, the eight of them go over in a single block move.
        EXPECT_EQ(gMoves, 1);
    }
    EXPECT_EQ(SizesOf(whole.get(), 2), (std::vector<int32_t>{2, 4}));
    EXPECT_EQ(Int32sOf(whole.get(), 8), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));

    // Every other column: the strided walk.
    ViewDatum columns(2);
    // Starts at the first element, behind the 8 bytes of sizes, and steps 8 bytes within a row:
    // elements 0 and 2 of each row, that is 1, 3 and 5, 7.
    SetView(columns, *src.get() + 8, {2, 16, 2, 8});
    ArrayDatum picked(type);
    {
        MoveCounter moves;
        EXPECT_EQ(viewType.CopyDataConvert(type, columns.get(), &picked, 0), mgNoErr);
        // One block move would also take the skipped columns along, so any count but one is
        // accepted.
        EXPECT_NE(gMoves, 1);
    }
    EXPECT_EQ(SizesOf(picked.get(), 2), (std::vector<int32_t>{2, 2}));
    // The second argument is the byte offset to read from; 8 skips both sizes.
    EXPECT_EQ(Int32sOf(picked.get(), 8), (std::vector<int32_t>{1, 3, 5, 7}));
    // Into other elements: converted one by one.
    TDRArray const doubles = ArrayOf({-1, -1}, TDRFloat64());
    ArrayDatum converted(doubles);
    EXPECT_EQ(viewType.CopyDataConvert(doubles, columns.get(), &converted, 0), mgNoErr);
    EXPECT_EQ(EltsOf<double>(TDRFloat64(), converted.get(), 2), (std::vector<double>{1, 3, 5, 7}));
}

TEST_F(TDArrayConvertTest, AViewOfTheDestinationItself) {
    // Plain elements: moved to the front, then the block is cut.
    TDRArray const ints = ArrayOf({-1}, TDRInt32());
    ArrayDatum a(ints, Int32Block({5}, {1, 2, 3, 4, 5}));
    DSHandle const block = a.get();
    ViewDatum tail(1);
    // Past the count (4 bytes) and the first two elements (8 bytes), so the view shows 3, 4, 5
    // inside the block that is also the destination. The elements must be moved before the block
    // is cut, or the view would point past its end.
    SetView(tail, *block + 4 + 8, {3, 4});
    EXPECT_EQ(ints.AsSubArray().CopyDataConvert(ints, tail.get(), &a, 0), mgNoErr);
    // The handle has to stay the same, since the view was made from the address of its block.
    EXPECT_EQ(a.get(), block);
    EXPECT_EQ(a.Size(), 4 + 12);
    // Read from offset 0, so the first 3 is the count and the rest are the elements.
    EXPECT_EQ(Int32sOf(a.get(), 0), (std::vector<int32_t>{3, 3, 4, 5}));

    // Strings, in place: the block holds exactly the new count, the strings
    // past it are released.
    TDRArray const strings = ArrayOf({-1}, Unbounded());
    int32_t const h = HeaderOf(Unbounded(), 1);
    struct Case {
        std::vector<int32_t> pairs;
        // The slot at which the view starts. In the first case the strings move down by one slot;
        // in the second, every other slot is taken and "c" goes from slot 2 to slot 1.
        size_t first;
        std::vector<std::string> texts;
    } const cases[] = {
        {{3, static_cast<int32_t>(kSlot)}, 1, {"b", "c", "d"}},
        {{2, static_cast<int32_t>(2 * kSlot)}, 0, {"a", "c"}},
    };
    for (Case const& c : cases) {
        ArrayDatum s(strings, StringArray({"a", "b", "c", "d"}));
        ViewDatum view(1);
        SetView(view, *s.get() + h + c.first * kSlot, c.pairs);
        EXPECT_EQ(strings.AsSubArray().CopyDataConvert(strings, view.get(), &s, 0), mgNoErr);
        // Exactly the header and the new count of slots, with no room left over from the four
        // strings.
        EXPECT_EQ(s.Size(), h + static_cast<int32_t>(c.texts.size() * kSlot));
        EXPECT_EQ(SizesOf(s.get(), 1), std::vector<int32_t>{static_cast<int32_t>(c.texts.size())});
        EXPECT_EQ(TextsOf(s.get()), c.texts);
    }
}

TEST_F(TDArrayConvertTest, BoundedAndFixedDestinationsArePreallocated) {
    TDRArray const ints = ArrayOf({-1}, TDRInt32());
    ArrayDatum src(ints, Int32Block({6}, {1, 2, 3, 4, 5, 6}));
    ViewDatum view(1);
    ASSERT_EQ(ints.CopyDataConvert(ints.AsSubArray(), &src, view.get(), 0), mgNoErr);
    // An array and a view of it must behave alike, so each check runs once for either source.
    for (TDR const& from : {TDR(ints), TDR(ints.AsSubArray())}) {
        // The datum differs with the type: a view is passed itself, an array as the address of its
        // handle.
        void* const datum = from.IsSubArrayOnly() ? view.get() : static_cast<void*>(&src);
        // A fixed destination of 6 whose block holds 5: nothing written.
        TDRArray const fixed = ArrayOf({Fixed(6)}, TDRInt32());
        // The stored count says 6 but there is room for only 5, so the refusal has to come from
        // the size of the block and not from the count in it.
        ArrayDatum shortBlock(fixed, Int32Block({6}, {9, 9, 9, 9, 9}));
        EXPECT_EQ(from.CopyDataConvert(fixed, datum, &shortBlock, 0), mFullErr);
        EXPECT_EQ(Int32sOf(shortBlock.get(), 0), (std::vector<int32_t>{6, 9, 9, 9, 9, 9}));
        // A missing block is not created for a bounded destination; the handle stays null.
        ArrayDatum none(ArrayOf({4}, TDRInt32()));
        EXPECT_EQ(from.CopyDataConvert(ArrayOf({4}, TDRInt32()), datum, &none, 0), mFullErr);
        EXPECT_EQ(none.get(), nullptr);
        // A bounded one takes what fits.
        TDRArray const bounded = ArrayOf({4}, TDRFloat64());
        ArrayDatum cut(bounded);
        // Gives the bounded array its block beforehand, which the conversion requires.
        ASSERT_EQ(bounded.GetTDImpPtr()->InflateDefData(&cut, 0), mgNoErr);
        EXPECT_EQ(from.CopyDataConvert(bounded, datum, &cut, 0), mgNoErr);
        // Six source elements meet a bound of 4: the first four are converted, the count becomes 4
        // and the result is still mgNoErr.
        EXPECT_EQ(SizesOf(cut.get(), 1), std::vector<int32_t>{4});
        EXPECT_EQ(EltsOf<double>(TDRFloat64(), cut.get(), 1), (std::vector<double>{1, 2, 3, 4}));
    }
}

TEST_F(TDArrayConvertTest, IntoAPreallocatedFixedArray) {
    // 2 x 2 Int32 into fixed 3 x 3 Float64: four converted, five reset.
    TDRArray const ints = ArrayOf({-1, -1}, TDRInt32());
    TDRArray const fixed = ArrayOf({Fixed(3), Fixed(3)}, TDRFloat64());
    ArrayDatum src(ints, Int32Block({2, 2}, {1, 2, 3, 4}));
    ViewDatum view(2);
    ASSERT_EQ(ints.CopyDataConvert(ints.AsSubArray(), &src, view.get(), 0), mgNoErr);
    for (TDR const& from : {TDR(ints), TDR(ints.AsSubArray())}) {
        void* const datum = from.IsSubArrayOnly() ? view.get() : static_cast<void*>(&src);
        ArrayDatum dst(fixed);
        ASSERT_EQ(fixed.GetTDImpPtr()->InflateDefData(&dst, 0), mgNoErr);
        // Two sizes take 8 bytes, nine Float64 elements 72.
        ASSERT_EQ(dst.Size(), 8 + 72);
        for (int32_t i = 0; i < 9; ++i) {
            // Junk in every element, so the zeros expected below can only come from the
            // conversion.
            double const junk = 9.5;
            std::memcpy(*dst.get() + 8 + 8 * i, &junk, 8);
        }
        EXPECT_EQ(from.CopyDataConvert(fixed, datum, &dst, 0), mgNoErr);
        EXPECT_EQ(SizesOf(dst.get(), 2), (std::vector<int32_t>{3, 3}));
        // Each source row fills the front of its destination row: 1, 2 and a reset element, then
        // 3, 4 and a reset one, then a row of three reset ones.
        EXPECT_EQ(EltsOf<double>(TDRFloat64(), dst.get(), 2), (std::vector<double>{1, 2, 0, 3, 4, 0, 0, 0, 0}));
        // Stored sizes that are not the fixed ones are refused.
        int32_t const wrong = 2;
        // Overwrites the second stored size, 3, with 2, so the block no longer agrees with its
        // type.
        std::memcpy(*dst.get() + 4, &wrong, 4);
        m_reports.clear();
        EXPECT_EQ(from.CopyDataConvert(fixed, datum, &dst, 0), mgArgErr);
        EXPECT_EQ(m_reports.last().text, "fixed size array prealloc'd wrong?");
    }
}

TEST_F(TDArrayConvertTest, ZeroElementViewsIntoAMissingDestination) {
    int32_t data[1] = {0};
    struct Case {
        char const* what;
        int32_t n;
        bool pointer;
        std::vector<int32_t> pairs;
        // The first and the last case have no size other than zero, so no block is made. The shape
        // 0 x 5 is worth keeping and gives a block of just its two sizes, 8 bytes, unless the view
        // has no address.
        int32_t blockSize;  // -1: none
    } const cases[] = {
        {"one dimension", 1, true, {0, 4}, -1},
        {"a shape of 0 x 5", 2, true, {0, 20, 5, 4}, 8},
        {"a shape without address", 2, false, {0, 20, 5, 4}, -1},
        {"no size", 2, true, {0, 0, 0, 4}, -1},
    };
    for (Case const& c : cases) {
        TDRArray const type = ArrayOf(std::vector<int32_t>(static_cast<size_t>(c.n), -1), TDRInt32());
        ViewDatum view(c.n);
        // The address points at real memory in three cases, though no element of it belongs to the
        // view.
        SetView(view, c.pointer ? data : nullptr, c.pairs);
        ArrayDatum dst(type);
        EXPECT_EQ(type.AsSubArray().CopyDataConvert(type, view.get(), &dst, 0), mgNoErr) << c.what;
        EXPECT_EQ(dst.Size(), c.blockSize) << c.what;
        // Only the case that yields a block has sizes to read.
        if (dst.get()) {
            EXPECT_EQ(SizesOf(dst.get(), 2), (std::vector<int32_t>{0, 5})) << c.what;
        }
    }
}

// A dimension of no elements empties the whole shape, however large the
// others: the walk returns at once.
TEST_F(TDArrayConvertTest, AnEmptyShapeOfHugeDimensionsIsNotWalked) {
    int32_t data[1] = {0};
    // Equal element types and converted ones are both tried, since either could walk the
    // dimensions in its own way.
    for (TDR const& elt : {TDR(TDRInt32()), TDR(TDRFloat64())}) {
        TDRArray const type = ArrayOf({-1, -1, -1}, elt);
        ViewDatum view(3);
        // The empty dimension is the innermost, so a plain nest of loops would run through the two
        // huge outer ones without ever meeting an element.
        SetView(view, data, {INT32_MAX, 0, INT32_MAX, 0, 0, 4});
        ArrayDatum dst(type);
        EXPECT_EQ(ArrayOf({-1, -1, -1}, TDRInt32()).AsSubArray().CopyDataConvert(type, view.get(), &dst, 0), mgNoErr);
        // The huge sizes are stored as given; only their product with the zero matters for the
        // elements.
        EXPECT_EQ(SizesOf(dst.get(), 3), (std::vector<int32_t>{INT32_MAX, INT32_MAX, 0}));
    }
}

TEST_F(TDArrayConvertTest, ElementConversions) {
    // Numbers, into a variable array.
    TDRArray const ints = ArrayOf({-1}, TDRInt32());
    ArrayDatum src(ints, Int32Block({3}, {7, -2, 300}));
    TDRArray const doubles = ArrayOf({-1}, TDRFloat64());
    ArrayDatum dst(doubles);
    EXPECT_EQ(ints.CopyDataConvert(doubles, &src, &dst, 0), mgNoErr);
    EXPECT_EQ(SizesOf(dst.get(), 1), std::vector<int32_t>{3});
    EXPECT_EQ(EltsOf<double>(TDRFloat64(), dst.get(), 1), (std::vector<double>{7, -2, 300}));

    // A bounded array into its own type before it is full: the current
    // elements, in one move.
    TDRArray const bounded = ArrayOf({4}, TDRInt32());
    ArrayDatum from(bounded), to(bounded);
    ASSERT_EQ(bounded.GetTDImpPtr()->InflateDefData(&from, 0), mgNoErr);
    ASSERT_EQ(bounded.GetTDImpPtr()->InflateDefData(&to, 0), mgNoErr);
    // A count of 2 and two elements, in a block with room for four.
    int32_t const two[3] = {2, 5, 6};
    std::memcpy(*from.get(), two, sizeof two);
    {
        MoveCounter moves;
        EXPECT_EQ(bounded.CopyDataConvert(bounded, &from, &to, 0), mgNoErr);
        // The current elements need no conversion, so they go over in one move instead of one by
        // one.
        EXPECT_EQ(gMoves, 1);
    }
    // Count 2, the elements 5 and 6, then the two unused places, still zero from the default data.
    EXPECT_EQ(Int32sOf(to.get(), 0), (std::vector<int32_t>{2, 5, 6, 0, 0}));

    // Strings: each element a string of its own.
    TDRArray const strings = ArrayOf({-1}, Unbounded());
    TDRArray const shortStrings = ArrayOf({-1}, TDRString(nullptr, Bounded(2)));
    ArrayDatum texts(strings, StringArray({"x", "yz", "abc"}));
    ArrayDatum copies(shortStrings);
    EXPECT_EQ(strings.CopyDataConvert(shortStrings, &texts, &copies, 0), mgNoErr);
    // The bound of 2 cuts "abc" to "ab"; the shorter texts arrive whole.
    EXPECT_EQ(TextsOf(copies.get()), (std::vector<std::string>{"x", "yz", "ab"}));
    EXPECT_EQ(TextsOf(texts.get()), (std::vector<std::string>{"x", "yz", "abc"}));
    // Compares the handles in the first slots, not the characters: both read "x", but sharing one
    // handle would tie the two arrays to the same string.
    EXPECT_NE(std::memcmp(*copies.get() + HeaderOf(Unbounded(), 1), *texts.get() + HeaderOf(Unbounded(), 1), kSlot),
              0);

    // Booleans: through a view into an array of their own, in one move; into
    // numbers the first element's refusal ends the conversion.
    TDRArray const flags = ArrayOf({-1}, TDRBoolean());
    ArrayDatum bits(flags, BlockOf<uint8_t>(TDRBoolean(), {3}, {1, 0, 1}));
    ViewDatum view(1);
    ASSERT_EQ(flags.CopyDataConvert(flags.AsSubArray(), &bits, view.get(), 0), mgNoErr);
    ArrayDatum back(flags);
    {
        MoveCounter moves;
        EXPECT_EQ(flags.AsSubArray().CopyDataConvert(flags, view.get(), &back, 0), mgNoErr);
        // Boolean elements of the same type lie packed behind the view, so they are not converted
        // singly.
        EXPECT_EQ(gMoves, 1);
    }
    EXPECT_EQ(EltsOf<uint8_t>(TDRBoolean(), back.get(), 1), (std::vector<uint8_t>{1, 0, 1}));
    ArrayDatum numbers(ints);
    // The source does hold elements here, so the refusal of the first one becomes the result of
    // the whole call.
    EXPECT_EQ(flags.CopyDataConvert(ints, &bits, &numbers, 0), mgArgErr);

    // Paths: copies of their own.
    TDRPath const pathType(nullptr, kTDUnboundedSize);
    TDRArray const paths = ArrayOf({-1}, pathType);
    Path_t** p = NewPath(fAbsPath, {"c", "data"});
    // The block takes the path handle p itself, so p is what the copy is compared with below.
    ArrayDatum onePath(paths, BlockOf<Path_t**>(pathType, {1}, {p}));
    ArrayDatum pathCopy(ArrayOf({-1}, TDRPath(nullptr, Bounded(40))));
    EXPECT_EQ(paths.CopyDataConvert(ArrayOf({-1}, TDRPath(nullptr, Bounded(40))), &onePath, &pathCopy, 0), mgNoErr);
    std::vector<Path_t**> const copied = EltsOf<Path_t**>(pathType, pathCopy.get(), 1);
    // Fatal, because element 0 is read next.
    ASSERT_EQ(copied.size(), 1u);
    // A different handle with an equal path: the path was duplicated, not shared between the two
    // arrays.
    EXPECT_NE(copied[0], p);
    EXPECT_TRUE(FPathEqual(copied[0], p));
}

}  // namespace ZB_FILE_LOCAL
