// Type, void and repeated blocks: sizes and layout, data copy by copy,
// reading, conversion, comparison, the flat and saved forms, and what the
// factory refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "manager/memory/InputBuf.h"
#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/flat/TDNesting.h"
#include "typedesc/support/ArrayTestSupport.h"
#include "typedesc/support/ContainerTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// A datum block aligned for any element.
struct Block {
    // Storage is rounded up to whole 8-byte words plus one spare, so even n = 0 has an address to
    // hand out; n = 12 gives (12 + 7) / 8 + 1 = 3 words. Only the first n bytes get the fill, and
    // the vector leaves the rest zero.
    explicit Block(size_t n, uint8_t fill = 0) : words((n + 7) / 8 + 1) { std::memset(bytes(), fill, n); }
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(words.data()); }
    std::vector<uint64_t> words;
};

// The setters are checked with EXPECT because ASSERT needs a function returning void. The result
// is the checked-in descriptor, which is why tests can compare a block read back with a freshly
// built one by EXPECT_EQ.
TDR Repeated(uint32_t count, TDR const& elt) {
    TDWRepeatedBlock w;
    EXPECT_EQ(w.SetEltTD(elt), mgNoErr);
    EXPECT_EQ(w.SetCount(count), mgNoErr);
    return w.CheckIn();
}

// The result is a code, not an order: the tests below expect 0 for equal types, 0x100 for another
// kind or element and 0x1000 for another repeat count.
int32_t CmpOf(TDR const& a, TDR const& b) {
    return CmpTDs(a.GetTDImpPtr().get(), b.GetTDImpPtr().get(), 0);
}

// The context must point to an int32_t. Returning 0 lets the walk go on, so the counter ends at
// the number of descriptors visited.
int32_t CountVisit(TDImp*, void* context) {
    ++*static_cast<int32_t*>(context);
    return 0;
}

// This filter turns no descriptor away, so Visits counts whatever Traverse reaches.
bool Always(TDImp const*) {
    return true;
}

// The count includes the descriptor itself, so a type with nothing below it gives 1.
int32_t Visits(TDR const& td) {
    int32_t n = 0;
    td.GetTDImpPtr()->Traverse(CountVisit, &n, Always);
    return n;
}

TEST(TDBlockContainerTest, RepeatedBlocksOfIntegers) {
    TDR const block = Repeated(3, TDRInt32());
    ASSERT_TRUE(block.IsRepeatedBlock());
    // The generic handle has no count accessor here, so the same descriptor is wrapped again in
    // the handle of its own kind.
    EXPECT_EQ(TDRRepeatedBlock(block.GetTDImpPtr(), 1).GetCount(), 3u);
    EXPECT_EQ(block.DataSizeCore(0), 12);
    // The block takes the alignment of its element: offset 1 moves up to 4, the next multiple of
    // an Int32.
    EXPECT_EQ(block.AlignDatumCore(1, 0), 4);
    EXPECT_EQ(block.DataShape1(), 0);
    EXPECT_EQ(block.DefinedType(0), 1);
    // The element type is visited once, not once per copy: the block and its Int32 make 2,
    // although the count is 3.
    EXPECT_EQ(Visits(block), 2);

    Bytes const src = Native<int32_t>({1, -2, 3});
    // The 0xAA fill differs from every source byte, so a byte the copy missed would show in the
    // comparison.
    Bytes dst(12, 0xAA);
    EXPECT_EQ(block.CopyData(src.data(), dst.data(), nullptr, 0), mgNoErr);
    EXPECT_EQ(dst, src);
    EXPECT_EQ(block.ResetToDefaultData(dst.data()), mgNoErr);
    EXPECT_EQ(dst, Bytes(12, 0));

    // Two data of the block are six integers.
    Bytes const stream = Cat({U32(1), U32(2), U32(3), U32(4), U32(5), U32(0xFFFFFFFF), U32(9)});
    // The stream holds seven big-endian words, 28 bytes, while two data need 2 * 3 * 4 = 24. The
    // trailing 9 shows that reading stops at the last element and takes no more than was asked
    // for.
    MemInputBuf buffer(stream.data(), static_cast<uint32_t>(stream.size()));
    TDDataReader reader(&buffer, 0, kBigEndianizer);
    Bytes data(24, 0);
    int32_t err = 0;
    EXPECT_EQ(block.GetTDImpPtr()->ReadData(&reader, data.data(), 2, &err), 24);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(data, Native<int32_t>({1, 2, 3, 4, 5, -1}));
}

