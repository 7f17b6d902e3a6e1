/*
 * Tests for lists of Pascal strings held in one handle, a 32-bit count followed by unpadded
 * members of a length byte and text, through both the CPStr functions and the CPStrList class.
 * Helpers build the raw bytes with any claimed count, and cursors bounded by the handle size read
 * the members back. Flattened lists go through big-endian writers and readers, while the count in
 * memory is in native order. The fixture disposes of the handles it makes, so one handed over to a
 * CPStrList must first leave m_handles. Negative insert positions differ: CPStrInsert puts them
 * first, CPStrList::Insert appends.
 */
#include "manager/text/StringCPStr.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "manager/format/BinDataReader.h"
#include "manager/format/BinDataWriter.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/text/ZBSubString.h"
#include "support/MemoryTestSupport.h"

namespace ZB_FILE_LOCAL {

using Texts = std::vector<std::string>;

// Builds a Pascal string in a full 256-byte buffer. The text must be at most 255 bytes, or the
// length byte wraps and the copy overruns. As a temporary, the buffer lasts until the end of the
// calling expression, long enough for one list call.
std::vector<unsigned char> P(std::string const& s) {
    std::vector<unsigned char> p(256);
    p[0] = static_cast<unsigned char>(s.size());
    std::memcpy(p.data() + 1, s.data(), s.size());
    return p;
}

// A null pointer becomes a visible marker, so a missing member fails a comparison instead of
// crashing the test.
std::string TextOf(ConstPStr p) { return p ? std::string(reinterpret_cast<char const*>(p + 1), p[0]) : "<null>"; }

// The flat bytes of a list held in memory: count, then the Pascal strings.
std::vector<unsigned char> Data(Texts const& texts, int32_t count) {
    // The count is a separate argument and is not checked against the texts, which lets tests
    // claim more members than are there, or a negative number.
    std::vector<unsigned char> d(4);
    std::memcpy(d.data(), &count, 4);
    for (auto const& t : texts) {
        d.push_back(static_cast<unsigned char>(t.size()));
        d.insert(d.end(), t.begin(), t.end());
    }
    return d;
}

// A big-endian reader that counts the values asked of it.
class CountingReader final : public BinDataReader {
public:
    explicit CountingReader(InputBuf* buffer) : BinDataReader(buffer, kBigEndianizer) {}
    // Overrides the virtual reads, so calls made inside UnFlatten are counted too. A failing read
    // counts as well, since the counter rises first.
    int32_t ReadI32() override {
        ++reads;
        return BinDataReader::ReadI32();
    }
    void ReadPStr(unsigned char* dst, uint32_t align) override {
        ++reads;
        BinDataReader::ReadPStr(dst, align);
    }
    int reads = 0;
};

// The bytes that write puts through a big-endian writer: measured over a
// buffer that only counts, then written into a block of exactly that size.
template <class Write>
std::vector<uint8_t> Written(Write write) {
    // The callback runs twice and must produce the same bytes both times, because the second pass
    // has only the room that the first one measured.
    PreflightOutputBuf preflight;
    BinDataWriter measure(&preflight, kBigEndianizer);
    EXPECT_EQ(write(measure), mgNoErr);
    std::vector<uint8_t> bytes(preflight.GetBytesWritten());
    StaticOutputBuf block(bytes.data(), uint32_t(bytes.size()));
    BinDataWriter writer(&block, kBigEndianizer);
    EXPECT_EQ(write(writer), mgNoErr);
    EXPECT_EQ(block.GetBytesWritten(), bytes.size());
    return bytes;
}

std::vector<uint8_t> Flat(CPStrList const& list) {
    // Returns what Flatten returns, so a write error shows up as a failed expectation in Written.
    return Written([&](BinDataWriter& w) { return list.Flatten(&w); });
}

class StringCPStrTest : public MemoryTest {
protected:
    void TearDown() override {
        for (CPStrHandle h : m_handles)
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
        MemoryTest::TearDown();
    }

    // Claims exactly as many members as there are texts, which gives a well-formed list.
    CPStrHandle Make(Texts const& texts) { return MakeRaw(Data(texts, int32_t(texts.size()))); }

    CPStrHandle MakeRaw(std::vector<unsigned char> const& data) {
        UHandle h = nullptr;
        EXPECT_EQ(DSNewHandleFromPtr(data.data(), &h, uint32_t(data.size())), mgNoErr);
        // Recorded for TearDown. A test that gives the handle to a CPStrList takes it off again
        // with pop_back, which works only while it is the last one made.
        m_handles.push_back(reinterpret_cast<CPStrHandle>(h));
        return m_handles.back();
    }

