// The binary flattened-data reader: Booleans and descriptors in the form of
// their version, data through the descriptors with every array count held
// against the input, version scopes and the report of a failed reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/flatten/FlattenVersion.h"
#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "data/mutation/TypeMutation.h"
#include "data/support/DataTestSupport.h"
#include "data/support/KeptHandlesTest.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Stands for the machine's own byte order, whichever that is, so what the tests expect of it has
// to be worked out at run time.
NativeEndianizer const kNative;

// The words come out in the order a default Stream reads, so Int32s({25}) at the head of an input
// is read as an array count of 25.
Bytes Int32s(std::vector<int32_t> const& values) {
    Bytes out;
    for (int32_t v : values)
        AppendU32(out, static_cast<uint32_t>(v));
    return out;
}

// A reader over its own copy of the bytes.
struct Stream {
    // Members are built in the order they are declared, not the order of this list: input points
    // into bytes and reader points at input. Moving a declaration would hand a later member an
    // unbuilt one. Both pointers are also why a Stream has to stay where it was constructed.
    Stream(Bytes b, uint32_t version, Endianizer const& order = kBigEndianizer, uint32_t flags = 0)
        : bytes(std::move(b)),
          input(bytes.data(), static_cast<uint32_t>(bytes.size())),
          reader(&input, version, nullptr, flags, order) {}
    Bytes bytes;
    MemInputBuf input;
    ZBDataReader reader;
};

// Only the difference between two calls means anything: a test takes the count before and after a
// read, and equal values show that no handle was made in between.
uint32_t NewHandlesSoFar() {
    uint32_t counters[4] = {};
    MemGetCounters(counters);
    return counters[0];
}

class ZBDataReaderTest : public KeptHandlesTest {
protected:
    // gtest builds a new fixture for each test, so the services are installed before every test
    // body that reads or compares descriptors.
    ZBDataReaderTest() { InstallTypeMutationServices(); }
    CapturedReports m_reports;
};

// The descriptor as the writer writes it at the version.
Bytes WrittenTD(TDR const& td, uint32_t version) {
    HandleOutputBuf out(0);
    ZBDataWriter writer(&out, version, 0, kBigEndianizer);
    EXPECT_NE(writer.WriteTD(td), 0u) << std::hex << version;
    // The bytes are copied out of the handle, so the result does not depend on the buffer. A null
    // handle gives empty Bytes, which the callers' comparisons then show as a failure.
    DSHandle h = out.GetHandle(false);
    return h ? Bytes(*h, *h + DSGetHandleSize(h)) : Bytes();
}

// At 0x04502003 a Boolean takes two bytes and only the top bit counts: 80 00 gives 1, while 7F FF
// gives 0 although fifteen bits are set. From 0x04502004 it is one byte handed back as it stands,
// so 0x80 stays 0x80 and 2 is not turned into 1. The spare byte of the last case must stay unread,
// which is what consumed checks.
TEST_F(ZBDataReaderTest, BooleanInTheFormOfTheVersion) {
    struct Case {
        uint32_t version;
        Bytes bytes;
        uint8_t value;
        uint32_t consumed;
    } const cases[] = {
        {0x04502003, {0x80, 0x00}, 1, 2}, {0x04502003, {0x7F, 0xFF}, 0, 2},
        {0x08208002, {0x02}, 2, 1},       {0x04502004, {0x80, 0x00}, 0x80, 1},
    };
    for (Case const& c : cases) {
        Stream s(c.bytes, c.version);
        EXPECT_EQ(s.reader.ReadBool(), c.value) << std::hex << c.version;
        EXPECT_EQ(s.input.GetBytesRead(), c.consumed) << std::hex << c.version;
        EXPECT_EQ(s.reader.GetError(), mgNoErr);
    }
}

// The form is a four-byte record count, the records, a two-byte count of listed types and then
// their indexes. ReadTD wants at most one listed type: none is an empty descriptor without an
// error, two is error 74. An index of 3 with no records, and a list that ends one byte early, give
// 74 as well.
TEST_F(ZBDataReaderTest, DescriptorsOfTheTypeListForm) {
    TDR const i32 = TD(I32());
    Bytes const records = SavedOf({i32});
    struct Case {
        char const* what;
        Bytes bytes;
        MgErr err;
        bool type;
    } const cases[] = {
        {"no records, listed count 0", Cat({U32(0), U16(0)}), 0, false},
        {"listed count 2", Cat({U32(0), U16(2)}), 74, false},
        {"one record", records, 0, true},
        {"an index past the records", Cat({U32(0), U16(1), U16(3)}), 74, false},
        {"cut short", Bytes(records.begin(), records.end() - 1), 74, false},
    };
    for (Case const& c : cases) {
        Stream s(c.bytes, gZBVersion);
        TDR const td = s.reader.ReadTD();
        EXPECT_EQ(s.reader.GetError(), c.err) << c.what;
        EXPECT_EQ(!td.IsEmpty(), c.type) << c.what;
        if (c.type) {
            EXPECT_EQ(td.CmpTD(i32, 0), 0) << c.what;
        }
        // The expected error is taken off before the reader goes out of scope, since a reader that
        // goes while holding one reports it.
        s.reader.TakeError();
    }
}