TEST(TDBlockContainerTest, RepeatedBlocksOfNone) {
    // An element type is present but no copy of it: the size and the defined flag drop to 0, and
    // the walk stops at the block without visiting the Int32.
    TDR const block = Repeated(0, TDRInt32());
    EXPECT_EQ(block.DataSizeCore(0), 0);
    EXPECT_EQ(block.DataShape1(), 0);
    EXPECT_EQ(block.DefinedType(0), 0);
    EXPECT_EQ(Visits(block), 1);
    // Without an element the block has no data, and nothing is touched.
    TDRRepeatedBlock const bare;
    EXPECT_EQ(bare.DataSizeCore(0), 0);
    EXPECT_EQ(bare.DefinedType(0), 0);
    uint8_t byte = 7;
    // Source and destination are the same byte, and its value is checked after both calls, so
    // either call writing even one byte of default data would be caught.
    EXPECT_EQ(bare.CopyData(&byte, &byte, nullptr, 0), mgNoErr);
    EXPECT_EQ(bare.ResetToDefaultData(&byte), mgNoErr);
    EXPECT_EQ(byte, 7);
    // A handle around no descriptor answers a read with a count of 0, while a write reports
    // bogusError.
    EXPECT_EQ(TDRRepeatedBlock(TDImpPtr(), 1).GetCount(), 0u);
    EXPECT_EQ(TDWRepeatedBlock(TDImpPtr(), 1).SetCount(1), bogusError);
}

TEST(TDBlockContainerTest, CopiesOfHandles) {
    // Copies that hold handles are copied, reset and released one by one.
    TDR const block = Repeated(2, ClusterOf({TDRInt32(), TDRArray(1, TDRInt32())}));
    // The array inside the cluster makes the shape 1, where the blocks of plain integers above
    // give 0. That difference calls for a copy through the elements and not a move of bytes.
    ASSERT_EQ(block.DataShape1(), 1);
    int32_t const size = block.DataSizeCore(0);
    ASSERT_EQ(size, 2 * ClusterOf({TDRInt32(), TDRArray(1, TDRInt32())}).DataSizeCore(0));
    Block src(static_cast<size_t>(size), 0);
    Block dst(static_cast<size_t>(size), 0);
    // Both sides are given default data before the copy, so the array slots in source and
    // destination are valid when CopyData and DeflateData look at them.
    ASSERT_EQ(block.InflateDefData(src.bytes(), 0), mgNoErr);
    ASSERT_EQ(block.InflateDefData(dst.bytes(), 0), mgNoErr);
    EXPECT_EQ(block.CopyData(src.bytes(), dst.bytes(), nullptr, 0), mgNoErr);
    // Source and destination are released separately, because each holds its own data after the
    // copy.
    block.DeflateData(src.bytes(), 1);
    block.DeflateData(dst.bytes(), 1);
}

TEST(TDBlockContainerTest, ComparisonAndConversion) {
    TDR const two = Repeated(2, TDRInt16());
    // A different count has its own code, 0x1000. A different kind of block on the next line gives
    // 0x100, even though the element is the same Int16.
    EXPECT_EQ(CmpOf(two, Repeated(3, TDRInt16())), 0x1000);
    EXPECT_EQ(CmpOf(two, TDRTypeBlock(TDRInt16(), nullptr)), 0x100);
    EXPECT_EQ(CmpOf(two, Repeated(2, TDRInt16())), 0);

    struct Case {
        char const* what;
        TDR to;
        char const* report;
    } const refused[] = {
        {"other count", Repeated(3, TDRInt16()), "CopyDataConvert elts=3, eltsSrc=2"},
        {"a type block", TDRTypeBlock(TDRInt16(), nullptr), "CopyDataConvert:  destination is not a repeated block!"},
    };
    Bytes const src = Native<int16_t>({-3, 7});
    for (Case const& c : refused) {
        SCOPED_TRACE(c.what);
        // A new capture for each case keeps last() from returning the report of the case before.
        CapturedReports reports;
        Bytes dst(16, 0);
        EXPECT_EQ(two.CopyDataConvert(c.to, src.data(), dst.data(), 0), mgArgErr);
        // The refusal comes before any element is converted: the destination keeps all of its
        // zeros, even where the first two of three copies could have been filled.
        EXPECT_EQ(dst, Bytes(16, 0));
        EXPECT_EQ(reports.last().text, c.report);
    }
    // Each copy converts on its own.
    Bytes dst(8, 0);
    // Four source bytes become eight: each Int16 is widened with its sign, so -3 stays -3 in 32
    // bits.
    EXPECT_EQ(two.CopyDataConvert(Repeated(2, TDRInt32()), src.data(), dst.data(), 0), mgNoErr);
    EXPECT_EQ(dst, Native<int32_t>({-3, 7}));
}

