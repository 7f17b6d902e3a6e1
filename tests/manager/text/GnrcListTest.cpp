#include "manager/text/GnrcList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/MemoryTestSupport.h"

namespace ZB_FILE_LOCAL {

// A 6-byte element.
struct Elt {
    char bytes[6];
};
constexpr int32_t kSize = sizeof(Elt);
static_assert(kSize == 6);

Elt E(char const* s) {
    Elt e{};
    std::memcpy(e.bytes, s, std::min(std::strlen(s), sizeof e.bytes));
    return e;
}

std::string Str(Elt const& e) { return std::string(e.bytes, strnlen(e.bytes, sizeof e.bytes)); }

int32_t CompareElt(void const* x, void const* y) { return std::memcmp(x, y, kSize); }
int32_t CompareEltEx(void const* x, void const* y, void* calls) {
    ++*static_cast<int*>(calls);
    return std::memcmp(x, y, kSize);
}

class GnrcListTest : public MemoryTest {
protected:
    void SetUp() override {
        MemoryTest::SetUp();
        m_list = NewGenericList(4, kSize);
    }
    void TearDown() override {
        DSSafeDisposeHandle(reinterpret_cast<UHandle>(m_list));
        MemoryTest::TearDown();
    }

    void Fill(std::vector<char const*> const& texts) {
        for (char const* t : texts) {
            Elt e = E(t);
            ASSERT_EQ(GenericListInsert(m_list, &e, kSize, 4, kListEnd), 0);
        }
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < GenericListNElts(m_list, kSize); ++i)
            out.push_back(Str(*static_cast<Elt*>(GenericListEltPtr(m_list, kSize, i))));
        return out;
    }

    GnrcList m_list = nullptr;
};

TEST_F(GnrcListTest, NewListHasItsHeader) {
    ASSERT_NE(m_list, nullptr);
    EXPECT_EQ(GenericListByteSize(m_list), 16 + 4 * kSize);
    EXPECT_EQ((*m_list)->capacity, 4);
    EXPECT_EQ((*m_list)->count, 0);
    EXPECT_EQ((*m_list)->eltSize, kSize);
    EXPECT_EQ((*m_list)->reserved, 0);
    EXPECT_EQ(GenericListEltSz(m_list), kSize);
    EXPECT_EQ(NewGenericList(-1, kSize), nullptr);
    EXPECT_EQ(NewGenericList(4, 0), nullptr);
    EXPECT_EQ(NewGenericList(INT32_MAX, 8), nullptr);
}

TEST_F(GnrcListTest, InsertIntoAFullListGrowsByTheGrowCount) {
    Fill({"a", "b", "c", "d"});
    EXPECT_EQ(GenericListByteSize(m_list), 16 + 4 * kSize);
    Fill({"e"});
    EXPECT_EQ(GenericListByteSize(m_list), 16 + 48);  // (8 * 6 + 23) rounded down to 8
    EXPECT_EQ((*m_list)->capacity, 8);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST_F(GnrcListTest, InsertIndexesAreClamped) {
    Fill({"m"});
    Elt first = E("first");
    Elt last = E("last");
    ASSERT_EQ(GenericListInsert(m_list, &first, kSize, 4, -5), 0);
    ASSERT_EQ(GenericListInsert(m_list, &last, kSize, 4, 1000), 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"first", "m", "last"}));
}

TEST_F(GnrcListTest, InsertACopyOfItsOwnElement) {
    Fill({"a", "b", "c", "d"});
    for (int i = 0; i < 40; ++i) {  // a full list each time: the block grows and may move
        void const* last = GenericListEltPtr(m_list, kSize, GenericListNElts(m_list, kSize) - 1);
        ASSERT_EQ(GenericListInsert(m_list, last, kSize, 1, 0), 0);
    }
    std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 44u);
    EXPECT_EQ(texts[0], "d");
    EXPECT_EQ(texts[39], "d");
    EXPECT_EQ(texts[40], "a");

    ASSERT_EQ(GenericListSetNumObj(m_list, 0, kSize), 0);
    Fill({"x", "y"});  // room left: the element shifts up under the insertion
    ASSERT_EQ(GenericListInsert(m_list, GenericListEltPtr(m_list, kSize, 1), kSize, 1, 0), 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"y", "x", "y"}));
}

