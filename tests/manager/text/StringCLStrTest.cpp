/*
 * Tests for the CLStr functions, which keep counted strings in one resizable handle: a 32-bit
 * count, then elements made of a length word, text and zero padding to four bytes. The first
 * fixture starts from an empty list and builds it through the list calls, so its data is well
 * formed. The second puts handmade bytes into handles, so that counts and lengths can disagree
 * with the handle size, and runs walks and edits over them. Both fixtures own their handles and
 * dispose of them in TearDown. An element pointer may go stale once an edit resizes the block.
 */
#include "manager/text/StringCLStr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "manager/text/StringLStr.h"
#include "support/MemoryTestSupport.h"

namespace ZB_FILE_LOCAL {

// A long string in storage of its own.
class Str {
public:
    // Storage is taken in whole words so that the count is aligned. A 5-byte text gets (5 + 4) / 4
    // + 1 = 3 words, 12 bytes, enough for the 4-byte count and the text.
    explicit Str(std::string const& s) : m_words((s.size() + 4) / 4 + 1) {
        Get()->cnt = static_cast<int32_t>(s.size());
        std::memcpy(Get()->str, s.data(), s.size());
    }
    // Points into m_words, so the result is usable only while this object lives.
    LStr* Get() { return reinterpret_cast<LStr*>(m_words.data()); }

private:
    std::vector<int32_t> m_words;
};

class StringCLStrTest : public MemoryTest {
protected:
    void SetUp() override {
        MemoryTest::SetUp();
        // Four cleared bytes hold a zero count, which is already a complete empty list.
        m_list = reinterpret_cast<CLStrHandle>(DSNewHClr(4));
    }
    void TearDown() override {
        DSDisposeHandle(reinterpret_cast<UHandle>(m_list));
        MemoryTest::TearDown();
    }

    // Walks by the stored count alone, so it suits only lists whose count is right. The texts are
    // copied out and stay usable after later edits move the block.
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < (*m_list)->cnt; ++i) {
            LStr const* e = CLStrIndex(*m_list, i);
            out.emplace_back(reinterpret_cast<char const*>(e->str), e->cnt);
        }
        return out;
    }
    int32_t HandleSize() { return DSGetHandleSize(reinterpret_cast<UHandle>(m_list)); }
    // A failed ASSERT here leaves only this helper; the calling test carries on with the list as
    // it is.
    void Insert(std::string const& s, int32_t at, int32_t exact = 1) {
        Str str(s);
        ASSERT_EQ(CLStrInsert(m_list, str.Get(), at, exact), mgNoErr);
    }

    CLStrHandle m_list = nullptr;
};

TEST_F(StringCLStrTest, ElementsArePaddedToFourBytes) {
    Insert("hello", 0);
    // "hello" takes 4 bytes of length, 5 of text and 3 of padding, 12 in all, after the 4-byte
    // count.
    EXPECT_EQ(CLStrSize(*m_list), 4 + 12);
    EXPECT_EQ(HandleSize(), 16);
    auto const* bytes = reinterpret_cast<unsigned char const*>(*m_list);
    int32_t len;
    std::memcpy(&len, bytes + 4, sizeof len);  // native order in memory
    EXPECT_EQ(len, 5);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(bytes + 8), 5), "hello");
    // The text fills bytes 8 to 12, so 13 to 15 are the padding and must be zero.
    EXPECT_EQ(bytes[13], 0);
    EXPECT_EQ(bytes[14], 0);
    EXPECT_EQ(bytes[15], 0);
    EXPECT_EQ(CLStrEltSize(0), 4);
    // A text whose length is a multiple of four gets no padding: 4 + 4 = 8, while one byte more
    // takes 12.
    EXPECT_EQ(CLStrEltSize(4), 8);
    EXPECT_EQ(CLStrEltSize(5), 12);
}

TEST_F(StringCLStrTest, InsertPlacesByIndex) {
    Insert("b", 0);
    Insert("d", 5);   // past the end appends
    Insert("a", -2);  // negative goes first
    // The list is a, b, d at this point, so index 2 puts the new element in front of "d".
    Insert("c", 2);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(CLStrSize(*m_list), 4 + 4 * 8);
}