TEST(TDBlockContainerTest, TypeAndVoidBlocks) {
    TDR const elt = ClusterOf({TDRFloat64(), TDRArray(1, TDRInt32())});
    int32_t const size = elt.DataSizeCore(0);
    TDR const type = TDRTypeBlock(elt, nullptr);
    EXPECT_EQ(type.DataSizeCore(0), size);
    // Raw bytes, the handles in them included.
    Bytes src(static_cast<size_t>(size));
    // The values 1, 2, 3 and so on also fill the array's handle slot, where they are no valid
    // handle. The copy must therefore not follow that slot, which only a move of raw bytes
    // satisfies.
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<uint8_t>(i + 1);
    Bytes dst(static_cast<size_t>(size), 0);
    EXPECT_EQ(type.CopyData(src.data(), dst.data(), nullptr, 0), mgNoErr);
    EXPECT_EQ(dst, src);
    // The destination still holds the pattern, including the false handle. Default data simply
    // overwrite it with zeros and release nothing.
    EXPECT_EQ(type.InflateDefData(dst.data(), 0), mgNoErr);
    EXPECT_EQ(dst, Bytes(static_cast<size_t>(size), 0));
    EXPECT_EQ(type.CopyDataConvert(TDRTypeBlock(elt, nullptr), src.data(), dst.data(), 0), mgNoErr);
    EXPECT_EQ(dst, src);

    // A void block may carry an element type, yet its own size stays 0. The three calls below must
    // leave the 0x5A bytes alone, although the element would fill the whole buffer.
    TDR const empty = TDRVoidBlock(elt, nullptr);
    EXPECT_EQ(empty.DataSizeCore(0), 0);
    Bytes untouched(static_cast<size_t>(size), 0x5A);
    EXPECT_EQ(empty.CopyData(src.data(), untouched.data(), nullptr, 0), mgNoErr);
    EXPECT_EQ(empty.InflateDefData(untouched.data(), 0), mgNoErr);
    EXPECT_EQ(empty.ResetToDefaultData(untouched.data()), mgNoErr);
    EXPECT_EQ(untouched, Bytes(static_cast<size_t>(size), 0x5A));

    CapturedReports reports;
    // The two blocks share one element type, so only their codes, 0x61 and 0x62, can be the ground
    // for refusing.
    EXPECT_EQ(type.CopyDataConvert(empty, src.data(), untouched.data(), 0), mgArgErr);
    EXPECT_EQ(reports.last().text, "CopyDataConvert block reallooc? tcDst=0x62, tcSrc=0x61");
    EXPECT_EQ(CmpOf(type, TDRTypeBlock(TDRInt32(), nullptr)), 0x100);
    // One block has an element and the other has none, and that alone makes them different.
    EXPECT_EQ(CmpOf(empty, TDRVoidBlock()), 0x100);
    // Blocks without an element do not differ from each other in it.
    EXPECT_EQ(CmpOf(TDRVoidBlock(), TDRVoidBlock()), 0);
    EXPECT_EQ(CmpOf(TDRTypeBlock(), TDRTypeBlock()), 0);
}