TEST_F(ZBDataReaderTest, DescriptorsOfTheOldFlatForm) {
    // These are big-endian bytes, and the little-endian and native cases reuse them unchanged.
    // What those cases test is therefore the reader's order and not the data.
    Bytes const flatI32 = WrittenTD(TD(I32()), 0x07108000);
    static constexpr uint8_t kTen[2] = {0x00, 0x0A};
    // The bytes 00 0A read as 10 on a big-endian machine and as 2560 on a little-endian one. The
    // native case must succeed on the first and be refused with 53 on the second.
    bool const nativeIsStandard = kNative.ReadAWord(kTen) == 10;
    struct Case {
        char const* what;
        Bytes bytes;
        Endianizer const* order;
        MgErr err;
        uint32_t consumed;
    } const cases[] = {
        {"Int32", flatI32, &kBigEndianizer, 0, static_cast<uint32_t>(flatI32.size())},
        {"size 2", Cat({U16(2), U16(3)}), &kBigEndianizer, 74, 2},
        {"little-endian", flatI32, &kLittleEndianizer, 53, 0},
        {"native", flatI32, &kNative, nativeIsStandard ? 0 : 53, 0},
    };
    for (Case const& c : cases) {
        // Cleared for each case, because the check below also demands that the report is absent
        // when the error is not 53. A report left from the case before would break that.
        m_reports.clear();
        Stream s(c.bytes, 0x07108000, *c.order);
        TDR const td = s.reader.ReadTD();
        EXPECT_EQ(s.reader.GetError(), c.err) << c.what;
        EXPECT_EQ(td.IsEmpty(), c.err != 0) << c.what;
        // A consumed of 0 means the position is not checked, not that nothing was read. The size 2
        // case does check it: two bytes, so reading stops after the size word and the word 3
        // behind it is left alone.
        if (c.consumed) {
            EXPECT_EQ(s.input.GetBytesRead(), c.consumed) << c.what;
        }
        EXPECT_EQ(m_reports.contains("we can only load TDs from standard form"), c.err == 53) << c.what;
        s.reader.TakeError();
    }
}

// Whatever the form of the version, what the writer writes reads back.
TEST_F(ZBDataReaderTest, DescriptorsWrittenReadBack) {
    TDR const td = TD(Cluster({I32(), String(), Array({-1}, Num(0x0A))}));
    // The list holds versions of both descriptor forms, the type list and the older flat one. The
    // same version goes to the writer and the reader, as nothing in the bytes is used here to tell
    // the forms apart.
    for (uint32_t version : {gZBVersion, 0x08002184u, kLastFlatTDVersion, 0x07108000u}) {
        Stream s(WrittenTD(td, version), version);
        TDR const back = s.reader.ReadTD();
        EXPECT_EQ(s.reader.GetError(), mgNoErr) << std::hex << version;
        EXPECT_EQ(back.CmpTD(td, 0), 0) << std::hex << version;
        // Reading has to end exactly at the last byte written. A descriptor can compare equal and
        // still leave bytes behind, which would shift whatever follows it in a longer stream.
        EXPECT_EQ(s.input.GetBytesRead(), s.bytes.size()) << std::hex << version;
    }
}

// A count the input cannot hold fails before anything is allocated, large
// or not; the failed reader says so when it goes.
TEST_F(ZBDataReaderTest, CountsBeyondTheInputAllocateNothing) {
    // The count word is read and then weighed against what is left. 26 Int32 need 104 bytes and
    // only 100 follow, so even this near miss fails with 4 bytes consumed. Each of 100000 empty
    // inner arrays still needs its own count word. 0x10000 times 0x10000 is 2 to the 32nd, which
    // no longer fits 32 bits; both dimension words are read before that shows, hence 8.
    TDR const ints = TD(Array({-1}, I32()));
    TDR const nested = TD(Array({-1}, Array({-1}, I32())));
    struct Case {
        char const* what;
        TDR type;
        Bytes bytes;
        uint32_t consumed;
    } const cases[] = {
        {"200000 Int32", ints, Cat({Int32s({200000}), Bytes(100, 0)}), 4},
        {"100000 Int32", ints, Cat({Int32s({100000}), Bytes(100, 0)}), 4},
        {"26 Int32", ints, Cat({Int32s({26}), Bytes(100, 0)}), 4},
        {"100000 empty arrays", nested, Cat({Int32s({100000}), Bytes(100, 0)}), 4},
        {"product overflow", TD(Array({-1, -1}, I32())), Int32s({0x10000, 0x10000}), 8},
    };
    for (Case const& c : cases) {
        m_reports.clear();
        DSHandle h = nullptr;
        // Taken before the Stream exists, so neither building the reader nor the refused read may
        // create a handle.
        uint32_t const before = NewHandlesSoFar();
        {
            Stream s(c.bytes, gZBVersion);
            s.reader.ReadData(c.type, &h, 1);
            EXPECT_EQ(s.reader.GetError(), 116) << c.what;
            EXPECT_EQ(h, nullptr) << c.what;
            EXPECT_EQ(NewHandlesSoFar(), before) << c.what;
            EXPECT_EQ(s.input.GetBytesRead(), c.consumed) << c.what;
        }
        // Collected only after the block has ended, because it is the reader's destruction that
        // gives the report looked for here.
        std::vector<CapturedReport> const all = m_reports.all();
        auto const done = std::find_if(all.begin(), all.end(), [](CapturedReport const& r) {
            return r.text.find("ZBDataReader finished with 116 error") != std::string::npos;
        });
        // This has to be an ASSERT: the next check dereferences done, which must not be the end
        // iterator.
        ASSERT_NE(done, all.end()) << c.what;
        EXPECT_EQ(done->level, kDPrintf);
        // The base reader's own report follows.
        EXPECT_GT(all.end() - done, 1) << c.what;
    }
}