    static Texts Members(CPStrHandle h) {
        Texts out;
        // Passing the real handle size keeps the walk inside the block when the count is too high.
        CPStrCursor c(*h, size_t(DSGetHandleSize(reinterpret_cast<UHandle>(h))));
        for (; !c.AtEnd(); c.Next())
            out.push_back(TextOf(c.Member()));
        return out;
    }

    static int32_t Size(CPStrHandle h) { return DSGetHandleSize(reinterpret_cast<UHandle>(h)); }

    std::vector<CPStrHandle> m_handles;
};

TEST_F(StringCPStrTest, SizeCountsTheCountWordAndEveryMember) {
    EXPECT_EQ(CPStrSize(*Make({})), 4);
    // 4 for the count, 3 for "ab" with its length byte and 2 for "c" make 9.
    EXPECT_EQ(CPStrSize(*Make({"ab", "c"})), 9);
    // An empty member still takes its length byte: 4 + 3 = 7.
    EXPECT_EQ(CPStrSize(*Make({"", "", ""})), 7);
    EXPECT_EQ(CPStrSize(nullptr), 0);
}

TEST_F(StringCPStrTest, IndexPinsIntoTheMembers) {
    CPStrHandle h = Make({"a", "bb", "ccc"});
    struct Case {
        int32_t index;
        char const* member;
    } const cases[] = {{0, "a"}, {1, "bb"}, {2, "ccc"}, {7, "ccc"}, {-1, "a"}, {INT_MIN, "a"}, {INT_MAX, "ccc"}};
    for (auto const& c : cases)
        EXPECT_EQ(TextOf(CPStrIndex(h, c.index)), c.member) << c.index;
    CPStrHandle empty = Make({});
    // An empty list has nothing to pin to, so the result is the address just past the count word,
    // not null.
    EXPECT_EQ(CPStrIndex(empty, 3), reinterpret_cast<unsigned char*>(*empty) + 4);
}

TEST_F(StringCPStrTest, InsertAppendsAboveTheCountAndPutsNegativesFirst) {
    struct Case {
        int32_t at;
        Texts expected;
    } const cases[] = {
        {100, {"x", "y", "new"}}, {2, {"x", "y", "new"}}, {1, {"x", "new", "y"}},
        {0, {"new", "x", "y"}},   {-5, {"new", "x", "y"}},
    };
    for (auto const& c : cases) {
        CPStrHandle h = Make({"x", "y"});
        ASSERT_EQ(CPStrInsert(h, P("new").data(), c.at), mgNoErr);
        EXPECT_EQ(Members(h), c.expected) << c.at;
        // CPStrInsert leaves no spare room: the handle size equals the size of the data after each
        // insert.
        EXPECT_EQ(Size(h), CPStrSize(*h)) << c.at;
    }
}

TEST_F(StringCPStrTest, InsertEfficientOnlyGrowsWithoutExactSizing) {
    CPStrHandle h = Make({"x"});
    ASSERT_EQ(DSSetHandleSize(reinterpret_cast<UHandle>(h), 64), mgNoErr);
    ASSERT_EQ(CPStrInsertEfficient(h, P("yz").data(), 9, 0), mgNoErr);
    // The data needs only 4 + 2 + 3 = 9 bytes, but growth-only sizing keeps the 64.
    EXPECT_EQ(Size(h), 64);
    EXPECT_EQ(Members(h), (Texts{"x", "yz"}));
    ASSERT_EQ(CPStrInsertEfficient(h, P("w").data(), 0, 1), mgNoErr);
    EXPECT_EQ(Size(h), CPStrSize(*h));
    EXPECT_EQ(Members(h), (Texts{"w", "x", "yz"}));
}

TEST_F(StringCPStrTest, InsertOfAMemberOfTheSameList) {
    CPStrHandle h = Make({"abc", "de"});
    // The source member sits in the block that is resized and shifted to open the gap at the
    // front, so the insert must copy the text it held before the move.
    ASSERT_EQ(CPStrInsert(h, CPStrIndex(h, 1), 0), mgNoErr);
    EXPECT_EQ(Members(h), (Texts{"de", "abc", "de"}));
}

TEST_F(StringCPStrTest, BadInsertInputsAreReportedAndRefused) {
    CPStrHandle h = Make({"a"});
    EXPECT_EQ(CPStrInsertEfficient(h, nullptr, 0, 1), bogusError);
    EXPECT_EQ(CPStrInsertEfficient(nullptr, P("a").data(), 0, 1), bogusError);
    // These refusals are reported as warnings and return bogusError, unlike the null lists in
    // MissingListsAreCallerErrors, which give abort reports.
    EXPECT_EQ(m_reports.count(kDWarn), 2u);
    EXPECT_TRUE(m_reports.contains("Bad inputs to CPStrInsertEfficient"));
    EXPECT_EQ(Members(h), (Texts{"a"}));
}

TEST_F(StringCPStrTest, FailedGrowthLeavesTheListUnchanged) {
    CPStrHandle h = Make({"a", "b"});
    // The new member needs 201 more bytes, so the insert has to grow the handle and meets the
    // injected failure. The setting goes back to 0 before the list is read.
    MemInjectAllocFailures(1);
    EXPECT_EQ(CPStrInsert(h, P(std::string(200, 'z')).data(), 1), mFullErr);
    MemInjectAllocFailures(0);
    EXPECT_EQ(Members(h), (Texts{"a", "b"}));
}

TEST_F(StringCPStrTest, RemoveTakesThePinnedMemberAndShrinks) {
    CPStrHandle h = Make({"a", "bb", "ccc"});
    ASSERT_EQ(CPStrRemove(h, 9), mgNoErr);
    EXPECT_EQ(Members(h), (Texts{"a", "bb"}));
    // Dropping "ccc" leaves the count, 2 bytes for "a" and 3 for "bb".
    EXPECT_EQ(Size(h), 4 + 2 + 3);
    ASSERT_EQ(CPStrRemove(h, -3), mgNoErr);
    EXPECT_EQ(Members(h), (Texts{"bb"}));
    ASSERT_EQ(CPStrRemove(h, 0), mgNoErr);
    EXPECT_EQ(Members(h), Texts{});
    // With no members left, the index cannot be pinned, so the call is refused and the count word
    // stays.
    EXPECT_EQ(CPStrRemove(h, 0), mgArgErr);
    EXPECT_EQ(Size(h), 4);
}

TEST_F(StringCPStrTest, ReplaceGrowsAndShrinksInPlace) {
    CPStrHandle h = Make({"a", "bbb", "c"});
    int32_t const before = Size(h);
    ASSERT_EQ(CPStrReplace(h, P("x").data(), 1), mgNoErr);
    EXPECT_EQ(Members(h), (Texts{"a", "x", "c"}));
    // "bbb" took 4 bytes and "x" takes 2, so the list shrinks by the difference.
    EXPECT_EQ(Size(h), before - 2);
    // An index past the end replaces the last member here; the same index given to an insert would
    // append.
    ASSERT_EQ(CPStrReplace(h, P("longer").data(), 5), mgNoErr);
    EXPECT_EQ(Members(h), (Texts{"a", "x", "longer"}));
    ASSERT_EQ(CPStrReplace(h, P("y").data(), -1), mgNoErr);
    EXPECT_EQ(Members(h), (Texts{"y", "x", "longer"}));
    // The replacement comes from the list itself and is longer than the member it replaces, so its
    // own bytes move while the gap grows.
    ASSERT_EQ(CPStrReplace(h, CPStrIndex(h, 2), 1), mgNoErr);
    EXPECT_EQ(Members(h), (Texts{"y", "longer", "longer"}));
}

TEST_F(StringCPStrTest, ReplaceOnAnEmptyListIsRefused) {
    CPStrHandle h = Make({});
    // Replace does not turn into an insert on an empty list; it fails and leaves the count at
    // zero.
    EXPECT_EQ(CPStrReplace(h, P("x").data(), 0), mgArgErr);
    EXPECT_EQ(Size(h), 4);
    EXPECT_EQ((*h)->cnt, 0);
}

TEST_F(StringCPStrTest, MissingListsAreCallerErrors) {
    CPStrHandle none = nullptr;
    EXPECT_EQ(CPStrIndex(none, 0), nullptr);
    EXPECT_EQ(CPStrRemove(none, 0), mgArgErr);
    EXPECT_EQ(CPStrReplace(none, P("x").data(), 0), mgArgErr);
    // Without a list the search returns -1, the same value as for no match, so only the report
    // tells the two apart.
    EXPECT_EQ(CPStrFindIndex(none, P("x").data(), PStrCaseCmp), -1);
    EXPECT_EQ(m_reports.count(kDAbort), 4u);
}

TEST_F(StringCPStrTest, EmptyAndSetEmptyStrings) {
    CPStrHandle h = Make({"a", "b"});
    EXPECT_EQ(CPStrEmpty(h), mgNoErr);
    // Emptying also shrinks the handle, down to the bare count word.
    EXPECT_EQ(Size(h), 4);
    EXPECT_EQ(Members(h), Texts{});
    EXPECT_EQ(CPStrEmpty(nullptr), mgArgErr);

    CPStrHandle var = nullptr;
    EXPECT_EQ(CPStrSetEmptyStrings(nullptr, 3), mgArgErr);
    // A null handle variable is filled with a new handle, which then belongs to the caller and is
    // added to m_handles for disposal.
    ASSERT_EQ(CPStrSetEmptyStrings(&var, 3), mgNoErr);
    m_handles.push_back(var);
    EXPECT_EQ(Members(var), (Texts{"", "", ""}));
    // With a handle already present, the call resets that list instead of adding to it: three
    // empty members become one.
    ASSERT_EQ(CPStrSetEmptyStrings(&var, 1), mgNoErr);
    EXPECT_EQ(Members(var), (Texts{""}));
    EXPECT_EQ(CPStrSetEmptyStrings(&var, -1), mgArgErr);
}

TEST_F(StringCPStrTest, FindIndexWithTheCallersComparison) {
    CPStrHandle h = Make({"Alpha", "beta", "BETA"});
    // The same key finds different members: ignoring case stops at "beta", while the exact
    // comparison goes on to "BETA".
    EXPECT_EQ(CPStrFindIndex(h, P("BETA").data(), PStrCaseCmp), 1);
    EXPECT_EQ(CPStrFindIndex(h, P("BETA").data(), PStrCmp), 2);
    EXPECT_EQ(CPStrFindIndex(h, P("gamma").data(), PStrCaseCmp), -1);
}

TEST_F(StringCPStrTest, CmpAndEqual) {
    struct Case {
        Texts a, b;
        int32_t cmp;
    } const cases[] = {
        {{"a", "b"}, {"a", "b"}, 0},        {{"a", "b"}, {"a", "b", "c"}, -1}, {{"a", "b", "c"}, {"a"}, 2},
        {{"a", "bd"}, {"a", "bc"}, 1},      {{}, {}, 0},                       {{"ab"}, {"abc"}, -1},
    };
    for (auto const& c : cases) {
        CPStrHandle a = Make(c.a);
        CPStrHandle b = Make(c.b);
        EXPECT_EQ(CPStrCmp(*a, *b), c.cmp);
        EXPECT_EQ(CPStrEqual(*a, *b), c.cmp == 0 ? 1 : 0);
    }
}

TEST_F(StringCPStrTest, FromShortCountWidensTheCount) {
    unsigned char data[] = {0, 0, 2, 'h', 'i', 0};
    int16_t const count = 2;
    // The short count is written in the machine's own byte order over the first two bytes, as the
    // function expects it in memory.
    std::memcpy(data, &count, 2);
    UHandle src = nullptr;
    ASSERT_EQ(DSNewHandleFromPtr(data, &src, sizeof data), mgNoErr);
    // Widening the count from 2 to 4 bytes needs 2 more bytes than the source. The filler is not
    // zero, so a byte that was not written cannot pass for the empty second member.
    std::vector<unsigned char> out(sizeof data + 2, 0xEE);
    CPStr* dst = reinterpret_cast<CPStr*>(out.data());
    ASSERT_EQ(CPStrFromShortCount(src, dst), mgNoErr);
    EXPECT_EQ(dst->cnt, 2);
    // 4 for the wide count, 3 for "hi" and 1 for the empty member.
    EXPECT_EQ(CPStrSize(dst), 8);
    EXPECT_EQ(CPStrFromShortCount(nullptr, dst), mgArgErr);
    DSDisposeHandle(src);
}

// Lists whose counts claim more than the handle holds, as files can.
TEST_F(StringCPStrTest, WalksStayInsideTheHandle) {
    auto data = Data({"ab", "cd"}, 1000);
    data.push_back(200);  // a member whose text runs past the end
    data.push_back('x');
    CPStrHandle h = MakeRaw(data);
    EXPECT_EQ(Members(h), (Texts{"ab", "cd"}));
    EXPECT_EQ(TextOf(CPStrIndex(h, 500)), "cd");
    CPStrList list(h);
    // The list now owns the handle, so it must leave m_handles or TearDown would dispose of it a
    // second time.
    m_handles.pop_back();
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(TextOf(list[99]), "cd");
    // For the class, -1 means the end, whereas CPStrInsert would put the member first.
    ASSERT_EQ(list.Insert(P("ef").data(), -1), mgNoErr);
    // The count becomes the number of whole members plus the new one, not 1001, and the broken
    // tail no longer follows the list.
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(TextOf(list[2]), "ef");
    Texts walked;
    CPStrCursor members = list.Members();
    for (; !members.AtEnd(); members.Next())
        walked.push_back(TextOf(members.Member()));
    EXPECT_EQ(walked, (Texts{"ab", "cd", "ef"})) << "the list's walk sees what Count and Get see";
    EXPECT_EQ(members.Index(), 3);
    // A list without a handle gives a cursor that is already at its end, so callers need no check
    // of their own.
    EXPECT_TRUE(CPStrList().Members().AtEnd());

    CPStrHandle negative = MakeRaw(Data({"ab"}, -4));
    EXPECT_EQ(Members(negative), Texts{});
    std::vector<unsigned char> tiny = {1, 0};
    CPStrHandle shortHandle = MakeRaw(tiny);
    EXPECT_EQ(Members(shortHandle), Texts{});
    // Two bytes cannot hold a count, so the handle is treated as an empty list and the insert
    // builds a proper one.
    ASSERT_EQ(CPStrInsert(shortHandle, P("q").data(), 0), mgNoErr);
    EXPECT_EQ(Members(shortHandle), Texts{"q"});
}

// Bytes past the last whole member stay out of the list after edits.
TEST_F(StringCPStrTest, EditsOfAnOverclaimingListKeepTrailingBytesOut) {
    // If an edit kept the count of 5000, the leftover bytes would go on looking like possible
    // members, and a change of size could let a later walk read them.
    auto data = Data({""}, 5000);
    data.insert(data.end(), {0xDE, 0xF6, 0xFF, 0x01, 0xDF, 0xFF});
    CPStrHandle h = MakeRaw(data);
    // Index 9 is pinned to the single whole member, the empty one, and not to a position derived
    // from the claimed count.
    ASSERT_EQ(CPStrReplace(h, P("abc").data(), 9), mgNoErr);
    EXPECT_EQ(Members(h), (Texts{"abc"}));
    ASSERT_EQ(CPStrInsert(h, P("").data(), 0), mgNoErr);
    EXPECT_EQ(Members(h), (Texts{"", "abc"}));
    ASSERT_EQ(CPStrRemove(h, 0), mgNoErr);
    EXPECT_EQ(Members(h), (Texts{"abc"}));
    // The substring is tied to member 0 of the handle, so appending to it has to resize the list
    // and update the length byte in place.
    ZBSubString member(h, 0);
    ASSERT_EQ(member.Append("de"), mgNoErr);
    EXPECT_EQ(Members(h), (Texts{"abcde"}));
}

TEST_F(StringCPStrTest, ListCreatesItsHandleOnFirstInsert) {
    CPStrList list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Get(0), nullptr);
    // The cast picks the Pascal string overload, since Insert also accepts a ZBSubString.
    EXPECT_EQ(list.Insert(static_cast<unsigned char const*>(nullptr), 0), mgArgErr);
    EXPECT_EQ(list.Remove(0), mgArgErr);
    ASSERT_EQ(list.Insert(P("one").data(), 0), mgNoErr);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(TextOf(list[0]), "one");
    ASSERT_EQ(list.Insert(P("zero").data(), 0), mgNoErr);
    ASSERT_EQ(list.Insert(P("two").data(), -1), mgNoErr);
    EXPECT_EQ(TextOf(list[0]), "zero");
    EXPECT_EQ(TextOf(list[2]), "two");
    ASSERT_EQ(list.Remove(1), mgNoErr);
    EXPECT_EQ(list.Count(), 2);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // After Clear, indexing gives null, unlike CPStrIndex on an empty list, which gives an address
    // past the count.
    EXPECT_EQ(list[0], nullptr);
}