TEST(TDBlockContainerTest, TheStoredAlignmentTravelsWithTheBlock) {
    TDWTypeBlock w(TDRFloat64(), nullptr);
    // A block built without an alignment reports 0, meaning none is stored; it does not report the
    // 8 bytes of its Float64.
    EXPECT_EQ(w.GetAlignment(), 0);
    ASSERT_EQ(w.SetAlignment(8), mgNoErr);
    // The alignment has to survive two steps: checking in the edited block, and cloning the
    // interned one back into an editable copy.
    TDRTypeBlock const interned = w.CheckIn();
    EXPECT_EQ(interned.GetAlignment(), 8);
    EXPECT_EQ(interned.Clone().GetAlignment(), 8);
    // Blocks that differ in their alignment only are two types.
    EXPECT_NE(TDR(interned), TDRTypeBlock(TDRFloat64(), nullptr));
    TDWVoidBlock v;
    ASSERT_EQ(v.SetAlignment(2), mgNoErr);
    EXPECT_EQ(v.CheckIn().Clone().GetAlignment(), 2);
    // Without a descriptor there is nowhere to store the value, so the setter fails and the getter
    // falls back to 0.
    EXPECT_EQ(TDWVoidBlock(TDImpPtr(), 1).SetAlignment(2), bogusError);
    EXPECT_EQ(TDRVoidBlock(TDImpPtr(), 1).GetAlignment(), 0);
}

TEST(TDBlockContainerTest, UnevenElementsAreSizedWithTheirRounding) {
    // A 3-byte element aligned on 4: each copy takes 4 bytes.
    TDR const block = Repeated(3, TDRAlignedBlock(TDBlockShape{3, 4}));
    // 3 * 4 = 12, not 3 * 3 = 9: each copy is rounded up so that the next one starts aligned.
    EXPECT_EQ(block.DataSizeCore(0), 12);
    // Copies that would not fit 31 bits leave no size, and the factory refuses such blocks.
    EXPECT_EQ(Repeated(0x10000, BlockOfSize(0x10000)).DataSizeCore(0), -1);
    CapturedReports reports;
    // The two counts lie on either side of the limit: 0xFFFF * 0x10000 = 0xFFFF0000 is past
    // 0x7FFFFFFF, while 0x7FFF * 0x10000 = 0x7FFF0000 still fits.
    EXPECT_TRUE(FromFlat(Desc(0x64, Cat({U16(0xFFFF), Desc(0x60, U32(0x10000))}))).IsEmpty());
    EXPECT_FALSE(FromFlat(Desc(0x64, Cat({U16(0x7FFF), Desc(0x60, U32(0x10000))}))).IsEmpty());

    // 0x20000 data of 0x7FFF copies each are more than 31 bits count.
    TDR const many = FromFlat(Desc(0x64, Cat({U16(0x7FFF), I32()})));
    // The descriptor itself is acceptable, as one datum is only 0x7FFF * 4 = 0x1FFFC bytes. The
    // overflow arises later, from the number of data asked for.
    ASSERT_FALSE(many.IsEmpty());
    Bytes const stream(8, 0);
    MemInputBuf buffer(stream.data(), static_cast<uint32_t>(stream.size()));
    TDDataReader reader(&buffer, 0, kBigEndianizer);
    int32_t err = 0;
    // 0x20000 * 0x7FFF = 0xFFFE0000 elements cannot be counted in a signed 32-bit number. The call
    // reports mFullErr and consumes nothing, instead of reading with a wrapped count.
    EXPECT_EQ(many.GetTDImpPtr()->ReadData(&reader, nullptr, 0x20000, &err), 0);
    EXPECT_EQ(err, mFullErr);
}

