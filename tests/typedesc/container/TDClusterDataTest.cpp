// Cluster data: default data and padding, release and shrink over a range,
// reading datum by datum through each element, the one-move copy, the old
// Boolean copy, conversion into clusters and one-dimensional arrays, reset.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "typedesc/support/ContainerTestSupport.h"
#include "typedesc/support/ScalarTestSupport.h"
#include "typedesc/support/StringTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// At this version a flattened Boolean is a 16-bit word, 0x8000 for true, where the current form
// takes a single byte.
constexpr uint32_t kOldBooleanVersion = 0x04502003;
// Offsets are written in units of a handle's size, so the expected layouts hold for both 4-byte
// and 8-byte pointers.
constexpr size_t kSlot = sizeof(void*);

// A string without a length limit; its datum is a handle that may be null.
TDRString Unbounded() {
    return TDRString(nullptr, kTDUnboundedSize);
}

// A datum block aligned for any element, filled with one byte.
struct Block {
    explicit Block(size_t n, uint8_t fill = 0) : words((n + 7) / 8 + 1) { std::memset(bytes(), fill, n); }
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(words.data()); }
    // The offset is in bytes and must suit the alignment of T; nothing checks it against the
    // block's size. The reference lets a test place a handle directly in its slot.
    template <class T>
    T& at(size_t offset) {
        return *reinterpret_cast<T*>(bytes() + offset);
    }
    // Words of 8 bytes give the start of the block the alignment that doubles and handles need.
    std::vector<uint64_t> words;
};

// The hook is a plain function without a context argument, so its counter has to be global; the
// test sets it to 0 before use.
int gMemoryChecks = 0;
void CountMemoryCheck() {
    ++gMemoryChecks;
}

// The captured reports that the tests read as m_reports come from the base fixture.
class TDClusterDataTest : public StringFamilyTest {};

TEST_F(TDClusterDataTest, InflateDefDataClearsPaddingUnlessAlreadyCleared) {
    // Int8 at 0, Int32 at 4, Int8 at 8: padding at 1..3 and 9..11.
    TDRCluster const numbers = ClusterOf({TDRInt8(), TDRInt32(), TDRInt8()});
    // The last Int8 ends at 9, and the size is rounded up to 12 so that an Int32 in a following
    // datum stays aligned.
    ASSERT_EQ(numbers.DataSizeCore(0), 12);
    Block cleared(12, 0xAA);
    EXPECT_EQ(numbers.InflateDefData(cleared.bytes(), 0), mgNoErr);
    EXPECT_EQ(std::vector<uint8_t>(cleared.bytes(), cleared.bytes() + 12), std::vector<uint8_t>(12, 0));
    Block kept(12, 0xAA);
    // The 1 says that the caller has already cleared the memory. Not even the numbers are written
    // then: all 12 bytes keep 0xAA, so passing 1 for uncleared memory would leave garbage as
    // default data.
    EXPECT_EQ(numbers.InflateDefData(kept.bytes(), 1), mgNoErr);
    EXPECT_EQ(std::vector<uint8_t>(kept.bytes(), kept.bytes() + 12), std::vector<uint8_t>(12, 0xAA));

    // The elements make their own defaults after the clearing.
    TDRCluster const mixed = ClusterOf({TDRInt8(), TDRString(nullptr, Fixed(3))});
    Block datum(2 * kSlot, 0xAA);
    EXPECT_EQ(mixed.InflateDefData(datum.bytes(), 0), mgNoErr);
    // The Int8 and the padding up to the string's slot are checked together, since the clearing
    // covers both.
    for (size_t i = 0; i < kSlot; ++i)
        EXPECT_EQ(datum.bytes()[i], 0) << i;
    LStrHandle& s = datum.at<LStrHandle>(kSlot);
    ASSERT_NE(s, nullptr);
    // A string of fixed length 3 has 3 characters by default, so its slot holds a real handle that
    // must be disposed of.
    EXPECT_EQ((*s)->cnt, 3);
    Dispose(s);
}