TEST_F(GnrcListTest, FixedListInsertIsFullAtCapacity) {
    FixedGenericList fixed = NewFixedGenericList(2, kSize);
    Elt e = E("x");
    EXPECT_EQ(FixedGenericListInsert(fixed, &e, kSize, 0), 0);
    EXPECT_EQ(FixedGenericListInsert(fixed, &e, kSize, 0), 0);
    EXPECT_EQ(FixedGenericListInsert(fixed, &e, kSize, 0), 2);
    EXPECT_EQ(FixedGenericListNElts(fixed, kSize), 2);
    fixed->count = 3;  // corrupt
    EXPECT_EQ(FixedGenericListInsert(fixed, &e, kSize, 0), 1);
    EXPECT_EQ(m_reports.last().text, "Bad FixedGenericList nElt in FixedGenericListInsert()");
    DisposeFixedGenericList(fixed);
}

TEST_F(GnrcListTest, DeleteCopiesOutAndClearsTheFreedSlot) {
    Fill({"a", "b", "c"});
    Elt out = E("junk");
    EXPECT_EQ(GenericListDelete(m_list, &out, kSize, 0), 1);
    EXPECT_EQ(Str(out), "a");
    EXPECT_EQ(GenericListDelete(m_list, &out, kSize, 99), 1);
    EXPECT_EQ(Str(out), "c");
    EXPECT_EQ(GenericListDelete(m_list, nullptr, kSize, -4), 1);
    EXPECT_EQ(GenericListEltPtr(m_list, kSize, 0), nullptr);
    Elt const zero{};
    auto* slots = reinterpret_cast<Elt*>(reinterpret_cast<unsigned char*>(*m_list) + 16);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(&slots[i], &zero, kSize), 0) << i;
}

TEST_F(GnrcListTest, DeleteFromAnEmptyListZeroFillsTheOutElement) {
    Elt out = E("junk");
    EXPECT_EQ(GenericListDelete(m_list, &out, kSize, 0), 0);
    EXPECT_EQ(Str(out), "");
    EXPECT_EQ(m_reports.count(), 0u);
    (*m_list)->count = -1;
    EXPECT_EQ(GenericListDelete(m_list, &out, kSize, 0), 0);
    EXPECT_EQ(m_reports.last().text, "Bad FixedGenericList nElt FixedGenericListDelete()");
    (*m_list)->count = 0;
}