TEST_F(StringCLStrTest, InexactInsertOnlyGrows) {
    // Leaves far more room than the list needs, so that the two sizing modes give different
    // results.
    DSSetHandleSize(reinterpret_cast<UHandle>(m_list), 64);
    Insert("abc", 0, 0);
    // The list now needs only 4 + 8 = 12 bytes, but without exact sizing the spare room stays.
    EXPECT_EQ(HandleSize(), 64);
    Insert("abc", 0, 1);
    // Exact sizing trims the handle to the data: 4 + 8 + 8 = 20.
    EXPECT_EQ(HandleSize(), 20);
}

TEST_F(StringCLStrTest, IndexIsPinned) {
    // With no elements, the result is the place just past the count word. It is compared only as
    // an address, because no element can be read there.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(CLStrIndex(*m_list, 0)),
              reinterpret_cast<unsigned char*>(*m_list) + 4);
    Insert("x", 0);
    Insert("yy", 1);
    // The two texts differ in length, so cnt tells which one was found: below the range gives the
    // first, above it the last.
    EXPECT_EQ(CLStrIndex(*m_list, -3)->cnt, 1);
    EXPECT_EQ(CLStrIndex(*m_list, 99)->cnt, 2);
    EXPECT_EQ(CLStrSize(nullptr), 0);
}

TEST_F(StringCLStrTest, InsertSortKeepsLStrCmpOrder) {
    Insert("a", 0);
    Insert("c", 1);
    Str b("b");
    int32_t index = -1;
    int32_t inserted = -1;
    EXPECT_EQ(CLStrInsertSort(m_list, b.Get(), 0, &index, &inserted, 1), mgNoErr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(inserted, 1);
    Str c("c");
    EXPECT_EQ(CLStrInsertSort(m_list, c.Get(), 0, &index, &inserted, 1), mgNoErr);
    // A refused duplicate is not an error: the call succeeds, reports where the equal element
    // stands and clears the inserted flag.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(inserted, 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b", "c"}));
    Str z("z");
    // Both result pointers are optional, so a caller that needs neither the index nor the flag
    // passes null.
    EXPECT_EQ(CLStrInsertSort(m_list, z.Get(), 0, nullptr, nullptr, 1), mgNoErr);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b", "c", "z"}));
}

TEST_F(StringCLStrTest, AllowedDuplicateGoesBeforeTheEqualOnes) {
    Insert("k", 0);
    Str marked("k");
    int32_t index = -1;
    int32_t inserted = -1;
    ASSERT_EQ(CLStrInsertSort(m_list, marked.Get(), 1, &index, &inserted, 1), mgNoErr);
    // The two texts are the same, so only the reported index shows that the new one went in front.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"k", "k"}));
    // A non-positive allowDuplicate refuses.
    ASSERT_EQ(CLStrInsertSort(m_list, marked.Get(), -1, &index, &inserted, 1), mgNoErr);
    EXPECT_EQ(inserted, 0);
}

TEST_F(StringCLStrTest, RemoveShrinksByTheElement) {
    Insert("first", 0);
    Insert("2", 1);
    Insert("third", 2);
    EXPECT_EQ(CLStrRemove(m_list, 1), mgNoErr);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"first", "third"}));
    // Removing "2" closes its 8-byte gap: the count word and two 12-byte elements remain, 28
    // bytes.
    EXPECT_EQ(HandleSize(), 4 + 12 + 12);
    EXPECT_EQ(CLStrRemove(m_list, 40), mgNoErr);  // pinned to the last
    EXPECT_EQ(Texts(), (std::vector<std::string>{"first"}));
    EXPECT_EQ(CLStrRemove(m_list, 0), mgNoErr);
    EXPECT_EQ(HandleSize(), 4);
    // Index pinning needs at least one element, so removal from an empty list is an argument error
    // and the count stays at zero.
    EXPECT_EQ(CLStrRemove(m_list, 0), mgArgErr);  // nothing to remove
    EXPECT_EQ((*m_list)->cnt, 0);
}

TEST_F(StringCLStrTest, InsertACopyOfItsOwnElement) {
    Insert("alpha", 0);
    Insert("beta", 1);
    for (int i = 0; i < 20; ++i)  // enough growth for the block to move
        ASSERT_EQ(CLStrInsert(m_list, CLStrIndex(*m_list, 99), 0, 1), mgNoErr);
    std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 22u);
    EXPECT_EQ(texts[0], "beta");
    // Twenty inserts at the front push the original "alpha" from index 0 to 20 and "beta" to 21.
    EXPECT_EQ(texts[20], "alpha");
    EXPECT_EQ(texts[21], "beta");
}