TEST_F(TDClusterDataTest, DeflateAndShrinkSumOverTheRange) {
    TDRCluster const c = ClusterOf({Unbounded(), TDRInt32(), Unbounded()});
    size_t const size = static_cast<size_t>(c.DataSizeCore(0));
    // The Int32 fills only part of its slot; the rest is padding that aligns the second string's
    // handle.
    ASSERT_EQ(size, 3 * kSlot);
    Block datum(size);
    datum.at<LStrHandle>(0) = NewLStr("abc");
    datum.at<LStrHandle>(2 * kSlot) = NewLStr("abcd");
    TDImp const* const imp = c.GetTDImpPtr().get();
    // A range that ends inside the Int32 releases only the first string.
    EXPECT_EQ(imp->DeflateData(datum.bytes(), datum.bytes() + kSlot + 2, 1), 7);
    EXPECT_EQ(datum.at<LStrHandle>(0), nullptr);
    EXPECT_EQ(TextOf(datum.at<LStrHandle>(2 * kSlot)), "abcd");
    // Nothing for a null start or an empty range.
    EXPECT_EQ(imp->DeflateData(nullptr, datum.bytes() + size, 1), 0);
    EXPECT_EQ(imp->DeflateData(datum.bytes(), datum.bytes(), 1), 0);
    // Now the full range is released: 4 + 4 = 8 for "abcd". The first slot is already null and
    // adds nothing.
    EXPECT_EQ(c.DeflateData(datum.bytes(), 1), 8);
    EXPECT_EQ(datum.at<LStrHandle>(2 * kSlot), nullptr);

    // Shrinking hands each element its part, as the strings alone do.
    auto const fill = [](Block& b) {
        b.at<LStrHandle>(0) = NewLStr("abcdefgh");
        b.at<LStrHandle>(2 * kSlot) = NewLStr("");
    };
    Block whole(size), apart(size);
    fill(whole);
    fill(apart);
    TDImp const* const s = Unbounded().GetTDImpPtr().get();
    // The expected sum comes from shrinking each string by itself, which keeps the test free of
    // any assumption about how much memory a handle gives back.
    int32_t const expected = s->ShrinkData(apart.bytes(), apart.bytes() + kSlot, 0) +
                             s->ShrinkData(apart.bytes() + 2 * kSlot, apart.bytes() + 3 * kSlot, 0);
    // Without this check, a shrink that does nothing on both sides would pass as equal.
    EXPECT_GT(expected, 0);
    EXPECT_EQ(imp->ShrinkData(whole.bytes(), whole.bytes() + size, 0), expected);
    for (size_t at : {size_t{0}, 2 * kSlot})
        EXPECT_EQ(SizeOf(whole.at<LStrHandle>(at)), SizeOf(apart.at<LStrHandle>(at))) << at;
    c.DeflateData(whole.bytes(), 1);
    c.DeflateData(apart.bytes(), 1);
}

TEST_F(TDClusterDataTest, ReadDataDatumByDatum) {
    // { Boolean, Int32 } twice: the second datum at the cluster size, only
    // the flattened bytes consumed.
    TDRCluster const c = ClusterOf({TDRBoolean(), TDRInt32()});
    ASSERT_EQ(c.DataSizeCore(0), 8);
    // Flattened, a datum is 1 + 4 = 5 bytes without padding, so two take 10; in memory they take 2
    // * 8 = 16.
    Bytes const in = Cat({Bytes{1}, U32(5), Bytes{0}, U32(0xFFFFFFF9)});
    Block two(16, 0xAA);
    ReadResult r = ReadAtVersion(c, in, 0, 2, two.bytes());
    EXPECT_EQ(r.consumed, 10);
    EXPECT_EQ(r.err, 0);
    EXPECT_EQ(two.bytes()[0], 1);
    EXPECT_EQ(two.at<int32_t>(4), 5);
    EXPECT_EQ(two.bytes()[8], 0);
    // The second datum starts at 8, which puts its Int32 at 8 + 4 = 12; 0xFFFFFFF9 is -7 as a
    // signed number.
    EXPECT_EQ(two.at<int32_t>(12), -7);

    // Without a destination the data are consumed all the same.
    r = ReadAtVersion(c, in, 0, 2, nullptr);
    EXPECT_EQ(r.consumed, 10);
    EXPECT_EQ(r.bytesRead, 10u);

    // A failing element stops the call: nothing after it is read.
    TDRCluster const pair = ClusterOf({TDRInt32(), TDRInt16()});
    Block short2(16, 0xAA);
    // The first datum takes 6 of the 9 bytes. The second needs 4 for its Int32 and finds 3, so the
    // call ends with an error and 6 bytes consumed.
    r = ReadAtVersion(pair, Cat({U32(1), U16(2), Bytes{0, 0, 0}}), 0, 2, short2.bytes());
    EXPECT_NE(r.err, 0);
    EXPECT_EQ(r.consumed, 6);
    EXPECT_EQ(short2.at<int32_t>(0), 1);
    EXPECT_EQ(short2.at<int16_t>(4), 2);
    // The Int16 of the second datum lies at 8 + 4 = 12. It still has its fill, so the cluster did
    // not go on after the failed Int32.
    EXPECT_EQ(short2.at<uint16_t>(12), 0xAAAA);

    // An empty cluster has nothing flattened.
    EXPECT_EQ(ReadAtVersion(ClusterOf({}), in, 0, 1000000, nullptr).consumed, 0);
}

