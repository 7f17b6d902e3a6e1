/*
 * Checks the document object: its root, interfaces, version, plugin versions, type aliases,
 * observers, and lookup of items by ID or path. Tests that need a filled document use
 * TestDocument, while HeldDocument stands for one without a root. Changes to the document mark it
 * dirty and send event 3 to its observers, but not while notification is switched off. Several
 * setters answer S_OK even when they keep the old value, so the tests read the state back instead
 * of relying on the result code.
 */
#include "project/document/ProjectData.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/VRQOsDep.h"
#include "project/document/ProjectDocument.h"
#include "support/ZoneTest.h"
#include "ProjectTestDocument.h"
#include "ProjectXmlTestSupport.h"

using ProjectDocumentTest = ZoneTest;

TEST_F(ProjectDocumentTest, NewDocumentHasAProjectRootWithIdAndOldestVersion) {
    IzbProjectData* doc = nullptr;
    ASSERT_EQ(NewProjectDocument(&doc), S_OK);
    CProjectData* const d = Impl(doc);
    CProjectDataItem* const root = d->Root();
    ASSERT_NE(root, nullptr);
    _zbProjectDataType kind;
    EXPECT_EQ(doc->GetType(&kind), S_OK);
    EXPECT_EQ(kind, kzbProject);
    ql::vrq::WideString text;
    EXPECT_EQ(root->GetAttribute(u"Type", &text), S_OK);
    EXPECT_EQ(text.units(), u"Project");
    EXPECT_FALSE(root->ID().isNull());
    EXPECT_EQ(d->FindItem(root->ID()), root);
    EXPECT_EQ(root->GetAttribute(u"ZBVersion", &text), S_OK);
    // The version attribute holds hexadecimal digits without a prefix, hence the base 16.
    EXPECT_EQ(ql::vrq::osdep::StringToUInt32(text, 16), gZBVersionOldestCompatible);
    EXPECT_TRUE(d->NotificationOn());
    EXPECT_FALSE(d->IsDirty());

    void* face = nullptr;
    // All three IDs must give the same address, as COM identity requires for IUnknown. A
    // successful query adds a reference, which the Release in the loop gives back; otherwise the
    // counts checked at the end would be off.
    for (IID const* iid : {&IID_IUnknown, &IID_IzbProjectData, &IID_IzbProjectData2}) {
        ASSERT_EQ(doc->QueryInterface(*iid, &face), S_OK);
        EXPECT_EQ(face, static_cast<void*>(static_cast<IzbProjectData2*>(d)));
        doc->Release();
    }
    // face still holds the address from the loop, so the null check proves that a refused query
    // clears the output.
    EXPECT_EQ(doc->QueryInterface(IID_IzbProjectDataItem, &face), E_NOINTERFACE);
    EXPECT_EQ(face, nullptr);
    EXPECT_EQ(IID_IzbProjectData2.toString().units(), u"{C45DA986-275F-4F68-A82F-040415D6E789}");
    EXPECT_EQ(IID_IzbProjectData.toString().units(), u"{7B30683C-E139-4CC9-AC35-02EC0C207764}");
    EXPECT_EQ(doc->AddRef(), 2u);
    EXPECT_EQ(doc->Release(), 1u);
    // This drops the last reference, so doc, d and root must not be used after it.
    EXPECT_EQ(doc->Release(), 0u);
}

