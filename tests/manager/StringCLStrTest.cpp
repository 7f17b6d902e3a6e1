/*
 * Exercises a list of counted strings packed into one resizable block: a 4-byte count, then for
 * each element a 4-byte length, the text and zero padding up to a multiple of four. The fixture
 * owns one such list, empty at the start of each test, and its helpers insert into it and copy its
 * texts out for comparison. Most tests check the order of the texts together with the sizes, since
 * an error in the padding would shift the elements that follow.
 */
#include "manager/StringCLStr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "manager/StringLStr.h"
#include "MemoryTestSupport.h"

namespace {

// A long string in storage of its own.
class Str {
public:
    // The words give the alignment LStr needs and room for the length and the text: 5 characters
    // need 9 bytes and get 3 words, or 12 bytes.
    explicit Str(std::string const& s) : m_words((s.size() + 4) / 4 + 1) {
        Get()->cnt = static_cast<int32_t>(s.size());
        std::memcpy(Get()->str, s.data(), s.size());
    }
    LStr* Get() { return reinterpret_cast<LStr*>(m_words.data()); }

private:
    std::vector<int32_t> m_words;
};

class StringCLStrTest : public MemoryTest {
protected:
    void SetUp() override {
        // The base set-up comes first and its teardown last, so the list lives wholly inside them.
        // Four zero bytes are a valid empty list.
        MemoryTest::SetUp();
        m_list = reinterpret_cast<CLStrHandle>(DSNewHClr(4));
    }
    void TearDown() override {
        DSDisposeHandle(reinterpret_cast<UHandle>(m_list));
        MemoryTest::TearDown();
    }

    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < (*m_list)->cnt; ++i) {
            LStr const* e = CLStrIndex(*m_list, i);
            // Copies the text by its length, so the result stays good after the block moves or
            // shrinks.
            out.emplace_back(reinterpret_cast<char const*>(e->str), e->cnt);
        }
        return out;
    }
    int32_t HandleSize() { return DSGetHandleSize(reinterpret_cast<UHandle>(m_list)); }
    void Insert(std::string const& s, int32_t at, int32_t exact = 1) {
        Str str(s);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(CLStrInsert(m_list, str.Get(), at, exact), mgNoErr);
    }

    CLStrHandle m_list = nullptr;
};

TEST_F(StringCLStrTest, ElementsArePaddedToFourBytes) {
    Insert("hello", 0);
    // 4 bytes of length and 5 of text are padded from 9 to 12, behind the 4-byte count of the
    // list.
    EXPECT_EQ(CLStrSize(*m_list), 4 + 12);
    EXPECT_EQ(HandleSize(), 16);
    auto const* bytes = reinterpret_cast<unsigned char const*>(*m_list);
    int32_t len;
    std::memcpy(&len, bytes + 4, sizeof len);  // native order in memory
    EXPECT_EQ(len, 5);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(bytes + 8), 5), "hello");
    EXPECT_EQ(bytes[13], 0);
    EXPECT_EQ(bytes[14], 0);
    EXPECT_EQ(bytes[15], 0);
    EXPECT_EQ(CLStrEltSize(0), 4);
    // A text of 4 characters fills its words exactly and gets no padding.
    EXPECT_EQ(CLStrEltSize(4), 8);
    EXPECT_EQ(CLStrEltSize(5), 12);
}

TEST_F(StringCLStrTest, InsertPlacesByIndex) {
    Insert("b", 0);
    Insert("d", 5);   // past the end appends
    Insert("a", -2);  // negative goes first
    // The list is a, b, d at this point, so index 2 puts c in front of d.
    Insert("c", 2);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(CLStrSize(*m_list), 4 + 4 * 8);
}

TEST_F(StringCLStrTest, InexactInsertOnlyGrows) {
    DSSetHandleSize(reinterpret_cast<UHandle>(m_list), 64);
    Insert("abc", 0, 0);
    // The list needs only 4 + 8 = 12 bytes, but without the exact flag the spare room stays. The
    // exact insert below trims the block to 4 + 8 + 8 = 20.
    EXPECT_EQ(HandleSize(), 64);
    Insert("abc", 0, 1);
    EXPECT_EQ(HandleSize(), 20);
}

TEST_F(StringCLStrTest, IndexIsPinned) {
    // In an empty list the result is the place right behind the count, where the first element
    // would go; there is no element to read there.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(CLStrIndex(*m_list, 0)),
              reinterpret_cast<unsigned char*>(*m_list) + 4);
    Insert("x", 0);
    Insert("yy", 1);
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
    // For a refused duplicate the index is that of the equal element already in the list.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(inserted, 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b", "c"}));
    Str z("z");
    EXPECT_EQ(CLStrInsertSort(m_list, z.Get(), 0, nullptr, nullptr, 1), mgNoErr);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b", "c", "z"}));
}

TEST_F(StringCLStrTest, AllowedDuplicateGoesBeforeTheEqualOnes) {
    Insert("k", 0);
    Str marked("k");
    int32_t index = -1;
    int32_t inserted = -1;
    ASSERT_EQ(CLStrInsertSort(m_list, marked.Get(), 1, &index, &inserted, 1), mgNoErr);
    // Both texts are the same, so only the index shows that the new element went in front.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"k", "k"}));
    // A non-positive allowDuplicate refuses.
    ASSERT_EQ(CLStrInsertSort(m_list, marked.Get(), -1, &index, &inserted, 1), mgNoErr);
    // The flag still held 1 from the insert before, so 0 shows that it was written again.
    EXPECT_EQ(inserted, 0);
}

TEST_F(StringCLStrTest, RemoveShrinksByTheElement) {
    Insert("first", 0);
    Insert("2", 1);
    Insert("third", 2);
    EXPECT_EQ(CLStrRemove(m_list, 1), mgNoErr);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"first", "third"}));
    // The removed "2" took 8 bytes; the two that stay take 12 each.
    EXPECT_EQ(HandleSize(), 4 + 12 + 12);
    EXPECT_EQ(CLStrRemove(m_list, 40), mgNoErr);  // pinned to the last
    EXPECT_EQ(Texts(), (std::vector<std::string>{"first"}));
    EXPECT_EQ(CLStrRemove(m_list, 0), mgNoErr);
    // Only the count is left, so the block stays a valid empty list.
    EXPECT_EQ(HandleSize(), 4);
    EXPECT_EQ(CLStrRemove(m_list, 0), mgArgErr);  // nothing to remove
    EXPECT_EQ((*m_list)->cnt, 0);
}

TEST_F(StringCLStrTest, InsertACopyOfItsOwnElement) {
    Insert("alpha", 0);
    Insert("beta", 1);
    // The source lies inside the block that is being resized, so the insert must not go on using
    // the old address once the block has moved. Index 99 is pinned to the last element, so each
    // round puts another "beta" in front: 20 of them, then "alpha" at 20 and the first "beta" at
    // 21.
    for (int i = 0; i < 20; ++i)  // enough growth for the block to move
        ASSERT_EQ(CLStrInsert(m_list, CLStrIndex(*m_list, 99), 0, 1), mgNoErr);
    std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 22u);
    EXPECT_EQ(texts[0], "beta");
    EXPECT_EQ(texts[20], "alpha");
    EXPECT_EQ(texts[21], "beta");
}

// The reports are captured by the fixture, so each call returns after a kDAbort report and its
// result can be checked as well.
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
    // One from CLStrIndex, two from CLStrInsert and one from CLStrInsertSort.
    EXPECT_EQ(m_reports.count(kDAbort), 4u);
}

}  // namespace