TEST(TDBlockContainerTest, FlatAndSavedForms) {
    TDR const block = Repeated(5, BlockOfSize(8));
    Bytes const flat = FlatOf(block);
    EXPECT_EQ(flat, Desc(0x64, Cat({U16(5), Desc(0x60, U32(8))})));
    // 4 bytes of header, 2 of count, then the element in full with 4 bytes of header and 4 of
    // size: 14.
    EXPECT_EQ(flat.size(), 14u);
    EXPECT_EQ(FromFlat(flat), block);
    EXPECT_EQ(FlatOf(TDRTypeBlock(TDRInt32(), nullptr)), Desc(0x61, I32()));
    EXPECT_EQ(FlatOf(TDRVoidBlock()), Desc(0x62));
    // The flat count has 16 bits: a larger one is not written.
    CapturedReports reports;
    // 0x12345 is above 0xFFFF. Writing only its low half, 0x2345, would describe another type, so
    // the result is empty instead.
    EXPECT_TRUE(FlatOf(Repeated(0x12345, BlockOfSize(1))).empty());

    // Saved: the count in 32 bits before the element's index.
    Bytes const saved = SavedOf({block});
    Bytes const countThenIndex = Cat({U32(5), U16(0)});
    // The six bytes are searched for, so the test does not depend on where the record lies. Index
    // 0 names the element, which is saved ahead of the block that refers to it.
    EXPECT_NE(std::search(saved.begin(), saved.end(), countThenIndex.begin(), countThenIndex.end()), saved.end());
    std::vector<TDR> back;
    ASSERT_EQ(TypesOf(saved, &back), mgNoErr);
    EXPECT_EQ(back.back(), block);
    Bytes const big = SavedOf({Repeated(0x12345, BlockOfSize(1))});
    back.clear();
    ASSERT_EQ(TypesOf(big, &back), mgNoErr);
    // The count that had no flat form comes back whole here, because the saved record has 32 bits
    // for it.
    EXPECT_EQ(TDRRepeatedBlock(back.back().GetTDImpPtr(), 1).GetCount(), 0x12345u);
    for (TDR const& td : {TDR(TDRTypeBlock(TDRInt32(), nullptr)), TDR(TDRVoidBlock(TDRInt16(), nullptr))}) {
        back.clear();
        ASSERT_EQ(TypesOf(SavedOf({td}), &back), mgNoErr);
        EXPECT_EQ(back.back(), td);
    }
}

// Type and repeated blocks need an element, while a void block may go without. An element that is
// present must be valid for all three kinds: code 0xEE is refused even inside a void block.
TEST(TDBlockContainerTest, TheFactoryRefusesBlocksWithoutTheElementTheyNeed) {
    struct Case {
        char const* what;
        Bytes flat;
        bool accepted;
    } const cases[] = {
        {"type block", Desc(0x61, I32()), true},
        {"type block without element", Desc(0x61), false},
        {"type block of an invalid code", Desc(0x61, Desc(0xEE)), false},
        {"repeated block without element", Desc(0x64, U16(2)), false},
        {"repeated block of an invalid code", Desc(0x64, Cat({U16(2), Desc(0xEE)})), false},
        {"void block without element", Desc(0x62), true},
        {"void block of an invalid code", Desc(0x62, Desc(0xEE)), false},
    };
    for (Case const& c : cases) {
        CapturedReports reports;
        EXPECT_EQ(!FromFlat(c.flat).IsEmpty(), c.accepted) << c.what;
    }
}

TEST(TDBlockContainerTest, NestingCountsEveryTypeAndRepeatedBlockAndSignature) {
    // The two depths test the limit from both sides: exactly kMaxNestingDepth levels are accepted,
    // and one more is refused.
    for (uint32_t depth : {kMaxNestingDepth, kMaxNestingDepth + 1}) {
        // The innermost integer is not a level. Every pass of the loop wraps the bytes so far in
        // one more, so the number of passes is the nesting depth.
        Bytes b = I32();
        for (uint32_t k = 0; k < depth; ++k) {
            // The three kinds take turns, so they must share one counter: a separate counter for
            // each kind would reach only about a third of the limit and refuse nothing.
            switch (k % 3) {
                case 0: b = Desc(0x61, b); break;
                case 1: b = Desc(0x64, Cat({U16(1), b})); break;
                default: b = Function({b}); break;
            }
        }
        CapturedReports reports;
        EXPECT_EQ(FromFlat(b).IsEmpty(), depth > kMaxNestingDepth) << depth;
    }
}

TEST(TDBlockContainerTest, SavedRecordsReadTwiceAreTheSame) {
    // The second reading takes the records from the flat-type cache.
    Bytes const saved = SavedOf({Repeated(0x12345, TDRInt16()), Repeated(2, TDRTypeBlock(TDRInt32(), nullptr))});
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<TDR> back;
        ASSERT_EQ(TypesOf(saved, &back), mgNoErr);
        // Two types were saved and two come back, although their elements have records too.
        // Elements are reached through the types that use them.
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[0], Repeated(0x12345, TDRInt16())) << pass;
        EXPECT_EQ(back[1], Repeated(2, TDRTypeBlock(TDRInt32(), nullptr))) << pass;
    }
}

}  // namespace ZB_FILE_LOCAL