TEST_F(TDClusterDataTest, ReadDataOfOneElementOfTheClusterSizeInOneCall) {
    TDRCluster const d = ClusterOf({TDRFloat64()});
    // The words form two big-endian doubles: 0x3FF00000 with a zero low half is 1.0, and
    // 0xC0000000 is -2.0.
    Bytes in = Cat({U32(0x3FF00000), U32(0), U32(0xC0000000), U32(0)});
    double values[2] = {0, 0};
    ReadResult const r = ReadAtVersion(d, in, 0, 2, values);
    EXPECT_EQ(r.consumed, 16);
    EXPECT_EQ(values[0], 1.0);
    EXPECT_EQ(values[1], -2.0);
    // An old Boolean warns when it reads more than one datum in a call: the
    // lone element was handed both.
    uint8_t flags[2] = {7, 7};
    EXPECT_EQ(ReadAtVersion(ClusterOf({TDRBoolean()}), Cat({U16(0x8000), U16(0)}), kOldBooleanVersion, 2, flags)
                  .consumed,
              4);
    // The warning is the evidence here: going datum by datum, the Boolean would see one at a time
    // and never give it.
    EXPECT_TRUE(m_reports.contains("should not be doing multiple old bools"));
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 0);
}

TEST_F(TDClusterDataTest, ReadDataGivesHandlesOnlyWhatTheirElementsRead) {
    // The string slots hold handles the string read, never stream bytes;
    // releasing them leaves nothing behind.
    TDRCluster const c = ClusterOf({Unbounded(), TDRInt32()});
    size_t const size = static_cast<size_t>(c.DataSizeCore(0));
    ASSERT_EQ(size, 2 * kSlot);
    Bytes const in = Cat({Element("abc"), U32(9), Element("hello"), U32(10)});
    // The block starts zeroed, so the string slots are null before the read and hold no stray
    // handle.
    Block data(2 * size);
    ReadResult const r = ReadAtVersion(c, in, 0, 2, data.bytes());
    EXPECT_EQ(r.err, 0);
    // The whole input is used up, so the two strings and two integers were taken in stream order.
    EXPECT_EQ(r.consumed, static_cast<int32_t>(in.size()));
    EXPECT_EQ(TextOf(data.at<LStrHandle>(0)), "abc");
    EXPECT_EQ(data.at<int32_t>(kSlot), 9);
    EXPECT_EQ(TextOf(data.at<LStrHandle>(size)), "hello");
    EXPECT_EQ(data.at<int32_t>(size + kSlot), 10);
    // DeflateData handles one datum, so the loop steps by the cluster size to reach the second.
    for (size_t i = 0; i < 2; ++i)
        c.DeflateData(data.bytes() + i * size, 1);
    EXPECT_EQ(data.at<LStrHandle>(0), nullptr);
    EXPECT_EQ(data.at<LStrHandle>(size), nullptr);
}