TEST_F(ProjectDocumentTest, GetVersionCases) {
    struct Case {
        char16_t const* text;  // null: no attribute
        uint32_t version;
        bool dirty;
    };
    // A missing attribute yields the default, writes it into the root and so makes the document
    // dirty with one event 3. A present one is just read: "8208002" as the hexadecimal number
    // 0x08208002, while the dotted "8.2.1" goes through another conversion and is not rewritten.
    Case const cases[] = {
        {nullptr, 0x08208000u, true}, {u"8.2.1", 0x08006125u, false}, {u"8208002", 0x08208002u, false},
        {u"8208000", 0x08208000u, false}};
    for (Case const& c : cases) {
        TestDocument d;
        if (c.text)
            d.root()->SetAttribute(u"ZBVersion", c.text);
        // Setting the attribute above is itself a change. The dirty flag is cleared and the
        // observer added only now, so that what they show comes from GetVersion alone.
        d.doc->SetDirty(0);
        RecordingObserver observer;
        d.doc->AddObserver(&observer);
        uint32_t version = 0;
        EXPECT_EQ(d.doc->GetVersion(&version), S_OK);
        EXPECT_EQ(version, c.version);
        EXPECT_EQ(d.doc->IsDirty(), c.dirty);
        EXPECT_EQ(observer.events, c.dirty ? std::vector<uint32_t>{3} : std::vector<uint32_t>{});
        ql::vrq::WideString text;
        EXPECT_EQ(d.root()->GetAttribute(u"ZBVersion", &text), S_OK) << "written when missing";
    }
    // Without a root there is no attribute to read or write, and the oldest compatible version is
    // still returned with S_OK.
    HeldDocument empty;
    uint32_t version = 0;
    EXPECT_EQ(empty.doc->GetVersion(&version), S_OK);
    EXPECT_EQ(version, gZBVersionOldestCompatible);
    EXPECT_EQ(empty.doc->GetVersion(nullptr), E_POINTER);
}

TEST_F(ProjectDocumentTest, PluginVersionsKeepOneRecordPerNameInFirstPlace) {
    TestDocument d;
    uint32_t version = 0;
    // An unknown plugin gives S_FALSE, which SUCCEEDED accepts, and overwrites the 0 with
    // 0xFFFFFFFF. Callers must compare with S_OK or check for that value.
    EXPECT_EQ(d.doc->GetPluginVersion(u"none", &version), S_FALSE);
    EXPECT_EQ(version, 0xFFFFFFFFu);
    EXPECT_EQ(d.doc->SetPluginVersion(u"a", 1), S_OK);
    EXPECT_EQ(d.doc->SetPluginVersion(u"b", 2), S_OK);
    // Setting "a" again updates its record in place: it stays at index 0 with version 3 and the
    // size stays 2, although three changes are counted.
    EXPECT_EQ(d.doc->SetPluginVersion(u"a", 3), S_OK);
    ASSERT_EQ(d.doc->PluginVersions().size(), 2u);
    EXPECT_EQ(d.doc->PluginVersions()[0].name.units(), u"a");
    EXPECT_EQ(d.doc->PluginVersions()[0].version, 3u);
    EXPECT_EQ(d.doc->GetPluginVersion(u"a", &version), S_OK);
    EXPECT_EQ(version, 3u);
    EXPECT_EQ(d.doc->changes, 3) << "each record counts as a change";
}

TEST_F(ProjectDocumentTest, TypeAliasesAreNeverOverwrittenEitherWay) {
    TestDocument d;
    ql::vrq::Guid const g1 = ql::vrq::Guid::make(), g2 = ql::vrq::Guid::make(), g3 = ql::vrq::Guid::make();
    // Gives "-" for a type without an alias, so that both outcomes compare as text.
    auto alias = [&](ql::vrq::Guid const& g) {
        ql::vrq::WideString const* a = d.doc->AliasOf(g);
        return a ? a->units() : u"-";
    };
    // Gives the null Guid for an alias that no type holds.
    auto type = [&](char16_t const* a) {
        ql::vrq::Guid const* g = d.doc->TypeOfAlias(ql::vrq::WideString(a));
        return g ? *g : ql::vrq::Guid();
    };
    // The first definition wins on both sides: g1 keeps "one" when offered "other", and g2 cannot
    // take "one" from g1. Both refused calls still answer S_OK and must leave no half entry, which
    // is why "other" is looked up too.
    EXPECT_EQ(d.doc->DefineTypeAlias(g1, u"one"), S_OK);
    EXPECT_EQ(d.doc->DefineTypeAlias(g1, u"other"), S_OK);
    EXPECT_EQ(d.doc->DefineTypeAlias(g2, u"one"), S_OK);
    EXPECT_EQ(alias(g1), u"one");
    EXPECT_EQ(alias(g2), u"-");
    EXPECT_EQ(type(u"one"), g1);
    EXPECT_EQ(type(u"other"), ql::vrq::Guid());
    // Undefining a type that has no alias succeeds and must not release "one", which still belongs
    // to g1.
    EXPECT_EQ(d.doc->UndefineTypeAlias(g2), S_OK) << "g2 never got an alias";
    EXPECT_EQ(d.doc->DefineTypeAlias(g2, u"two"), S_OK);
    EXPECT_EQ(d.doc->UndefineTypeAlias(g1), S_OK);
    EXPECT_EQ(alias(g1), u"-");
    // "one" is free at this point, but g2 already has "two" and keeps it. The refused call must
    // not reserve "one", or g3 could not take it below.
    EXPECT_EQ(d.doc->DefineTypeAlias(g2, u"one"), S_OK);
    EXPECT_EQ(alias(g2), u"two");
    EXPECT_EQ(d.doc->DefineTypeAlias(g3, u"one"), S_OK);
    EXPECT_EQ(type(u"one"), g3) << "free again after the undefine";
    EXPECT_EQ(d.doc->DefineTypeAlias(g1, nullptr), E_POINTER);
}