TEST_F(StringCLStrTest, BadArgumentsAreFatalReports) {
    Str s("s");
    CLStrHandle const none = nullptr;
    EXPECT_EQ(CLStrIndex(nullptr, 0), nullptr);
    EXPECT_EQ(m_reports.last().text, "invalid buffer passed to CLStrIndex");
    EXPECT_EQ(m_reports.last().level, kDAbort);
    EXPECT_EQ(CLStrInsert(none, s.Get(), 0, 1), mgArgErr);
    EXPECT_EQ(m_reports.last().text, "Invalid dest buffer or insert buffer passed to CLStrInsert");
    EXPECT_EQ(CLStrInsert(m_list, nullptr, 0, 1), mgArgErr);
    EXPECT_EQ(m_reports.last().text, "Invalid dest buffer or insert buffer passed to CLStrInsert");
    EXPECT_EQ(CLStrInsertSort(none, s.Get(), 0, nullptr, nullptr, 1), mgArgErr);
    EXPECT_EQ(m_reports.last().text, "Invalid dest buffer or insert buffer passed to CLStrInsertSort");
    // One abort-level report for each of the four refused calls, with no extra ones from nested
    // calls.
    EXPECT_EQ(m_reports.count(kDAbort), 4u);
}

// List data as stored: native words, text bytes and zero padding.
class RawList {
public:
    // Appends the value in the byte order of the machine, as the list functions read it from
    // memory. Returning the object lets calls be chained, so a broken list reads from left to
    // right in its case.
    RawList& Word(int32_t v) {
        auto const* p = reinterpret_cast<unsigned char const*>(&v);
        m_bytes.insert(m_bytes.end(), p, p + sizeof v);
        return *this;
    }
    RawList& Text(std::string const& s) {
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
        return *this;
    }
    RawList& Byte(unsigned char b) {
        m_bytes.push_back(b);
        return *this;
    }
    // A sound element: length, text, padding.
    RawList& Elt(std::string const& s) {
        Word(static_cast<int32_t>(s.size())).Text(s);
        // The outer remainder turns a padding of 4 into 0: a length of 2 gets 2 bytes, 3 gets 1
        // and 4 gets none.
        m_bytes.resize(m_bytes.size() + (4 - s.size() % 4) % 4, 0);
        return *this;
    }
    std::vector<unsigned char> const& Bytes() const { return m_bytes; }

private:
    std::vector<unsigned char> m_bytes;
};

using Texts = std::vector<std::string>;

// Lists whose counts and lengths claim more than their handles hold, as data
// read from files can.
class CorruptCLStrTest : public MemoryTest {
protected:
    void TearDown() override {
        for (CLStrHandle h : m_handles)
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
        MemoryTest::TearDown();
    }

    // Copies the bytes into a handle of exactly their size and records it for TearDown. EXPECT is
    // used because ASSERT cannot return from a function with a result.
    CLStrHandle Make(std::vector<unsigned char> const& data) {
        UHandle h = nullptr;
        EXPECT_EQ(DSNewHandleFromPtr(data.data(), &h, static_cast<uint32_t>(data.size())), mgNoErr);
        m_handles.push_back(reinterpret_cast<CLStrHandle>(h));
        return m_handles.back();
    }

    static int32_t Size(CLStrHandle h) { return DSGetHandleSize(reinterpret_cast<UHandle>(h)); }

    // The elements inside the handle.
    static Texts Elements(CLStrHandle h) {
        Texts out;
        // The cursor is given the real handle size, so it stops at the end of the block even if
        // the count promises more.
        for (CLStrCursor c(*h, static_cast<std::size_t>(Size(h))); !c.AtEnd(); c.Next())
            out.emplace_back(reinterpret_cast<char const*>(c.Element()->str), c.Element()->cnt);
        return out;
    }

    // A list whose data is sound again: count and size agree with the handle.
    static void ExpectSound(CLStrHandle h, Texts const& expected) {
        EXPECT_EQ(Elements(h), expected);
        EXPECT_EQ((*h)->cnt, static_cast<int32_t>(expected.size()));
        // Works out the expected size from the texts, independently of the count and lengths
        // stored in the handle.
        int32_t size = 4;
        for (auto const& t : expected)
            size += CLStrEltSize(static_cast<int32_t>(t.size()));
        EXPECT_EQ(CLStrSize(*h), size);
        EXPECT_EQ(Size(h), size);
    }