TEST_F(TDClusterDataTest, CopyData) {
    // Plain bytes: one move of the whole size, trailing padding included.
    TDRCluster const numbers = ClusterOf({TDRInt32(), TDRInt8()});
    ASSERT_EQ(numbers.DataSizeCore(0), 8);
    Block src(8);
    for (uint8_t i = 0; i < 8; ++i)
        src.bytes()[i] = static_cast<uint8_t>(i + 1);
    Block dst(8);
    gMemoryChecks = 0;
    // The hook is installed for this one copy and removed right after, so later calls cannot add
    // to the count. One check stands for one move; copying by element would give two.
    SetMemoryCheckFunc(CountMemoryCheck);
    EXPECT_EQ(numbers.CopyData(src.bytes(), dst.bytes(), nullptr, 0), mgNoErr);
    SetMemoryCheckFunc(nullptr);
    EXPECT_EQ(gMemoryChecks, 1);
    EXPECT_EQ(std::memcmp(src.bytes(), dst.bytes(), 8), 0);

    // With a handle, element by element: a copy of its own.
    TDRCluster const mixed = ClusterOf({Unbounded(), TDRInt32()});
    Block from(2 * kSlot);
    from.at<LStrHandle>(0) = NewLStr("abc");
    from.at<int32_t>(kSlot) = 42;
    Block to(2 * kSlot);
    EXPECT_EQ(mixed.CopyData(from.bytes(), to.bytes(), nullptr, 0), mgNoErr);
    // Different handles with equal text show a deep copy, which is why both sides are released
    // below.
    EXPECT_NE(to.at<LStrHandle>(0), from.at<LStrHandle>(0));
    EXPECT_EQ(TextOf(to.at<LStrHandle>(0)), "abc");
    EXPECT_EQ(to.at<int32_t>(kSlot), 42);
    mixed.DeflateData(from.bytes(), 1);
    mixed.DeflateData(to.bytes(), 1);
}

TEST_F(TDClusterDataTest, OldBooleanCopyLaysTheDestinationOutWithWords) {
    struct Case {
        char const* what;
        TDRCluster cluster;
    } const cases[] = {
        {"flat", ClusterOf({TDRBoolean(), TDRBoolean(), TDRInt8()})},
        {"nested", ClusterOf({TDRBoolean(), ClusterOf({TDRBoolean(), TDRInt8()})})},
    };
    for (Case const& c : cases) {
        ASSERT_EQ(c.cluster.DataSizeCore(0), 3) << c.what;
        // In the source every Boolean takes one byte, so the three values sit side by side.
        uint8_t const src[3] = {1, 0, 0x7F};
        Block dst(8, 0xAA);
        EXPECT_EQ(c.cluster.CopyData(src, dst.bytes(), nullptr, 1), mgNoErr) << c.what;
        // The last argument of 1 asks for the old layout: the Booleans become words at 0 and 2,
        // and the Int8 moves from 2 to 4. The nested cluster must land on the same offsets, and
        // byte 6 lies past the end and keeps its fill.
        EXPECT_EQ(Word(dst.bytes()), 0x8000) << c.what;
        EXPECT_EQ(Word(dst.bytes() + 2), 0) << c.what;
        EXPECT_EQ(dst.bytes()[4], 0x7F) << c.what;
        EXPECT_EQ(dst.bytes()[6], 0xAA) << c.what;
    }
}

TEST_F(TDClusterDataTest, ConvertIntoClusters) {
    TDRCluster const src = ClusterOf({TDRInt32(), TDRInt8()});
    Block from(8);
    from.at<int32_t>(0) = 7;
    from.at<int8_t>(4) = -3;
    Block to(16, 0xAA);
    // Elements are paired by position, and each side uses its own offsets: the Int8 at 4 in the
    // source goes to the Int16 at 8, after the Float64.
    EXPECT_EQ(src.CopyDataConvert(ClusterOf({TDRFloat64(), TDRInt16()}), from.bytes(), to.bytes(), 0), mgNoErr);
    EXPECT_EQ(to.at<double>(0), 7.0);
    EXPECT_EQ(to.at<int16_t>(8), -3);

    struct Refused {
        TDR dst;
        char const* report;
    } const refused[] = {
        {ClusterOf({TDRInt32(), TDRInt32(), TDRInt32()}), "CopyDataConvert elts=3, eltsSrc=2"},
        {TDRInt32(), "CopyDataConvert:  destination is not a cluster!"},
    };
    for (Refused const& r : refused) {
        Block untouched(16, 0xAA);
        // The fixture's reports outlive a single pass, so they are cleared to make last() belong
        // to this case.
        m_reports.clear();
        EXPECT_EQ(src.CopyDataConvert(r.dst, from.bytes(), untouched.bytes(), 0), mgArgErr) << r.report;
        EXPECT_EQ(m_reports.last().text, r.report);
        EXPECT_EQ(m_reports.last().level, kDWarn);
        // The first element could have been converted in the cluster case, so its unchanged bytes
        // show that the count is tested first.
        EXPECT_EQ(untouched.at<uint64_t>(0), 0xAAAAAAAAAAAAAAAAu) << r.report;
    }
}