TEST_F(GnrcListTest, RetrieveReplaceAndEltPtrCheckTheIndex) {
    Fill({"a", "b"});
    Elt out = E("junk");
    EXPECT_EQ(GenericListRetrieveElt(m_list, &out, kSize, 1), 1);
    EXPECT_EQ(Str(out), "b");
    EXPECT_EQ(GenericListRetrieveElt(m_list, &out, kSize, 2), 0);
    EXPECT_EQ(Str(out), "");
    EXPECT_EQ(GenericListEltPtr(m_list, kSize, -1), nullptr);
    Elt z = E("z");
    EXPECT_EQ(GenericListReplaceElt(m_list, &z, kSize, 0), 1);
    EXPECT_EQ(GenericListReplaceElt(m_list, nullptr, kSize, 1), 1);
    EXPECT_EQ(GenericListReplaceElt(m_list, &z, kSize, 2), 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"z", "b"}));
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(GnrcListTest, SearchesFindTheHighestIndex) {
    Fill({"a", "b", "a"});
    Elt a = E("a");
    Elt c = E("c");
    EXPECT_EQ(GenericListSearch(m_list, &a, kSize), 2);
    EXPECT_EQ(GenericListSearch(m_list, &c, kSize), -1);
    EXPECT_EQ(GenericListSearchEx(m_list, &a, kSize, CompareElt), 2);
    EXPECT_EQ(GenericListSearchDelete(m_list, &a, kSize), 1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(GenericListSearchDelete(m_list, &c, kSize), 0);
}

TEST_F(GnrcListTest, NEltsWithTheWrongSizeIsQuietOnlyForHandles) {
    Fill({"a"});
    EXPECT_EQ(GenericListNElts(m_list, 4), 0);
    EXPECT_EQ(GenericListNElts(nullptr, kSize), 0);
    EXPECT_EQ(m_reports.count(), 0u);
    EXPECT_EQ(FixedGenericListNElts(*m_list, 4), 0);
    EXPECT_EQ(m_reports.last().text, "NULL or bogus FixedGenericList in FixedGenericListNElts()");
    EXPECT_EQ(m_reports.last().level, kDWarnInternal);
    EXPECT_EQ(FixedGenericListNElts(*m_list, kSize), 1);
}

TEST_F(GnrcListTest, CompactAndSetNumObj) {
    Fill({"a", "b", "c", "d", "e"});
    CompactGenericList(m_list, kSize);
    EXPECT_EQ((*m_list)->capacity, 5);
    EXPECT_EQ(GenericListByteSize(m_list), (5 * kSize + 23) & ~7);

    EXPECT_EQ(GenericListSetNumObj(m_list, 2, kSize), 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(GenericListSetNumObj(m_list, 9, kSize), 0);  // grows; the elements past 2 are zero
    EXPECT_EQ((*m_list)->capacity, 9);
    EXPECT_EQ(GenericListByteSize(m_list), (9 * kSize + 23) & ~7);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b", "", "", "", "", "", "", ""}));
    EXPECT_EQ(GenericListSetNumObj(m_list, -1, kSize), 1);
    EXPECT_EQ(FixedGenericListSetNumObj(*m_list, 10, kSize), 2);
}

TEST_F(GnrcListTest, CopiesAreIndependent) {
    Fill({"a", "b"});
    GnrcList copy = nullptr;
    ASSERT_EQ(GenericListCopy(m_list, &copy, kSize), 0);
    Elt z = E("z");
    GenericListReplaceElt(copy, &z, kSize, 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(GenericListNElts(copy, kSize), 2);
    DSSafeDisposeHandle(reinterpret_cast<UHandle>(copy));

    FixedGenericList fixedCopy = nullptr;
    ASSERT_EQ(FixedGenericListCopy(*m_list, &fixedCopy, kSize), 0);
    EXPECT_EQ(fixedCopy->capacity, (*m_list)->capacity);
    EXPECT_EQ(Str(*static_cast<Elt*>(FixedGenericListEltPtr(fixedCopy, kSize, 1))), "b");
    DisposeFixedGenericList(fixedCopy);
}

TEST_F(GnrcListTest, SortAndBinarySearch) {
    Fill({"pear", "apple", "fig", "kiwi", "date"});
    ASSERT_EQ(GenericListSort(m_list, CompareElt, kSize), 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"apple", "date", "fig", "kiwi", "pear"}));
    Elt fig = E("fig");
    Elt grape = E("grape");
    EXPECT_EQ(GenericListBinSearch(m_list, &fig, CompareElt, kSize), 2);
    EXPECT_EQ(GenericListBinSearch(m_list, &grape, CompareElt, kSize), ~3);
    int calls = 0;
    Elt b = E("b");
    GenericListReplaceElt(m_list, &b, kSize, 4);
    ASSERT_EQ(GenericListSortEx(m_list, CompareEltEx, &calls, kSize), 0);
    EXPECT_GT(calls, 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"apple", "b", "date", "fig", "kiwi"}));
}

