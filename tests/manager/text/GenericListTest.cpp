#include "manager/text/GenericList.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

int g_objects[4];
void* const a = &g_objects[0];
void* const b = &g_objects[1];
void* const c = &g_objects[2];

std::vector<void*> Elements(GenericList<void*> const& l) { return std::vector<void*>(l.begin(), l.end()); }

int32_t CompareInt(void const* x, void const* y, void* calls) {
    if (calls)
        ++*static_cast<int*>(calls);
    int32_t const p = *static_cast<int32_t const*>(x);
    int32_t const q = *static_cast<int32_t const*>(y);
    return p < q ? -1 : p > q ? 1 : 0;
}

class GenericListTest : public testing::Test {
protected:
    GenericList<void*> Make(std::vector<void*> const& objs) {
        GenericList<void*> l;
        for (void* o : objs)
            EXPECT_EQ(l.Insert(o, GenericList<void*>::kEnd), 0);
        return l;
    }
    CapturedReports m_reports;
};

TEST_F(GenericListTest, InsertAcceptsZeroToSizeAndTheEndMarker) {
    GenericList<void*> l = Make({b});
    EXPECT_EQ(l.Insert(a, 0), 0);
    EXPECT_EQ(l.Insert(c, l.Size()), 0);
    EXPECT_EQ(Elements(l), (std::vector<void*>{a, b, c}));
    EXPECT_EQ(m_reports.count(), 0u);
    EXPECT_EQ(l.Insert(a, 4), 1);
    EXPECT_EQ(l.Insert(a, -1), 1);
    EXPECT_EQ(l.Size(), 3);
    ASSERT_EQ(m_reports.count(kDWarn), 2u);
    EXPECT_EQ(m_reports.all()[0].text, "GenericList::Insert tried to insert at 4 but valid range is zero to 3 ");
    EXPECT_EQ(m_reports.all()[0].file, "manager/MGInstantiations");
}

TEST_F(GenericListTest, DeleteChecksTheIndex) {
    GenericList<void*> l = Make({a, b, c});
    EXPECT_EQ(l.Delete(1), 1);
    EXPECT_EQ(Elements(l), (std::vector<void*>{a, c}));
    EXPECT_EQ(l.Delete(-1), 0);
    EXPECT_EQ(m_reports.last().text, "GenericList delete -1 but 2 elts");
    EXPECT_EQ(m_reports.last().level, kDWarnInternal);
    EXPECT_EQ(l.Delete(2), 0);
    EXPECT_EQ(Elements(l), (std::vector<void*>{a, c}));
}

TEST_F(GenericListTest, IndexingOutOfRangeReportsAndGivesTheFirst) {
    GenericList<void*> l = Make({a, b});
    EXPECT_EQ(l[1], b);
    EXPECT_EQ(l[5], a);
    EXPECT_EQ(m_reports.last().text, "GenericList indexed 5 but 2 elts");
    GenericList<void*> const& cl = l;
    EXPECT_EQ(cl[-1], a);
    GenericList<void*> empty;
    EXPECT_EQ(empty[0], nullptr);
    empty[0] = b;  // lands in a stand-in, not in the list
    EXPECT_EQ(empty.Size(), 0);
    EXPECT_EQ(empty[0], nullptr);
    EXPECT_EQ(m_reports.count(kDWarnInternal), 5u);
}

TEST_F(GenericListTest, FindsTheLowestIndex) {
    GenericList<void*> l = Make({a, b, a});
    EXPECT_EQ(l.Find(a), 0);
    EXPECT_EQ(l.Find(c), -1);
    EXPECT_EQ(l.FindAndDelete(a), 1);
    EXPECT_EQ(Elements(l), (std::vector<void*>{b, a}));
    EXPECT_EQ(l.FindAndDelete(c), 0);
}

TEST_F(GenericListTest, ReplaceFromAStart) {
    GenericList<void*> l = Make({a, b, a, a});
    void* const repl = c;
    EXPECT_EQ(l.Replace(a, &repl, false, 1), 2);
    EXPECT_EQ(Elements(l), (std::vector<void*>{a, b, c, a}));
    EXPECT_EQ(l.Replace(a, &repl, true, 0), 0);
    EXPECT_EQ(Elements(l), (std::vector<void*>{c, b, c, c}));
    EXPECT_EQ(l.Replace(b, &repl, true, 4), -1);
    EXPECT_EQ(l.Replace(a, &repl, true, 0), -1);
}

TEST_F(GenericListTest, SizeCapacityReserveResizeClear) {
    GenericList<int32_t> l;
    EXPECT_EQ(l.Size(), 0);
    EXPECT_EQ(l.Resize(3, 7), 0);
    EXPECT_EQ(l.Size(), 3);
    EXPECT_EQ(l[2], 7);
    EXPECT_EQ(l.Reserve(2), 1);
    EXPECT_EQ(l.Reserve(50), 0);
    EXPECT_GE(l.Capacity(), 50);
    EXPECT_EQ(l.Resize(1), 0);
    EXPECT_EQ(l.Size(), 1);
    EXPECT_EQ(l.Resize(-1), 1);
    l.Clear();
    EXPECT_EQ(l.Size(), 0);
    EXPECT_EQ(l.Capacity(), 0);
}

TEST_F(GenericListTest, SortBSearchAndFindEx) {
    GenericList<int32_t> l;
    for (int32_t v : {40, 10, 30, 20, 50})
        l.Insert(v, GenericList<int32_t>::kEnd);
    int calls = 0;
    l.Sort(CompareInt, &calls);
    EXPECT_GT(calls, 0);
    EXPECT_EQ(std::vector<int32_t>(l.begin(), l.end()), (std::vector<int32_t>{10, 20, 30, 40, 50}));
    int32_t const key = 30;
    int32_t const absent = 35;
    EXPECT_EQ(l.BSearch(&key, CompareInt, nullptr), 2);
    EXPECT_EQ(l.BSearch(&absent, CompareInt, nullptr), ~3);
    EXPECT_EQ(l.FindEx(&key, CompareInt, nullptr), 2);
    EXPECT_EQ(l.FindEx(&absent, CompareInt, nullptr), -1);
    GenericList<int32_t> empty;
    EXPECT_EQ(empty.BSearch(&key, CompareInt, nullptr), -1);
}

TEST_F(GenericListTest, CopyAssignAndSwap) {
    GenericList<void*> l = Make({a, b});
    GenericList<void*> copy(l);
    copy.Insert(c, 0);
    EXPECT_EQ(Elements(l), (std::vector<void*>{a, b}));
    GenericList<void*> assigned;
    assigned = copy;
    assigned = assigned;
    EXPECT_EQ(Elements(assigned), (std::vector<void*>{c, a, b}));
    l.Swap(assigned);
    EXPECT_EQ(Elements(l), (std::vector<void*>{c, a, b}));
    EXPECT_EQ(Elements(assigned), (std::vector<void*>{a, b}));
}

}  // namespace ZB_FILE_LOCAL