TEST_F(TDClusterDataTest, ConvertWithArraysLeftAlone) {
    // Option 0x2: the array position is not touched, the rest converted.
    TDR const array = FromFlat(Array({-1}, I32()));
    TDR const doubles = FromFlat(Array({-1}, Num(0x0A)));
    TDRCluster const src = ClusterOf({array, TDRInt32()});
    Block from(2 * kSlot);
    // Neither 0x1111 nor 0x2222 is a real handle. They only mark the slots, and the conversion
    // must neither follow nor replace them.
    from.at<uintptr_t>(0) = 0x1111;
    from.at<int32_t>(kSlot) = 9;
    TDRCluster const dst = ClusterOf({doubles, TDRFloat64()});
    Block to(static_cast<size_t>(dst.DataSizeCore(0)));
    to.at<uintptr_t>(0) = 0x2222;
    EXPECT_EQ(src.CopyDataConvert(dst, from.bytes(), to.bytes(), 0x2), mgNoErr);
    EXPECT_EQ(to.at<uintptr_t>(0), 0x2222u);
    // The offset is asked of the destination, because the Float64 may be aligned differently from
    // the Int32 in the source.
    EXPECT_EQ(to.at<double>(static_cast<size_t>(dst.GetEltOffset(1, 0))), 9.0);
}

TEST_F(TDClusterDataTest, ConvertArraysInsideElementByElement) {
    // Without option 0x2 the array position converts as an array.
    TDR const array = FromFlat(Array({-1}, I32()));
    TDR const doubles = FromFlat(Array({-1}, Num(0x0A)));
    TDRCluster const src = ClusterOf({array, TDRInt32()});
    TDRCluster const dst = ClusterOf({doubles, TDRFloat64()});
    Block from(2 * kSlot);
    // The array's handle holds a 4-byte count followed by two Int32 values: 4 + 2 * 4 = 12 bytes.
    DSHandle ints = DSNewHClr(4 + 8);
    int32_t const block[3] = {2, 5, -6};
    std::memcpy(*ints, block, sizeof block);
    from.at<DSHandle>(0) = ints;
    from.at<int32_t>(kSlot) = 9;
    Block to(static_cast<size_t>(dst.DataSizeCore(0)));
    EXPECT_EQ(src.CopyDataConvert(dst, from.bytes(), to.bytes(), 0), mgNoErr);
    DSHandle const converted = to.at<DSHandle>(0);
    ASSERT_NE(converted, nullptr);
    // With doubles the count is padded to 8 bytes, so the data start there and the handle is 8 + 2
    // * 8 = 24 bytes long.
    ASSERT_EQ(DSGetHandleSize(converted), 8 + 16);
    double values[2];
    std::memcpy(values, *converted + 8, sizeof values);
    EXPECT_EQ(values[0], 5.0);
    EXPECT_EQ(values[1], -6.0);
    EXPECT_EQ(to.at<double>(static_cast<size_t>(dst.GetEltOffset(1, 0))), 9.0);
    // The source's array was converted, not moved, so each side still has its own handle to
    // release.
    src.DeflateData(from.bytes(), 1);
    dst.DeflateData(to.bytes(), 1);
}