TEST_F(GnrcListTest, BogusListsReportAndGiveNeutralResults) {
    Fill({"a"});
    Elt e = E("a");
    Elt out = E("junk");
    FixedGenericList fixed = *m_list;
    GnrcList const none = nullptr;
    struct Case {
        std::function<int64_t()> call;
        int64_t expected;
        char const* text;
    };
    std::vector<Case> const cases = {
        {[&] { return GenericListInsert(m_list, &e, 4, 4, 0); }, 1, "NULL or bogus GnrcList in GenericListInsert()"},
        {[&] { return FixedGenericListInsert(nullptr, &e, kSize, 0); }, 1,
         "NULL or bogus FixedGenericList in FixedGenericListInsert()"},
        {[&] { return GenericListDelete(none, &out, kSize, 0); }, 0, "NULL or bogus GnrcList in GenericListDelete()"},
        {[&] { return FixedGenericListDelete(fixed, &out, 2, 0); }, 0,
         "NULL or bogus FixedGenericList in FixedGenericListDelete()"},
        {[&] { return GenericListEltSz(none); }, 0, "NULL GnrcList in GenericListEltSz()"},
        {[&] { return FixedGenericListEltSz(nullptr); }, 0, "NULL FixedGenericList in FixedGenericListEltSz()"},
        {[&] { return GenericListRetrieveElt(m_list, &out, 2, 0); }, 0,
         "NULL or bogus GnrcList in GenericListRetrieveElt()"},
        {[&] { return FixedGenericListRetrieveElt(fixed, &out, 2, 0); }, 0,
         "NULL or bogus FixedGenericList in FixedGenericListRetrieveElt()"},
        {[&] { return GenericListEltPtr(m_list, 2, 0) != nullptr; }, 0,
         "NULL or bogus GnrcList in GenericListEltPtr()"},
        {[&] { return FixedGenericListEltPtr(fixed, 2, 0) != nullptr; }, 0,
         "NULL or bogus FixedGenericList in FixedGenericListEltPtr()"},
        {[&] { return GenericListReplaceElt(m_list, &e, 2, 0); }, 0,
         "NULL or bogus GnrcList in GenericListReplaceElt()"},
        {[&] { return FixedGenericListReplaceElt(fixed, &e, 2, 0); }, 0,
         "NULL or bogus FixedGenericList in FixedGenericListReplaceElt()"},
        {[&] { return GenericListSearch(m_list, nullptr, kSize); }, -1,
         "NULL or bogus GnrcList or ep in GenericListSearch()"},
        {[&] { return FixedGenericListSearch(fixed, &e, 2); }, -1,
         "NULL or Bogus FixedGenericList or ep in FixedGenericListSearch()"},
        {[&] { return GenericListSearchEx(m_list, nullptr, kSize, CompareElt); }, -1,
         "NULL or Bogus GnrcList or candidate in GenericListSearchEx()"},
        {[&] { return FixedGenericListSearchEx(fixed, &e, 2, CompareElt); }, -1,
         "NULL or Bogus FixedGenericList or candidate in FixedGenericListSearchEx()"},
        {[&] { return GenericListSearchDelete(none, &e, kSize); }, 0, "NULL GnrcList in GenericListSearchDelete()"},
        {[&] {
             CompactGenericList(m_list, 2);
             return 0;
         },
         0, "NULL or bogus GnrcList in CompactGenericList()"},
        {[&] { return GenericListSetNumObj(m_list, 1, 2); }, 1, "NULL or bogus GnrcList in GenericListSetNumObj()"},
        {[&] { return FixedGenericListSetNumObj(fixed, 1, 2); }, 1,
         "NULL or bogus FixedGenericList in FixedGenericListSetNumObj()"},
        {[&] {
             GnrcList copy = nullptr;
             return GenericListCopy(m_list, &copy, 2);
         },
         1, "NULL or bogus GnrcList in GenericListCopy()"},
        {[&] {
             FixedGenericList copy = nullptr;
             return FixedGenericListCopy(fixed, &copy, 2);
         },
         1, "NULL or bogus FixedGenericList in FixedGenericListCopy()"},
        {[&] { return GenericListSort(m_list, CompareElt, 2); }, 1, "NULL or bogus GnrcList in GenericListSort()"},
        {[&] { return FixedGenericListSort(fixed, CompareElt, 2); }, 1,
         "NULL or bogus FixedGenericList in FixedGenericListSort()"},
        {[&] { return GenericListSortEx(m_list, CompareEltEx, nullptr, 2); }, 1,
         "NULL or bogus GnrcList in GenericListSortEx()"},
        {[&] { return FixedGenericListSortEx(fixed, CompareEltEx, nullptr, 2); }, 1,
         "NULL or bogus FixedGenericList in FixedGenericListSortEx()"},
        {[&] { return GenericListBinSearch(m_list, &e, CompareElt, 2); }, -1,
         "NULL or bogus GnrcList in GenericListBinSearch()"},
        {[&] { return FixedGenericListBinSearch(fixed, &e, CompareElt, 2); }, -1,
         "NULL or bogus FixedGenericList in FixedGenericListBinSearch()"},
        {[&] { return FixedObjListInsert(nullptr, 1, 0); }, 1, "NULL FixedObjList in FixedObjListInsert()"},
        {[&] { return FixedObjListDelete(nullptr, 0); }, 0, "NULL FixedObjList in FixedObjListDelete()"},
    };
    for (Case const& c : cases) {
        m_reports.clear();
        EXPECT_EQ(c.call(), c.expected) << c.text;
        ASSERT_EQ(m_reports.count(), 1u) << c.text;
        EXPECT_EQ(m_reports.last().text, c.text);
        EXPECT_EQ(m_reports.last().level, kDWarnInternal) << c.text;
        EXPECT_EQ(m_reports.last().file, "manager/gnrclist") << c.text;
    }
    EXPECT_EQ(Texts(), (std::vector<std::string>{"a"}));
}

