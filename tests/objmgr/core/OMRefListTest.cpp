// Counted lists: positions of inserts and removals, the references the list
// holds, and the order in which it lets its elements go.
#include "objmgr/core/OMRefList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objmgr/core/OMRefType.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// An entity that writes its name into a log when it goes.
class Item final : public IOMRefType {
public:
    // The log is borrowed, not owned, and must outlive the item because the destructor writes to
    // it.
    Item(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}

private:
    // Private, so an item can be neither deleted directly nor put on the stack: it goes when
    // Release takes its count to 0.
    ~Item() override { m_log->push_back(m_name); }
    std::string m_name;
    std::vector<std::string>* m_log;
};

using List = OMRefList<Item*>;

// Copies bare pointers and takes no references, so comparing contents does not disturb the counts
// under test.
std::vector<Item*> Elements(List const& l) {
    return std::vector<Item*>(l.begin(), l.end());
}

class OMRefListTest : public ::testing::Test {
protected:
    // The item comes with the creator's count of 1, which the test must release itself.
    Item* Make(char const* name) { return new Item(name, &m_gone); }
    std::vector<std::string> m_gone;
};

TEST_F(OMRefListTest, InsertsAppendPastTheEndAndDeletesOfTheEndTakeTheLast) {
    Item* a = Make("a");
    Item* b = Make("b");
    Item* c = Make("c");
    {
        List l;
        EXPECT_EQ(l.Insert(a, 0), mgNoErr) << "index 0 of an empty list appends";
        EXPECT_EQ(l.Insert(b, 1), mgNoErr) << "index 1 of a one-element list appends";
        EXPECT_EQ(l.Insert(c, 0), mgNoErr);
        EXPECT_EQ(Elements(l), (std::vector<Item*>{c, a, b}));
        // The list is now c, a, b, a, with the same item in two slots.
        EXPECT_EQ(l.Insert(a, List::kEnd), mgNoErr);
        EXPECT_EQ(l.Insert(a, -1), mgArgErr);
        EXPECT_EQ(a->RefCount(), 3) << "held twice by the list, once by the creator";
        // Item a sits at 1 and 3, and the first position is returned.
        EXPECT_EQ(l.IndexOf(a), 1);
        // For Insert, kEnd means the place after the last element; for Delete it means the last
        // element itself.
        EXPECT_EQ(l.Delete(List::kEnd), mgNoErr);
        EXPECT_EQ(Elements(l), (std::vector<Item*>{c, a, b}));
        EXPECT_EQ(a->RefCount(), 2);
        EXPECT_EQ(l.Delete(-1), mgArgErr);
        EXPECT_EQ(l.Delete(3), mgArgErr);
        EXPECT_EQ(l.Get(3), nullptr);
        EXPECT_EQ(l.Get(-1), nullptr);
        // The list's reference to c is dropped, which leaves the creator's, and b is now held in
        // two slots.
        EXPECT_EQ(l.Replace(0, b), mgNoErr);
        EXPECT_EQ(Elements(l), (std::vector<Item*>{b, a, b}));
        EXPECT_EQ(c->RefCount(), 1);
        EXPECT_EQ(l.Replace(5, c), mgArgErr);
        Item* d = Make("d");
        EXPECT_EQ(l.Remove(d), mgArgErr) << "an absent element";
        EXPECT_EQ(d->RefCount(), 1) << "nothing released";
        d->Release();
        // Takes out the first match and leaves the other b in place.
        EXPECT_EQ(l.Remove(b), mgNoErr);
        EXPECT_EQ(Elements(l), (std::vector<Item*>{a, b}));
        a->Release();
        b->Release();
        c->Release();
        EXPECT_EQ(m_gone, (std::vector<std::string>{"d", "c"})) << "the list keeps a and b alive";
        // Emptied so that the check after the block sees nothing but what the list's destructor
        // released.
        m_gone.clear();
    }
    EXPECT_EQ(m_gone, (std::vector<std::string>{"a", "b"})) << "the list released its last references";
}

TEST_F(OMRefListTest, EmptyListsRefuseTheLastElement) {
    List l;
    EXPECT_EQ(l.Delete(List::kEnd), mgArgErr);
    EXPECT_EQ(l.Replace(List::kEnd, nullptr), mgArgErr);
    EXPECT_EQ(l.Get(List::kEnd), nullptr);
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.Append(nullptr), mgNoErr) << "a null element is held without reference";
    EXPECT_EQ(l.Count(), 1);
}

TEST_F(OMRefListTest, DestructionReleasesFromTheFirstToTheLast) {
    {
        List l;
        for (char const* name : {"first", "second", "third"}) {
            Item* i = Make(name);
            l.Append(i);
            // Gives up the creator's count at once, so the list holds the last reference and the
            // log shows its release order.
            i->Release();
        }
    }
    EXPECT_EQ(m_gone, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(OMRefListTest, CopiesTakeTheirOwnReferencesAndAssignmentIsRefused) {
    Item* a = Make("a");
    Item* b = Make("b");
    List l;
    l.Append(a);
    l.Append(b);
    {
        List copy(l);
        EXPECT_EQ(a->RefCount(), 3);
        List other;
        other.Append(b);
        EXPECT_EQ(other.Copy(l), mgNoErr);
        EXPECT_EQ(Elements(other), Elements(l));
        // Creator, l, copy and other make 4. Had other kept its earlier reference, the count would
        // be 5.
        EXPECT_EQ(b->RefCount(), 4) << "the copy dropped its own reference first";
        // Copying a list onto itself is accepted, and a's count of 2 after the block shows that no
        // reference was gained or lost.
        EXPECT_EQ(other.Copy(other), mgNoErr);
        CapturedReports reports;
        List assigned;
        // Assignment reports and leaves the target empty; Copy is the call that transfers
        // elements.
        assigned = l;
        EXPECT_EQ(assigned.Count(), 0) << "nothing changed";
        EXPECT_TRUE(reports.contains("Operator = not allowed class OMRefList"));
        EXPECT_EQ(reports.last().level, kDWarn);
        EXPECT_EQ(reports.last().file, "editor/ZBInstantiations");
    }
    EXPECT_EQ(a->RefCount(), 2);
    EXPECT_EQ(l.DeleteAll(), mgNoErr);
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(a->RefCount(), 1);
    // The creator's counts still keep both items alive here, so the two releases must lower the
    // number by exactly 2.
    int32_t const live = IOMRefType::LiveCount();
    a->Release();
    b->Release();
    EXPECT_EQ(IOMRefType::LiveCount(), live - 2);
}

}  // namespace ZB_FILE_LOCAL