TEST_F(ZBDataReaderTest, ArraysThatFitAreRead) {
    TDR const ints = TD(Array({-1}, I32()));
    // Two arrays lie back to back. ReadData returns the bytes it used: 4 + 25 * 4 = 104 for the
    // first and 4 + 3 * 4 = 16 for the second. The second comes out right only if the first
    // stopped exactly at its end.
    Stream s(Cat({Int32s({25}), Bytes(100, 0), Int32s({3, 1, 2, 3})}), gZBVersion);
    DSHandle a = nullptr;
    DSHandle b = nullptr;
    EXPECT_EQ(s.reader.ReadData(ints, &a, 1), 104);
    EXPECT_EQ(s.reader.ReadData(ints, &b, 1), 16);
    EXPECT_EQ(s.reader.GetError(), mgNoErr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Word(b, 0), 3);
    EXPECT_EQ(Word(b, 3), 3);
    Keep(a);
    Keep(b);
    // Nothing is read once the reader holds an error, nor for no type.
    EXPECT_EQ(s.reader.ReadData(TDR(), &a, 1), 0);
}

// A fixed array must arrive preallocated; option 0x80 reads it as one of
// variable size.
TEST_F(ZBDataReaderTest, FixedArraysAndTheVariableOption) {
    // The top bit of the dimension marks it as fixed and the rest is the size, here 2. The input
    // declares 3 elements on purpose, so the two sizes disagree.
    TDR const fixed = TD(Array({int32_t(0x80000002)}, I32()));
    Bytes const three = Int32s({3, 7, 8, 9});
    {
        // The array keeps its own size of 2 and takes 7 and 8. The third element, 9, is still
        // consumed, which makes 4 + 3 * 4 = 16 bytes and leaves the stream at the end of the
        // array.
        DSHandle h = Keep(NewArray<int32_t>({2}, {0, 0}, 4));
        Stream s(three, gZBVersion);
        s.reader.ReadData(fixed, &h, 1);
        EXPECT_EQ(s.reader.GetError(), mgNoErr);
        EXPECT_EQ(Word(h, 0), 2);
        EXPECT_EQ(Word(h, 2), 8);
        EXPECT_EQ(s.input.GetBytesRead(), 16u);
    }
    {
        // The handle's dimension word says 1 where the descriptor says 2, and this mismatch is
        // what the reader has to report.
        DSHandle h = Keep(NewArray<int32_t>({1}, {0, 0}, 4));
        Stream s(three, gZBVersion);
        s.reader.ReadData(fixed, &h, 1);
        EXPECT_TRUE(m_reports.contains("fixed size array prealloc'd wrong?"));
    }
    {
        // With the option the null handle is allowed: the reader allocates the array itself and
        // takes the size 3 from the input, so all of 7, 8 and 9 arrive.
        DSHandle h = nullptr;
        Stream s(three, gZBVersion, kBigEndianizer, kReadArraysVariable);
        EXPECT_EQ(s.reader.GetFlags(), kReadArraysVariable);
        s.reader.ReadData(fixed, &h, 1);
        Keep(h);
        EXPECT_EQ(s.reader.GetError(), mgNoErr);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(Word(h, 0), 3);
        EXPECT_EQ(Word(h, 3), 9);
    }
}

TEST_F(ZBDataReaderTest, VersionOverridesNest) {
    // The stream is empty because only the version matters here. ReadBool finds no input and gives
    // 0, and the closing TakeError removes any error that leaves behind.
    Stream s({}, gZBVersion);
    {
        // An override lasts as long as its object and then puts back the version it found. Scopes
        // must therefore close in the reverse of the order they opened, which nested blocks
        // ensure.
        ZBDataReader::VersionOverride const outer(s.reader, 0x07108000);
        EXPECT_EQ(s.reader.GetVersion(), 0x07108000u);
        {
            ZBDataReader::VersionOverride const inner(s.reader, 0x04502003);
            EXPECT_EQ(s.reader.GetVersion(), 0x04502003u);
            // The Boolean form follows the version in force.
            EXPECT_EQ(s.reader.ReadBool(), 0);
        }
        EXPECT_EQ(s.reader.GetVersion(), 0x07108000u);
    }
    EXPECT_EQ(s.reader.GetVersion(), gZBVersion);
    s.reader.TakeError();
}

}  // namespace ZB_FILE_LOCAL