TEST_F(TDClusterDataTest, ConvertIntoAVector) {
    TDRCluster const src = ClusterOf({TDRInt32(), TDRInt8(), TDRInt16()});
    TDR const doubles = FromFlat(Array({-1}, Num(0x0A)));
    // The layout is Int32 at 0, Int8 at 4 and Int16 at 6, with one byte of padding before the
    // last.
    Block from(8);
    from.at<int32_t>(0) = 7;
    from.at<int8_t>(4) = -2;
    from.at<int16_t>(6) = 300;
    DSHandle h = nullptr;
    // The datum of an array is its handle slot, so the address of h is passed. It starts null, and
    // the conversion allocates the array.
    EXPECT_EQ(src.CopyDataConvert(doubles, from.bytes(), &h, 0), mgNoErr);
    ASSERT_NE(h, nullptr);
    // One double for each of the three elements after a count padded to 8 bytes: 8 + 3 * 8 = 32.
    ASSERT_EQ(DSGetHandleSize(h), 8 + 3 * 8);
    int32_t count = 0;
    std::memcpy(&count, *h, sizeof count);
    EXPECT_EQ(count, 3);
    double values[3];
    std::memcpy(values, *h + 8, sizeof values);
    EXPECT_EQ(values[0], 7.0);
    EXPECT_EQ(values[1], -2.0);
    EXPECT_EQ(values[2], 300.0);
    DSDisposeHandle(h);
}

TEST_F(TDClusterDataTest, ResetToDefaultData) {
    TDRCluster const c = ClusterOf({TDRInt32(), Unbounded()});
    Block datum(2 * kSlot);
    datum.at<int32_t>(0) = 5;
    datum.at<LStrHandle>(kSlot) = NewLStr("abc");
    EXPECT_EQ(c.ResetToDefaultData(datum.bytes()), mgNoErr);
    EXPECT_EQ(datum.at<int32_t>(0), 0);
    // The string is only required to read as empty, whether its slot is null or holds an empty
    // string; the release that follows covers both.
    EXPECT_EQ(TextOf(datum.at<LStrHandle>(kSlot)), "");
    c.DeflateData(datum.bytes(), 1);
    EXPECT_EQ(ClusterOf({}).ResetToDefaultData(datum.bytes()), mgNoErr);
}

TEST_F(TDClusterDataTest, AClusterWithoutLayoutRefusesItsData) {
    // A negative element size leaves the cluster no layout: nothing is
    // written, read, released or converted.
    TDRCluster const c = ClusterOf({TDRInt8(), BlockOfSize(0xAF930F00), TDRInt32()});
    ASSERT_EQ(c.DataSizeCore(0), -1);
    Block datum(16, 0xAA);
    Block other(16, 0xAA);
    EXPECT_EQ(c.InflateDefData(datum.bytes(), 0), mgArgErr);
    EXPECT_EQ(c.CopyData(other.bytes(), datum.bytes(), nullptr, 0), mgArgErr);
    // The old Boolean copy must refuse as well, though it works out a different layout for the
    // destination.
    EXPECT_EQ(c.CopyData(other.bytes(), datum.bytes(), nullptr, 1), mgArgErr);
    EXPECT_EQ(c.CopyDataConvert(c, other.bytes(), datum.bytes(), 0), mgArgErr);
    EXPECT_EQ(c.ResetToDefaultData(datum.bytes()), mgArgErr);
    // Release and shrink return byte counts and not error codes, so their refusal shows as 0.
    EXPECT_EQ(c.GetTDImpPtr()->DeflateData(datum.bytes(), datum.bytes() + 16, 1), 0);
    EXPECT_EQ(c.GetTDImpPtr()->ShrinkData(datum.bytes(), datum.bytes() + 16, 0), 0);
    ReadResult const r = ReadAtVersion(c, Bytes(16, 1), 0, 1, datum.bytes());
    EXPECT_EQ(r.err, mgArgErr);
    EXPECT_EQ(r.bytesRead, 0u);
    // Together the two checks cover all 16 bytes, so none of the calls above wrote anything before
    // giving up.
    EXPECT_EQ(datum.at<uint64_t>(0), 0xAAAAAAAAAAAAAAAAu);
    EXPECT_EQ(datum.at<uint64_t>(8), 0xAAAAAAAAAAAAAAAAu);
}

}  // namespace ZB_FILE_LOCAL