TEST_F(ProjectDocumentTest, ObserversAreASetAndHearOnlyWhileNotificationIsOn) {
    TestDocument d;
    RecordingObserver a, b;
    EXPECT_EQ(d.doc->RemoveObserver(&a), E_INVALIDARG);
    EXPECT_EQ(d.doc->AddObserver(&a), S_OK);
    EXPECT_EQ(d.doc->AddObserver(&a), S_OK);
    EXPECT_EQ(d.doc->AddObserver(&b), S_OK);
    EXPECT_EQ(d.doc->RemoveObserver(&b), S_OK);
    EXPECT_EQ(d.doc->AddObserver(nullptr), E_POINTER);
    d.root()->SetAttribute(u"Note", u"x");
    // Observers are kept by identity: adding the same one twice gives one event, and a single
    // removal takes it out completely.
    EXPECT_EQ(a.events, std::vector<uint32_t>{3}) << "added twice, told once";
    EXPECT_EQ(d.doc->RemoveObserver(&a), S_OK);
    EXPECT_EQ(d.doc->RemoveObserver(&a), E_INVALIDARG) << "removed once, gone";
    d.doc->AddObserver(&b);
    // With notification off, a change neither reaches the observer nor sets the dirty flag, and so
    // it would not be noticed as unsaved.
    d.doc->EnableObserverNotification(0);
    d.doc->SetDirty(0);
    d.root()->SetAttribute(u"Note", u"y");
    EXPECT_TRUE(b.events.empty());
    EXPECT_FALSE(d.doc->IsDirty()) << "changes while notification is off do not count";
}

TEST_F(ProjectDocumentTest, ItemsByPersistentId) {
    TestDocument d;
    CProjectDataItem* const slash = d.Add(d.root(), u"a/b");
    CProjectDataItem* const twin1 = d.Add(d.root(), u"t");
    CProjectDataItem* const twin2 = d.Add(d.root(), u"t");
    // The twins share the label "t" and differ in type, so a path needs the type to pick the
    // second one.
    twin1->SetClass(u"VI");
    twin2->SetClass(u"Folder");
    struct Case {
        char16_t const* id;
        CProjectDataItem* item;
    };
    // Both "/" and the empty text mean the root. In the path a slash inside a label is written as
    // \/, so /a\/b is one step to the item "a/b" and not two steps. A label shared by twins finds
    // the one added first unless @Type selects another.
    Case const cases[] = {{u"/", d.root()},
                          {u"", d.root()},
                          {u"/a\\/b", slash},
                          {u"/Item[@Label='t' and @Type='Folder']", twin2},
                          {u"/Item[@Label='t' and @Type='VI']", twin1},
                          {u"/Item[@Label='t']", twin1},
                          {u"/missing", nullptr},
                          {u"/a\\/b/below", nullptr}};
    for (Case const& c : cases) {
        // The output starts as a non-null address, so the failing cases prove that it is set to
        // null.
        IzbProjectDataItem* item = reinterpret_cast<IzbProjectDataItem*>(&item);
        EXPECT_EQ(d.doc->GetItemByPersistentID(c.id, &item), c.item ? S_OK : E_FAIL)
            << ql::vrq::WideToUtf8(ql::vrq::WideString(c.id)).c_str();
        EXPECT_EQ(item, c.item ? static_cast<IzbProjectDataItem*>(c.item) : nullptr);
        // A found item comes with a reference that the caller must release.
        if (item)
            item->Release();
    }
    IzbProjectDataItem* item = nullptr;
    EXPECT_EQ(d.doc->GetItemByPersistentID(u"/", nullptr), E_POINTER);
    EXPECT_EQ(d.doc->GetItemByID(twin1->ID(), &item), S_OK);
    EXPECT_EQ(item, static_cast<IzbProjectDataItem*>(twin1));
    item->Release();
}