TEST_F(StringCPStrTest, ListInsertOfASubstringIsCutAt255) {
    CPStrList list;
    std::string const text(300, 'k');
    ASSERT_EQ(list.Insert(ZBSubString(text.data(), int32_t(text.size())), 0), mgNoErr);
    // A length byte can hold at most 255, so the rest of the text is dropped and the insert still
    // succeeds.
    EXPECT_EQ(TextOf(list[0]), std::string(255, 'k'));
}

TEST_F(StringCPStrTest, ListCopiesAndAssigns) {
    CPStrHandle h = Make({"a", "b"});
    // Built from the data pointer, the list makes its own copy, so the handle stays in m_handles.
    // The constructor that takes a handle takes it over instead.
    CPStrList copy(static_cast<CPStr const*>(*h));
    EXPECT_EQ(copy.Count(), 2);
    CPStrList other;
    ASSERT_EQ(other.CopyFrom(copy), mgNoErr);
    EXPECT_TRUE(other == copy);
    // Copying a list onto itself must not clear the source before reading it; it succeeds without
    // any report.
    EXPECT_EQ(other.CopyFrom(other), mgNoErr);
    EXPECT_EQ(m_reports.count(), 0u);
    ASSERT_EQ(other.Assign(*Make({"z"})), mgNoErr);
    EXPECT_EQ(other.Count(), 1);
    EXPECT_EQ(TextOf(other[0]), "z");
    // Assigning null empties the list, which remains usable for the insert that follows.
    ASSERT_EQ(other.Assign(nullptr), mgNoErr);
    EXPECT_EQ(other.Count(), 0);
    ASSERT_EQ(other.Insert(P("again").data(), 0), mgNoErr);
    EXPECT_EQ(TextOf(other[0]), "again");
    CPStrList none(static_cast<CPStr const*>(nullptr));
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(StringCPStrTest, ListComparisons) {
    CPStrList ab(*Make({"a", "b"}));
    CPStrList abc(*Make({"a", "b", "c"}));
    CPStrList AB(*Make({"A", "B"}));
    EXPECT_EQ(ab.Compare(abc), -1);
    EXPECT_EQ(abc.Compare(ab), 1);
    EXPECT_EQ(ab.Compare(ab), 0);
    // The exact comparison goes by byte value, and 'a' (97) is greater than 'A' (65).
    EXPECT_GT(ab.Compare(AB), 0);
    EXPECT_EQ(ab.CompareNoCase(AB), 0);
    EXPECT_FALSE(ab == AB);
    EXPECT_TRUE(ab.EqualNoCase(AB));
    EXPECT_FALSE(ab == abc);

    CPStrList nullHandle;
    CPStrList emptied(*Make({"x"}));
    emptied.Clear();
    // A list that never had a handle equals one that was cleared, so callers need not tell the two
    // states apart.
    EXPECT_TRUE(nullHandle == emptied);
    EXPECT_EQ(nullHandle.Compare(emptied), 0);
    // Counts as a list of no members: 0 - 2 = -2.
    EXPECT_EQ(nullHandle.Compare(ab), -2);
    EXPECT_TRUE(gEmptyCPStrList == nullHandle);
}

TEST_F(StringCPStrTest, UnFlattenReadsCountThenMembers) {
    unsigned char const flat[] = {0, 0, 0, 2, 1, 'a', 2, 'b', 'c'};
    MemInputBuf buffer(flat, sizeof flat);
    BinDataReader reader(&buffer, kBigEndianizer);
    // The list starts with a member to show that UnFlatten replaces the contents and does not
    // append to them.
    CPStrList list(*Make({"old"}));
    ASSERT_EQ(list.UnFlatten(&reader), mgNoErr);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(TextOf(list[0]), "a");
    EXPECT_EQ(TextOf(list[1]), "bc");
    // All 9 bytes are consumed: 4 of count, 2 for "a" and 3 for "bc", with no padding in between.
    EXPECT_EQ(buffer.GetBytesRead(), sizeof flat);
}

TEST_F(StringCPStrTest, FlattenRoundTrips) {
    // Covers the shortest and the longest possible member, with lengths 0 and 255.
    CPStrList list(*Make({"", "one", std::string(255, 'x'), "z"}));
    PreflightOutputBuf preflight;
    BinDataWriter measure(&preflight, kBigEndianizer);
    ASSERT_EQ(list.Flatten(&measure), mgNoErr);
    std::vector<uint8_t> bytes(preflight.GetBytesWritten());
    ASSERT_EQ(bytes.size(), 4u + 1 + 4 + 256 + 2);
    StaticOutputBuf block(bytes.data(), uint32_t(bytes.size()));
    BinDataWriter writer(&block, kBigEndianizer);
    ASSERT_EQ(list.Flatten(&writer), mgNoErr);
    EXPECT_EQ(block.GetBytesWritten(), bytes.size());
    // The count is big-endian, so its low byte, 4 for four members, comes last.
    EXPECT_EQ(bytes[3], 4);
    MemInputBuf buffer(bytes.data(), uint32_t(bytes.size()));
    BinDataReader reader(&buffer, kBigEndianizer);
    CPStrList back;
    ASSERT_EQ(back.UnFlatten(&reader), mgNoErr);
    EXPECT_TRUE(back == list);

    CPStrList empty;
    // A list without a handle still writes its count word, so a reader finds a valid empty list.
    EXPECT_EQ(Flat(empty), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(StringCPStrTest, FlattenOfAnOverclaimingListWritesTheWholeMembers) {
    auto data = Data({"ab"}, 7);
    data.push_back(9);  // a member whose text runs past the end
    CPStrList list(MakeRaw(data));
    m_handles.pop_back();
    // The count written is that of the whole members, 1 and not the claimed 7; otherwise a reader
    // would look for members that do not follow.
    EXPECT_EQ(Flat(list), (std::vector<uint8_t>{0, 0, 0, 1, 2, 'a', 'b'}));
}

TEST_F(StringCPStrTest, FlattenReturnsTheWritersError) {
    CPStrList list(*Make({"abc", "de"}));
    // The flat form takes 4 + 4 + 3 = 11 bytes, so the count fits in 6 but the first member does
    // not.
    uint8_t room[6];
    StaticOutputBuf block(room, sizeof room);
    BinDataWriter writer(&block, kBigEndianizer);
    EXPECT_NE(list.Flatten(&writer), mgNoErr);
}

TEST_F(StringCPStrTest, UnFlattenStopsAtTheFirstReaderError) {
    // A count of two billion over three bytes of members.
    unsigned char const flat[] = {0x7F, 0xFF, 0xFF, 0xFF, 1, 'a', 5};
    MemInputBuf buffer(flat, sizeof flat);
    CountingReader reader(&buffer);
    CPStrList list;
    EXPECT_NE(list.UnFlatten(&reader), mgNoErr);
    // A loop that ignored the error would go on for the whole claimed count; stopping at once
    // takes the count, "a" and the failed third read.
    EXPECT_LT(reader.reads, 10);
    // Members read before the error stay in the list, so a caller must check the result and not
    // just the contents.
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(TextOf(list[0]), "a");
}

TEST_F(StringCPStrTest, UnFlattenStopsAtTheFirstInsertionError) {
    unsigned char const flat[] = {0, 0, 0, 3, 1, 'a', 1, 'b', 1, 'c'};
    MemInputBuf buffer(flat, sizeof flat);
    BinDataReader reader(&buffer, kBigEndianizer);
    CPStrList list;
    // The list has no handle yet, so the first insert has to allocate and fails, leaving nothing
    // in the list although the input itself is good.
    MemInjectAllocFailures(1);
    EXPECT_EQ(list.UnFlatten(&reader), mFullErr);
    MemInjectAllocFailures(0);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(StringCPStrTest, UnFlattenOfManyMembersRoundTrips) {
    int32_t const n = 20000;
    // Each member is its own index as text, so a misplaced one is easy to notice, as in the check
    // of 12345 below. An alignment of 1 adds no padding between members.
    std::vector<uint8_t> const flat = Written([&](BinDataWriter& w) {
        w.WriteI32(n);
        for (int32_t i = 0; i < n; ++i)
            w.WritePStr(P(std::to_string(i)).data(), 1);
        return w.GetError();
    });
    MemInputBuf buffer(flat.data(), uint32_t(flat.size()));
    BinDataReader reader(&buffer, kBigEndianizer);
    CPStrList list;
    ASSERT_EQ(list.UnFlatten(&reader), mgNoErr);
    ASSERT_EQ(list.Count(), n);
    EXPECT_EQ(TextOf(list[12345]), "12345");
    EXPECT_EQ(Flat(list), flat);
}

}  // namespace ZB_FILE_LOCAL