    std::vector<CLStrHandle> m_handles;
};

TEST_F(CorruptCLStrTest, WalksAndEditsStayInsideTheHandle) {
    struct Case {
        char const* what;
        RawList data;
        Texts elements;
    };
    // Each case lists the elements that lie whole inside the handle before the first broken one.
    // In the cut padding case the data is 4 + 4 + 5 = 13 bytes, but the element needs to reach
    // byte 16, so it does not count.
    std::vector<Case> const cases = {
        {"count larger than the elements present", RawList().Word(5).Elt("ab").Elt("cde"), {"ab", "cde"}},
        {"an element length past the end", RawList().Word(3).Elt("ab").Word(1000).Text("xyz"), {"ab"}},
        {"the largest length", RawList().Word(2).Elt("ab").Word(INT32_MAX).Text("q"), {"ab"}},
        {"a negative length", RawList().Word(3).Elt("ab").Word(-4).Elt("zz"), {"ab"}},
        {"a length word cut by the end", RawList().Word(2).Elt("ab").Byte(7).Byte(0), {"ab"}},
        {"padding cut by the end", RawList().Word(1).Word(5).Text("hello"), {}},
        {"a negative count", RawList().Word(-1).Elt("ab"), {}},
        {"no whole count word", RawList().Byte(1).Byte(0), {}},
    };
    Str added("new");
    Str key("b");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Elements(Make(c.data.Bytes())), c.elements);

        Texts appended = c.elements;
        appended.push_back("new");
        // Each operation gets a fresh handle, because an edit repairs the list and would hide the
        // damage from the next check.
        CLStrHandle h = Make(c.data.Bytes());
        ASSERT_EQ(CLStrInsert(h, added.Get(), 99, 1), mgNoErr);
        ExpectSound(h, appended);
        EXPECT_EQ(CLStrIndex(*h, 99)->cnt, 3);

        h = Make(c.data.Bytes());
        ASSERT_EQ(CLStrInsert(h, added.Get(), 99, 0), mgNoErr);
        // Without exact sizing the handle may stay larger than the data, so only the elements are
        // compared.
        EXPECT_EQ(Elements(h), appended);

        h = Make(c.data.Bytes());
        Texts sorted = c.elements;
        auto const at = std::lower_bound(sorted.begin(), sorted.end(), std::string("b"));
        // Must be taken before the insert below, which invalidates the iterator. For "ab", "cde"
        // the key "b" belongs at index 1; for no elements, at 0.
        int32_t const expectedIndex = static_cast<int32_t>(at - sorted.begin());
        sorted.insert(at, "b");
        int32_t index = -1;
        int32_t inserted = -1;
        ASSERT_EQ(CLStrInsertSort(h, key.Get(), 0, &index, &inserted, 1), mgNoErr);
        EXPECT_EQ(index, expectedIndex);
        EXPECT_EQ(inserted, 1);
        ExpectSound(h, sorted);

        h = Make(c.data.Bytes());
        if (c.elements.empty()) {
            int32_t const before = Size(h);
            EXPECT_EQ(CLStrRemove(h, 99), mgArgErr);
            // A refused removal leaves the handle size alone, even where the block is too short
            // for a count word.
            EXPECT_EQ(Size(h), before);
        } else {
            ASSERT_EQ(CLStrRemove(h, 99), mgNoErr);
            ExpectSound(h, Texts(c.elements.begin(), c.elements.end() - 1));
        }
    }
    // Damaged data is handled quietly; reports are kept for bad arguments from the caller.
    EXPECT_EQ(m_reports.count(), 0u);
}

// Walks over the list's data alone end at an element of negative length.
TEST_F(CorruptCLStrTest, NegativeLengthEndsTheData) {
    CLStrHandle h = Make(RawList().Word(3).Elt("ab").Word(-4).Elt("zz").Bytes());
    // CLStrSize gets no handle size, so the length of -4 is what stops it: 4 for the count and 8
    // for "ab".
    EXPECT_EQ(CLStrSize(*h), 4 + 8);
    // Index 2 is within the claimed count of 3, yet it is pinned to the only element in front of
    // the negative length.
    EXPECT_EQ(CLStrIndex(*h, 2), CLStrIndex(*h, 0));
    EXPECT_EQ(CLStrIndex(*h, 0)->cnt, 2);
}

}  // namespace ZB_FILE_LOCAL