// Labels that the persistent path could not tell apart before: each path
// made for the item finds that item again.
TEST_F(ProjectDocumentTest, PersistentPathsOfAwkwardLabelsFindTheirItems) {
    struct Case {
        char16_t const* label;
        char16_t const* type;
        bool twin;  // a sibling with the same label and another type
        char16_t const* path;
    };
    // A slash in a label gets a backslash before it. A backslash is doubled where it could be
    // taken for an escape, at the end or before a slash, so a\/b becomes a\\\/b. In mid\dle it
    // stays single because an ordinary letter follows. Quotes and text that looks like a selector
    // pass through unchanged.
    Case const cases[] = {
        {u"ends\\", u"VI", false, u"/ends\\\\"},
        {u"a\\/b", u"VI", false, u"/a\\\\\\/b"},
        {u"mid\\dle", u"VI", false, u"/mid\\dle"},
        {u"x@Label='y'", u"VI", false, u"/x@Label='y'"},
        {u"Item[@Label='q']", u"VI", false, u"/Item[@Label='q']"},
        {u"it's", u"VI", true, u"/it's"},
        {u"t", u"V'I", true, u"/t"},
        {u"ends/", u"VI", false, u"/ends\\/"},
    };
    for (Case const& c : cases) {
        TestDocument d;
        CProjectDataItem* const item = d.Add(d.root(), c.label);
        item->SetClass(c.type);
        if (c.twin) {
            // The twin is added second. The path made for the item is the plain label, without a
            // type, and it resolves to the first match.
            CProjectDataItem* const other = d.Add(d.root(), c.label);
            other->SetClass(u"Other");
        }
        std::string const label = ql::vrq::WideToUtf8(ql::vrq::WideString(c.label)).c_str();
        EXPECT_EQ(item->GetItemPath().units(), c.path) << label;
        EXPECT_EQ(d.doc->FindItemByPath(item->GetItemPath()), item) << label;
    }
    // An ID without the leading "/" keeps its first letter.
    TestDocument d;
    CProjectDataItem* const abc = d.Add(d.root(), u"abc");
    EXPECT_EQ(d.doc->FindItemByPath(ql::vrq::WideString(u"abc")), abc);
}

TEST_F(ProjectDocumentTest, CreateItemAndRootArguments) {
    TestDocument d;
    IzbProjectDataItem* item = nullptr;
    EXPECT_EQ(d.doc->CreateItem(u"VI", u"x.vi", &item), S_OK);
    // The new item has no parent and a reference count of 1 held by the caller, so the Release
    // below is the one that ends it.
    CProjectDataItem* const made = CProjectDataItem::From(item);
    EXPECT_EQ(made->Label().units(), u"x.vi");
    EXPECT_EQ(made->Parent(), nullptr) << "not placed";
    EXPECT_EQ(made->RefCount(), 1u);
    item->Release();
    EXPECT_EQ(d.doc->CreateItem(nullptr, u"x", &item), E_POINTER);
    // For the root functions a null argument gives E_NOTIMPL, unlike the E_POINTER of CreateItem.
    EXPECT_EQ(d.doc->GetRoot(nullptr), E_NOTIMPL);
    EXPECT_EQ(d.doc->SetRoot(nullptr), E_NOTIMPL);
    HeldDocument bare;
    // A document without a root answers E_FAIL and clears the output. GetType fails as well, so
    // the kind of a document depends on its having a root.
    EXPECT_EQ(bare.doc->GetRoot(&item), E_FAIL);
    EXPECT_EQ(item, nullptr);
    _zbProjectDataType kind;
    EXPECT_EQ(bare.doc->GetType(&kind), E_FAIL);
}
