/*
 * Tests the item tree of a project document: adding, moving, cloning and deleting items, and the
 * interfaces that hand them out. The main test applies random operations to three documents and,
 * after each step, has CheckDocument compare indices, parent links, reference counts and the ID
 * map with the tree it walks. The other tests pin down single rules with small fixed trees.
 * Reference counts matter throughout: an item in the tree is held once by its parent's list, and
 * what a getter or a clone hands out must be released by the test.
 */
#include "project/document/ProjectDataItem.h"

#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "support/ZoneTest.h"

#include "platform/VRQOsDep.h"
#include "project/document/ProjectDataItemList.h"
#include "project/document/ProjectItemTypes.h"
#include "ProjectTestDocument.h"

namespace ZB_FILE_LOCAL {

// Copies the text and then frees it, so the caller's pointer is dead afterwards and has to be
// filled by another getter before it is used again. A null becomes "<null>" and cannot be mistaken
// for an empty string.
std::u16string Take(char16_t* text) {
    std::u16string out = text ? text : u"<null>";
    ql::vrq::osdep::SystemFreeString(text);
    return out;
}

// Walks the tree: indices, parent links and one reference per list entry;
// the ID map holds exactly the registered tree items; no other item lives.
void CheckDocument(CProjectData const& doc, int step) {
    std::set<CProjectDataItem const*> tree;
    // An explicit work list replaces recursion. A failed ASSERT leaves only this function, which
    // is why the caller wraps it in ASSERT_NO_FATAL_FAILURE.
    std::vector<CProjectDataItem const*> todo{doc.Root()};
    while (!todo.empty()) {
        CProjectDataItem const* at = todo.back();
        todo.pop_back();
        tree.insert(at);
        auto const& children = at->Children();
        for (std::size_t i = 0; i < children.size(); ++i) {
            ASSERT_EQ(children[i]->Parent(), at) << step;
            ASSERT_EQ(children[i]->Index(), static_cast<int32_t>(i)) << step;
            ASSERT_EQ(children[i]->RefCount(), 1u) << step;
            todo.push_back(children[i]);
        }
    }
    // An item that was cut from the tree but never released would still be counted as live and
    // make the two numbers differ.
    ASSERT_EQ(doc.LiveItems(), static_cast<int32_t>(tree.size())) << step;
    for (auto const& [id, item] : doc.ItemMap()) {
        ASSERT_TRUE(tree.count(item)) << "the map holds an item outside the tree at step " << step;
        ASSERT_EQ(item->ID(), id) << step;
    }
    // The ID check above rules out one item under two keys, so with equal sizes exactly one tree
    // item is absent from the map.
    ASSERT_EQ(doc.ItemMap().size(), tree.size() - 1) << "every item but the root is registered, step " << step;
}

// True when item is at or above of.
bool AtOrAbove(CProjectDataItem const* of, CProjectDataItem const* item) {
    // Climbs from of towards the root. In root > a > b, AtOrAbove(b, root) and AtOrAbove(b, b) are
    // true and AtOrAbove(root, b) is false, so the order of the arguments matters.
    for (; of; of = of->Parent())
        if (of == item)
            return true;
    return false;
}

std::vector<CProjectDataItem*> Items(CProjectDataItem* root) {
    std::vector<CProjectDataItem*> all{root};
    // Goes by index because all grows inside the loop, which can invalidate iterators. The result
    // starts with the root and is never empty, so pick can safely take the remainder by its size.
    for (std::size_t i = 0; i < all.size(); ++i)
        for (CProjectDataItem* c : all[i]->Children())
            all.push_back(c);
    return all;
}

using ProjectDataItem = ZoneTest;

TEST_F(ProjectDataItem, RandomisedTreeKeepsIndicesLinksCountsAndTheIdMap) {
    TestDocument docs[3];
    // The fixed seed repeats the same sequence on every run, so the step number in a failure
    // message is enough to find it again.
    std::mt19937 random(108);
    auto pick = [&](std::vector<CProjectDataItem*> const& v) { return v[random() % v.size()]; };
    int refused = 0;
    for (int step = 0; step < 3000; ++step) {
        TestDocument& d = docs[random() % 3];
        // Collected anew at each step, because a delete or a move in the step before can leave old
        // pointers dangling or the order changed.
        std::vector<CProjectDataItem*> const all = Items(d.root());
        CProjectDataItem* const target = pick(all);
        CProjectDataItem* const other = pick(all);
        switch (random() % 7) {
            case 0:
            case 1:
                // Limits growth, but not strictly: with 59 items an imported subtree in case 6 can
                // still carry the count past 60.
                if (all.size() < 60)
                    d.Add(target, u"n");
                break;
            case 2:  // move, or refuse an ancestor
                // Moving an item under itself or under one of its descendants would close a loop
                // in the parent links, so AppendChild has to refuse it.
                if (AtOrAbove(target, other)) {
                    ASSERT_EQ(target->AppendChild(other, nullptr), E_INVALIDARG) << step;
                    ++refused;
                } else {
                    ASSERT_EQ(target->AppendChild(other, nullptr), S_OK) << step;
                }
                break;
            case 3:
            case 4: {
                bool const before = random() % 2;
                // The order of the tests matters. A root has no siblings and gives E_FAIL whatever
                // other is. After that, in root > a > b, putting a beside b is refused because a
                // would become its own child, while putting b beside a is a plain move. An item
                // placed beside itself succeeds.
                HRESULT const expected = !target->Parent() ? E_FAIL
                                         : (other != target && AtOrAbove(target->Parent(), other))
                                             ? E_INVALIDARG
                                             : S_OK;
                HRESULT const r = before ? target->InsertSiblingBefore(other, nullptr)
                                         : target->InsertSiblingAfter(other, nullptr);
                ASSERT_EQ(r, expected) << step;
                break;
            }
            case 5:
                // The root cannot be deleted, so a step that picks it changes nothing.
                if (target->Parent()) {
                    ASSERT_EQ(target->Delete(), S_OK) << step;
                }
                break;
            case 6: {  // import a subtree of another document
                // Picks one of the other two documents: for d at index 1 the sum is 2 or 3, which
                // gives index 2 or 0 and never 1.
                TestDocument& from = docs[(&d - docs + 1 + random() % 2) % 3];
                std::vector<CProjectDataItem*> const source = Items(from.root());
                if (all.size() < 60) {
                    // Target and source item belong to different documents, so neither can be
                    // above the other and even a foreign root is accepted.
                    ASSERT_EQ(target->AppendChild(pick(source), nullptr), S_OK) << step;
                }
                break;
            }
        }
        // Checks all three documents, since an import involves a second one besides d.
        for (TestDocument const& each : docs)
            ASSERT_NO_FATAL_FAILURE(CheckDocument(*each.doc, step));
    }
    // Makes sure the random sequence reached the refusal branch of AppendChild at all; refused
    // sibling inserts are not counted.
    EXPECT_GT(refused, 0);
}

TEST_F(ProjectDataItem, AppendingAnAncestorOrItselfIsRefused) {
    TestDocument d;
    CProjectDataItem* a = d.Add(d.root(), u"a");
    CProjectDataItem* b = d.Add(a, u"b");
    EXPECT_EQ(b->AppendChild(a, nullptr), E_INVALIDARG);
    EXPECT_EQ(b->AppendChild(b, nullptr), E_INVALIDARG);
    EXPECT_EQ(b->AppendChild(d.root(), nullptr), E_INVALIDARG);
    // The new sibling would go into the list of b's parent, which is a, so a would end up beneath
    // itself.
    EXPECT_EQ(b->InsertSiblingAfter(a, nullptr), E_INVALIDARG);
    EXPECT_EQ(b->Parent(), a);
}

TEST_F(ProjectDataItem, EdgeCases) {
    TestDocument d;
    d.doc->SetPathText(ql::vrq::WideString(u"/c/projects/Demo.zbproj"));
    CProjectDataItem* root = d.root();
    CProjectDataItem* a = d.Add(root, u"a");
    CProjectDataItem* b = d.Add(root, u"b");
    CProjectDataItem* grand = d.Add(a, u"g");

    EXPECT_EQ(root->Delete(), E_FAIL);
    // The item g is a grandchild, and DeleteChild takes direct children only.
    EXPECT_EQ(root->DeleteChild(grand), E_INVALIDARG);
    EXPECT_EQ(root->DeleteChild(nullptr), E_POINTER);
    // Both setters report success on the root, yet the label read back is still the file name
    // taken from the document's path.
    EXPECT_EQ(root->SetLabel(u"renamed"), S_OK);
    EXPECT_EQ(root->SetURL(u"/elsewhere"), S_OK);
    char16_t* text = nullptr;
    EXPECT_EQ(root->GetLabel(&text), S_OK);
    EXPECT_EQ(Take(text), u"Demo.zbproj");
    // Points text at itself as a recognisable value, so that any write by the failing getter would
    // show.
    text = reinterpret_cast<char16_t*>(&text);
    EXPECT_EQ(a->GetURL(&text), E_INVALIDARG);
    EXPECT_EQ(text, reinterpret_cast<char16_t*>(&text)) << "untouched";
    EXPECT_EQ(a->SetURL(u"x.vi"), S_OK);
    EXPECT_EQ(a->GetURL(&text), S_OK);
    EXPECT_EQ(Take(text), u"x.vi");

    // Starts as a non-null value to prove that the getter stores null when it answers S_FALSE.
    IzbProjectDataItem* out = reinterpret_cast<IzbProjectDataItem*>(&out);
    EXPECT_EQ(grand->GetFirstChild(&out), S_FALSE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(b->GetNextSibling(&out), S_FALSE);
    EXPECT_EQ(a->GetPreviousSibling(&out), S_FALSE);
    EXPECT_EQ(root->GetNextSibling(&out), S_FALSE);
    EXPECT_EQ(grand->HasChildren(), S_FALSE);
    EXPECT_EQ(a->GetNextSibling(&out), S_OK);
    EXPECT_EQ(out, static_cast<IzbProjectDataItem*>(b));
    // GetNextSibling hands out a reference of its own, which has to be given back.
    out->Release();
    EXPECT_EQ(a->GetParent(nullptr), E_POINTER);
    EXPECT_EQ(a->GetType(nullptr), E_POINTER);
    EXPECT_EQ(a->QueryInterface(IID_IzbProjectData, reinterpret_cast<void**>(&out)), E_NOINTERFACE);

    EXPECT_EQ(a->PersistingChildren(), S_OK);
    a->SetPersistingChildren(0);
    EXPECT_EQ(a->PersistingChildren(), S_FALSE);

    EXPECT_EQ(a->InsertSiblingBefore(a, nullptr), S_OK) << "before itself changes nothing";
    EXPECT_EQ(a->Index(), 0);
    CProjectDataItem* fresh = nullptr;
    d.doc->NewItem(kzbItem, &fresh);
    EXPECT_EQ(b->InsertSiblingAfter(fresh, nullptr), S_OK);
    EXPECT_EQ(fresh->Index(), 2);
    // Until here fresh is held twice, by NewItem's caller and by the tree. After the release the
    // tree's reference keeps it alive, so it can still be used below.
    fresh->Release();
    EXPECT_EQ(fresh->RefCount(), 1u);
    EXPECT_EQ(root->DeleteChild(a), S_OK);
    EXPECT_EQ(b->Index(), 0);
    EXPECT_EQ(fresh->Index(), 1);
}

TEST_F(ProjectDataItem, MovingKeepsTheReferenceCount) {
    TestDocument d;
    CProjectDataItem* a = d.Add(d.root(), u"a");
    CProjectDataItem* b = d.Add(d.root(), u"b");
    CProjectDataItem* moved = d.Add(a, u"m");
    // Stands behind m in a's list, so taking m out must renumber it from 1 to 0.
    d.Add(a, u"after");
    EXPECT_EQ(b->AppendChild(moved, nullptr), S_OK);
    EXPECT_EQ(moved->RefCount(), 1u);
    EXPECT_EQ(moved->Parent(), b);
    EXPECT_EQ(a->Children().size(), 1u);
    EXPECT_EQ(a->Children()[0]->Index(), 0);
}

TEST_F(ProjectDataItem, ClonesGetFreshIds) {
    TestDocument d;
    CProjectDataItem* a = d.Add(d.root(), u"a");
    a->SetClass(u"VI");
    a->SetAttribute(u"URL", u"a.vi");
    a->SetIntegerProperty(u"n", 5, 1);
    CProjectDataItem* child = d.Add(a, u"c");

    IzbProjectDataItem* shallow = nullptr;
    // With 0 the clone takes the label and the class but neither properties nor children, and it
    // belongs to no parent. With 1, further down, it takes those as well, and the cloned child
    // gets a new ID too.
    ASSERT_EQ(a->Clone(0, &shallow), S_OK);
    CProjectDataItem* s = CProjectDataItem::From(shallow);
    EXPECT_NE(s->ID(), a->ID());
    EXPECT_EQ(s->Label(), a->Label());
    EXPECT_EQ(s->HasChildren(), S_FALSE);
    EXPECT_EQ(s->HasProperty(u"n"), S_FALSE);
    EXPECT_EQ(s->Parent(), nullptr);
    char16_t* text = nullptr;
    EXPECT_EQ(s->GetClass(&text), S_OK);
    // The class was set as the word VI but is read back as the ID of that type's row.
    EXPECT_EQ(Take(text), projtypes::RowID(projtypes::kVI).toString().units());
    shallow->Release();

    IzbProjectDataItem* deep = nullptr;
    ASSERT_EQ(a->Clone(1, &deep), S_OK);
    CProjectDataItem* c = CProjectDataItem::From(deep);
    ASSERT_EQ(c->Children().size(), 1u);
    EXPECT_NE(c->Children()[0]->ID(), child->ID());
    EXPECT_EQ(d.doc->FindItem(child->ID()), child) << "the source keeps its entry";
    int32_t n = 0;
    EXPECT_EQ(c->GetIntegerProperty(u"n", &n), S_OK);
    EXPECT_EQ(n, 5);
    deep->Release();

    a->SetClass(u"Nothing Known");
    EXPECT_EQ(a->GetClass(&text), S_OK);
    // An unknown class name is no error for GetClass; it reads back as the null ID.
    EXPECT_EQ(Take(text), u"{00000000-0000-0000-0000-000000000000}");
}

TEST_F(ProjectDataItem, ListsAndInterfaces) {
    TestDocument d;
    CProjectDataItem* a = d.Add(d.root(), u"a");
    d.Add(d.root(), u"b");
    IzbProjectDataItemList* list = nullptr;
    ASSERT_EQ(d.root()->GetChildren(&list), S_OK);
    // The list holds a reference to its items: one from the tree and one from the list make 2. The
    // count returns to 1 once node and list are both released.
    EXPECT_EQ(a->RefCount(), 2u);
    int32_t size = 0;
    EXPECT_EQ(list->GetSize(&size), S_OK);
    EXPECT_EQ(size, 2);
    IzbProjectDataItem* node = nullptr;
    EXPECT_EQ(list->GetNode(-1, &node), E_INVALIDARG);
    EXPECT_EQ(list->GetNode(2, &node), E_INVALIDARG);
    EXPECT_EQ(list->GetNode(0, &node), S_OK);
    EXPECT_EQ(node, static_cast<IzbProjectDataItem*>(a));
    node->Release();
    list->Release();
    EXPECT_EQ(a->RefCount(), 1u);

    IzbProjectPropertyBag* bag = nullptr;
    ASSERT_EQ(a->QueryInterface(IID_IzbProjectPropertyBag, reinterpret_cast<void**>(&bag)), S_OK);
    EXPECT_EQ(bag->SetBooleanProperty(u"b", 1, 1), S_OK);
    EXPECT_EQ(a->HasProperty(u"b"), S_OK) << "one object behind both faces";
    bag->Release();
    IzbProjectData* doc = nullptr;
    EXPECT_EQ(a->GetDocument(&doc), S_OK);
    EXPECT_EQ(doc, static_cast<IzbProjectData*>(d.doc));
    doc->Release();
}

TEST_F(ProjectDataItem, PersistentPathsFindTheirItems) {
    TestDocument d;
    CProjectDataItem* a = d.Add(d.root(), u"a/b");
    CProjectDataItem* twin1 = d.Add(a, u"twin");
    CProjectDataItem* twin2 = d.Add(a, u"twin");
    // The classes must be set before the path is taken, because the two items share label and
    // parent and only the type tells them apart.
    twin1->SetClass(u"VI");
    twin2->SetClass(u"Folder");
    char16_t* text = nullptr;
    ASSERT_EQ(twin2->GetPersistentID(&text), S_OK);
    std::u16string const path = Take(text);
    // The slash inside the label is escaped with a backslash so that it does not split the step.
    // That label is unique among its siblings and needs no condition, while the twin needs both
    // label and type.
    EXPECT_EQ(path, u"/a\\/b/Item[@Label='twin' and @Type='Folder']");
    EXPECT_EQ(d.doc->FindItemByPath(ql::vrq::WideString(path)), twin2);
    EXPECT_EQ(d.doc->FindItemByPath(ql::vrq::WideString(u"/")), d.root());
    EXPECT_EQ(d.doc->FindItemByPath(ql::vrq::WideString(u"/missing")), nullptr);
}

TEST_F(ProjectDataItem, ElementNames) {
    EXPECT_EQ(ElementNameToDataType(u"qldna:ProjectFile"), kzbProject);
    EXPECT_EQ(ElementNameToDataType(u"UDClass"), kzbZBClass);
    // A mere beginning of a known name such as Item must not match.
    EXPECT_EQ(ElementNameToDataType(u"I"), kzbInvalid);
    EXPECT_EQ(ElementNameToDataType(nullptr), kzbInvalid);
    // Wrapped in a string so that the characters are compared and not the pointers. Two element
    // names lead to this kind, but it is written as ZBClass.
    EXPECT_EQ(std::u16string(DataTypeToElementName(kzbZBClass)), u"ZBClass");
    EXPECT_EQ(std::u16string(DataTypeToElementName(9)), u"Invalid");
}

}  // namespace ZB_FILE_LOCAL