TEST_F(GnrcListTest, HandleListsReportAsHandlesOnly) {
    Elt e = E("a");
    EXPECT_EQ(GenericListInsert(nullptr, &e, kSize, 4, 0), 1);
    EXPECT_EQ(m_reports.count(), 1u);
    (*m_list)->count = 7;  // more than the capacity
    EXPECT_EQ(GenericListInsert(m_list, &e, kSize, 4, 0), 1);
    EXPECT_EQ(m_reports.last().text, "Bad GnrcList nElts in GenericListInsert()");
    (*m_list)->count = 0;
}

TEST(FixedObjListTest, InsertAndDeleteClampTheIndex) {
    struct Block {
        FixedObjListHdr hdr;
        int32_t values[3];
    } block{{3, 0}, {0, 0, 0}};
    FixedObjList list = &block.hdr;
    EXPECT_EQ(FixedObjListInsert(list, 20, 5), 0);
    EXPECT_EQ(FixedObjListInsert(list, 10, -1), 0);
    EXPECT_EQ(FixedObjListInsert(list, 30, kListEnd), 0);
    EXPECT_EQ(FixedObjListInsert(list, 40, 0), 1);  // full
    EXPECT_EQ(std::vector<int32_t>(block.values, block.values + 3), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(FixedObjListDelete(list, kListEnd), 30);
    EXPECT_EQ(block.values[2], 0);
    EXPECT_EQ(FixedObjListDelete(list, -9), 10);
    EXPECT_EQ(FixedObjListDelete(list, 0), 20);
    EXPECT_EQ(FixedObjListDelete(list, 0), 0);
    EXPECT_EQ(block.hdr.count, 0);
}

}  // namespace ZB_FILE_LOCAL
