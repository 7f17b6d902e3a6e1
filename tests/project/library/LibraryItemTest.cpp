/*
 * Builds libraries in memory and checks their items: type codes, order in a folder, scope, texts,
 * deferred updates, link references and deletion. The fixtures stack up: Ordering makes a library
 * with one folder in its contents folder, and Members adds a loader that counts its calls and a
 * helper that creates items through the folder's own creators. Counts of live items and references
 * prove deletions that a pointer could not show. An item that sits in a folder goes with that
 * folder, so plain delete is kept for items that were taken out or not inserted.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "LibraryGraphSupport.h"
#include "data/core/DataBuiltInTDs.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "project/document/ProjectItemTypes.h"
#include "project/document/ProjectStringHell.h"
#include "project/library/CRecurseZBLib.h"
#include "project/library/LibraryUpdateDeferral.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using LibraryItems = LibraryGraphTest;
using Scope = LibraryItem::Scope;

ql::vrq::Guid const kNoGuid{};

// GetCString may give null, from which a std::string must not be built, so null becomes the empty
// text.
std::string NameOf(LibraryItem const* item) {
    CProjectStringHell name;
    item->GetSimpleName(&name);
    return name.GetCString() ? name.GetCString() : "";
}

TEST_F(LibraryItems, TypeCodesAreExactForIsAndFollowTheBasesForInheritsFrom) {
    ZBLibrary* const lib = MakeLibrary({"L.zbl"});
    // These items live on the stack and know the library, but they are not added to a folder,
    // which would otherwise delete them a second time.
    LibraryFolder folder(lib, CProjectStringHell("f"), kNoGuid);
    PropertyFolder property(lib, CProjectStringHell("p"), kNoGuid);
    LibraryNonFileItem nonFile(lib, CProjectStringHell("n"), kNoGuid);
    LibraryFileItem file(lib, kNoGuid);
    LibrarySubLibItem sub(lib, kNoGuid, LibraryItem::kScopeNone);
    LibraryVIItem vi(lib, kNoGuid);
    PropertyVIItem propertyVI(lib, kNoGuid);
    using T = LibItemType;
    // accepts holds the item's own type and its bases. A property folder also inherits from
    // kFolder, so code that means plain folders has to ask Is; a property VI shares kAbstractVI
    // with a VI but is no kVI.
    struct Case {
        LibraryItem const* item;
        T type;
        std::set<T> accepts;
    } const cases[] = {
        {&folder, T::kFolder, {T::kFolder, T::kItem}},
        {&property, T::kPropertyFolder, {T::kPropertyFolder, T::kFolder, T::kItem}},
        {&nonFile, T::kNonFile, {T::kNonFile, T::kItem}},
        {&file, T::kFile, {T::kFile, T::kDoc, T::kItem}},
        {&sub, T::kSubLib, {T::kSubLib, T::kDoc, T::kItem}},
        {&vi, T::kVI, {T::kVI, T::kAbstractVI, T::kDoc, T::kItem}},
        {&propertyVI, T::kPropertyVI, {T::kPropertyVI, T::kAbstractVI, T::kDoc, T::kItem}},
    };
    T const all[] = {T::kItem, T::kFolder, T::kPropertyFolder, T::kNonFile, T::kDoc,
                     T::kFile, T::kSubLib, T::kAbstractVI, T::kVI, T::kPropertyVI};
    for (Case const& c : cases) {
        EXPECT_EQ(c.item->GetType(), c.type);
        // Trying each type against each item also catches a type accepted by mistake: 7 items by
        // 10 types.
        for (T t : all) {
            EXPECT_EQ(c.item->InheritsFrom(t), c.accepts.count(t) == 1) << static_cast<uint32_t>(t);
            EXPECT_EQ(c.item->Is(t), t == c.type) << static_cast<uint32_t>(t);
        }
    }
    EXPECT_EQ(static_cast<uint32_t>(T::kFolder), 0x4C42464Cu);
    EXPECT_EQ(sub.GetScope(nullptr), LibraryItem::kScopePublic) << "a sub-library item without a scope is public";
}

// A folder with children made detached and appended in order.
class Ordering : public LibraryItems {
protected:
    // The base fixture runs first because MakeLibrary needs its context and link graph.
    void SetUp() override {
        LibraryItems::SetUp();
        m_lib = MakeLibrary({"L.zbl"});
        // Given a folder instead of the library, the constructor puts the new folder into it at
        // once, so no AddItem follows.
        m_folder = new LibraryFolder(m_lib->GetContentsFolder(), CProjectStringHell("top folder"), kNoGuid);
    }
    // The folder is made detached: a test has to add it to a folder or delete it. The same holds
    // for Member below.
    LibraryFolder* Folder(char const* name) { return new LibraryFolder(m_lib, CProjectStringHell(name), kNoGuid); }
    LibraryItem* Member(char const* name) { return new LibraryNonFileItem(m_lib, CProjectStringHell(name), kNoGuid); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (LibraryItem* child : m_folder->GetChildren())
            names.push_back(NameOf(child));
        return names;
    }

    // Not freed by this fixture; the library is a link object, which the base TearDown removes.
    ZBLibrary* m_lib = nullptr;
    LibraryFolder* m_folder = nullptr;
};

TEST_F(Ordering, PlainFoldersLeadAndEverythingElseFollows) {
    ASSERT_EQ(m_folder->AddItem(Folder("f1")), mgNoErr);
    ASSERT_EQ(m_folder->AddItem(Folder("f2")), mgNoErr);
    ASSERT_EQ(m_folder->AddItem(Member("vi")), mgNoErr);
    // With no after-item, 1 appends and 0 inserts at the front. Plain folders are kept in a block
    // before the rest, so an appended folder stops at the end of that block, here index 2, before
    // "vi".
    ASSERT_EQ(m_folder->InsertItem(Folder("f3"), nullptr, 1), mgNoErr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"f1", "f2", "f3", "vi"})) << "appended folder lands third";
    // The front of the members is index 3, behind the three folders.
    ASSERT_EQ(m_folder->InsertItem(Member("front"), nullptr, 0), mgNoErr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"f1", "f2", "f3", "front", "vi"})) << "a member at the front";
    LibraryFolder* const prop = new PropertyFolder(m_lib, CProjectStringHell("prop"), kNoGuid);
    ASSERT_EQ(m_folder->InsertItem(prop, nullptr, 0), mgNoErr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"f1", "f2", "f3", "prop", "front", "vi"}))
        << "a property folder is ordered as a member";
    // "prop" stands right behind the block but does not count, because it is not a plain folder.
    EXPECT_EQ(m_folder->CountLeadingFolders(), 3);
    // Index 4 is "front". The folder does not land behind it at 5 but at 3, the end of the folder
    // block, which moves "prop" and "front" back by one.
    ASSERT_EQ(m_folder->InsertItem(Folder("f0"), m_folder->GetChildren()[4], 0), mgNoErr);
    EXPECT_EQ(Names()[3], "f0") << "a folder after a member still joins the block";
}

TEST_F(Ordering, InsertAfterAndMove) {
    LibraryItem* const a = Member("a");
    LibraryItem* const b = Member("b");
    ASSERT_EQ(m_folder->AddItem(a), mgNoErr);
    ASSERT_EQ(m_folder->AddItem(b), mgNoErr);
    ASSERT_EQ(m_folder->InsertItem(Member("c"), a, 0), mgNoErr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c", "b"}));

    // An item moved behind itself must stay where it is, not be taken out and lost.
    EXPECT_EQ(m_folder->MoveItem(a, a, 0), mgNoErr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c", "b"})) << "after itself without append: nothing";
    EXPECT_EQ(m_folder->MoveItem(a, b, 0), mgNoErr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"c", "b", "a"}));
    // The item asks its own parent to move it; with no after-item and 0 it goes to the front.
    EXPECT_EQ(a->MoveTo(nullptr, 0), mgNoErr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c", "b"}));

    // An after-item that is no child: appended.
    LibraryItem* const outsider = Member("outsider");
    // An unknown after-item is no error, even though 0 asks for no append.
    ASSERT_EQ(m_folder->InsertItem(Member("d"), outsider, 0), mgNoErr);
    EXPECT_EQ(Names().back(), "d");
    // It was not inserted into a folder, so the test still owns it.
    delete outsider;

    // Moving into another folder takes the item out of the first.
    LibraryFolder* const other = Folder("other");
    ASSERT_EQ(m_lib->AddMember(other), mgNoErr);
    // No removal is needed first: the move takes b out of its old folder and sets the new parent.
    EXPECT_EQ(other->MoveItem(b, nullptr, 1), mgNoErr);
    EXPECT_EQ(b->Parent(), other);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c", "d"}));
    // The refusal leaves b in its real folder, which is why the next removal works.
    EXPECT_EQ(m_folder->RemoveItem(b), 1) << "no child of this folder";
    // Removing detaches the item without freeing it; from here on the caller owns it and has to
    // delete it.
    EXPECT_EQ(other->RemoveItem(b), mgNoErr);
    EXPECT_EQ(b->Parent(), nullptr);
    delete b;
}

TEST_F(Ordering, RenameKeepsAnEqualName) {
    // Giving a folder the name it already has counts as success and leaves the name unchanged.
    EXPECT_EQ(m_folder->Rename(reinterpret_cast<unsigned char const*>("top folder")), mgNoErr);
    EXPECT_EQ(Str(m_folder->GetName()), "top folder");
    EXPECT_EQ(m_folder->Rename(reinterpret_cast<unsigned char const*>("renamed")), mgNoErr);
    EXPECT_EQ(NameOf(m_folder), "renamed");
}

TEST_F(Ordering, ScopeRules) {
    LibraryItem* const member = Member("m");
    ASSERT_EQ(m_folder->AddItem(member), mgNoErr);
    EXPECT_EQ(member->GetScope(nullptr), LibraryItem::kScopePublic) << "an unscoped folder makes its member public";
    // A member cannot be set back to no scope, although a folder can, as shown further down.
    EXPECT_EQ(member->SetScope(LibraryItem::kScopeNone), kLibNoScopeErr);
    EXPECT_EQ(member->SetScope(LibraryItem::kScopePrivate), mgNoErr);
    EXPECT_EQ(member->GetScope(nullptr), LibraryItem::kScopePrivate);
    EXPECT_EQ(member->SetScope(LibraryItem::kScopeCommunity), mgNoErr) << "scope 3 is stored";
    EXPECT_EQ(member->GetScope(nullptr), LibraryItem::kScopeCommunity);

    // Scoping the folder overrides the scope the member had set for itself: community becomes
    // public.
    ASSERT_EQ(m_folder->SetScope(LibraryItem::kScopePublic), mgNoErr);
    // Starts at -1 so that the 1 must have been written by GetScope.
    int32_t inherited = -1;
    EXPECT_EQ(member->GetScope(&inherited), LibraryItem::kScopePublic);
    EXPECT_EQ(inherited, 1);
    // While the folder has a scope, its members cannot choose their own, and a refused call leaves
    // the scope as it was.
    EXPECT_EQ(member->SetScope(LibraryItem::kScopePrivate), kLibScopeFromFolderErr);
    EXPECT_EQ(member->GetScope(nullptr), LibraryItem::kScopePublic);

    // Scope 2 reaches through nested folders of both kinds.
    LibraryFolder* const inner = Folder("inner");
    LibraryFolder* const prop = new PropertyFolder(m_lib, CProjectStringHell("prop"), kNoGuid);
    LibraryItem* const deep = Member("deep");
    ASSERT_EQ(m_folder->AddItem(inner), mgNoErr);
    ASSERT_EQ(inner->AddItem(prop), mgNoErr);
    ASSERT_EQ(prop->AddItem(deep), mgNoErr);
    // A nested folder is bound like any other member: its scope comes from the folder above it.
    EXPECT_EQ(inner->SetScope(LibraryItem::kScopePrivate), kLibScopeFromFolderErr);
    ASSERT_EQ(m_folder->SetScope(LibraryItem::kScopePrivate), mgNoErr);
    for (LibraryItem* item : {member, static_cast<LibraryItem*>(inner), static_cast<LibraryItem*>(prop), deep})
        EXPECT_EQ(item->GetScope(nullptr), LibraryItem::kScopePrivate) << NameOf(item);

    // Back to 0 does not propagate.
    ASSERT_EQ(m_folder->SetScope(LibraryItem::kScopeNone), mgNoErr);
    // Clearing the scope affects just this folder. What it handed down stays private, but is no
    // longer marked as inherited, so the member may choose again.
    EXPECT_EQ(m_folder->GetScope(nullptr), LibraryItem::kScopeNone);
    for (LibraryItem* item : {member, static_cast<LibraryItem*>(inner), deep})
        EXPECT_EQ(item->GetScope(&inherited), LibraryItem::kScopePrivate) << NameOf(item);
    EXPECT_EQ(member->SetScope(LibraryItem::kScopePublic), mgNoErr) << "no longer from the folder";

    // A sub-library item made in a folder of scope 2 has scope 2.
    ASSERT_EQ(m_folder->SetScope(LibraryItem::kScopePrivate), mgNoErr);
    LibrarySubLibItem sub(m_lib, kNoGuid, m_folder->GetScope(nullptr));
    EXPECT_EQ(sub.GetScope(nullptr), LibraryItem::kScopePrivate);
}

TEST_F(Ordering, PropertyFolderTexts) {
    auto* const prop = new PropertyFolder(m_lib, CProjectStringHell("prop"), kNoGuid);
    ASSERT_EQ(m_folder->AddItem(prop), mgNoErr);
    using Getter = MgErr (PropertyFolder::*)(LStrHandle*) const;
    using Setter = MgErr (PropertyFolder::*)(LStrHandle);
    // Pairs a getter and a setter with the attribute key they must use, so that a mixed-up key
    // shows in the row concerned.
    struct Case {
        Getter get;
        Setter set;
        char const* key;
    } const cases[] = {
        {&PropertyFolder::GetLongName, &PropertyFolder::SetLongName, "QL.LibItem.Prop.Localized.LongName"},
        {&PropertyFolder::GetIdentifier, &PropertyFolder::SetIdentifier, "QL.LibItem.Prop.Identifier"},
        {&PropertyFolder::GetDescription, &PropertyFolder::SetDescription, "QL.LibItem.Prop.Localized.Description"},
        {&PropertyFolder::GetHelpTag, &PropertyFolder::SetHelpTag, "QL.LibItem.Prop.HelpTag"},
    };
    for (Case const& c : cases) {
        LStrHandle text = nullptr;
        // Takes the first five bytes of the key as the text to store.
        ASSERT_EQ(LStrFromPtr(&text, 5, c.key), mgNoErr);
        EXPECT_EQ((prop->*c.set)(text), mgNoErr) << c.key;
        LStrHandle out = nullptr;
        // Read through the attribute bag and not through the getter; a getter and setter that
        // shared a wrong key would otherwise agree with each other.
        EXPECT_EQ(prop->Attributes().GetStringAttribute(c.key, &out), mgNoErr) << c.key;
        EXPECT_EQ(Str(out), std::string(c.key, 5));
        // The same key now holds an integer, so the getter must fail, and must also empty the text
        // left in out by the read before.
        EXPECT_EQ(prop->Attributes().SetI32Attribute(c.key, 7, 1), mgNoErr);
        EXPECT_EQ((prop->*c.get)(&out), mgArgErr) << "an integer is no text: " << c.key;
        EXPECT_EQ(Str(out), "");
        DSDisposeHandle(reinterpret_cast<UHandle>(out));
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
    }
}

TEST_F(Ordering, DeferralsNestAndGuardsAreIdempotent) {
    EXPECT_EQ(m_lib->DeferralDepth(), 0);
    {
        // With true the guard begins its deferral on construction; with false it waits for
        // Acquire.
        LibraryUpdateDeferral outer(m_lib, true);
        LibraryUpdateDeferral inner(m_lib, false);
        inner.Acquire();
        // A guard counts once however often it is acquired, so the depth is 2 here and not 3. A
        // second Release likewise ends nothing more, which leaves the outer guard's 1.
        inner.Acquire();
        EXPECT_EQ(m_lib->DeferralDepth(), 2);
        inner.Release();
        inner.Release();
        EXPECT_EQ(m_lib->DeferralDepth(), 1);
        EXPECT_TRUE(outer.Held());
    }
    // The outer guard ended its deferral when it went out of scope.
    EXPECT_EQ(m_lib->DeferralDepth(), 0);
    // Without a library the guard still counts as held, so callers need no test for null.
    LibraryUpdateDeferral none(nullptr, true);
    EXPECT_TRUE(none.Held());
    // Called directly, begins do count one by one, and as many ends are needed to come back to 0.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_lib->DeferProjectUpdates(1), mgNoErr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_lib->DeferProjectUpdates(0), mgNoErr);
    EXPECT_EQ(m_lib->DeferralDepth(), 0);
}

// An end of a deferral that none began is refused and reported; the depth
// stays at 0 and later deferrals nest as before.
TEST_F(Ordering, AnEndWithoutABeginIsRefused) {
    // For {3, 4} three begins are matched by three good ends, and the fourth end is the one
    // refused.
    struct Case {
        int begins;
        int ends;  // one more than the begins
    } const cases[] = {{0, 1}, {1, 2}, {3, 4}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.begins);
        for (int i = 0; i < c.begins; ++i)
            EXPECT_EQ(m_lib->DeferProjectUpdates(1), mgNoErr);
        for (int i = 0; i < c.ends - 1; ++i)
            EXPECT_EQ(m_lib->DeferProjectUpdates(0), mgNoErr);
        // Created just before the refused call, so the report found can only come from that call.
        CapturedReports reports;
        EXPECT_EQ(m_lib->DeferProjectUpdates(0), mgArgErr);
        EXPECT_TRUE(reports.contains("DeferProjectUpdates ends a deferral that none began"));
        EXPECT_EQ(m_lib->DeferralDepth(), 0);
    }
    // Had the refused end taken the depth to -1, this begin would give 0 and not 1.
    EXPECT_EQ(m_lib->DeferProjectUpdates(1), mgNoErr);
    EXPECT_EQ(m_lib->DeferralDepth(), 1);
    EXPECT_EQ(m_lib->DeferProjectUpdates(0), mgNoErr);
    EXPECT_EQ(m_lib->DeferralDepth(), 0);
}

// A walker that counts the folders below the contents folder.
class FolderCounter : public CRecurseZBLib {
public:
    // FoundFolder leads back here for a subfolder, so the whole tree is walked. This override
    // hides the base class's other overloads of Recurse, so they are brought in again; the test
    // calls the one that takes a library.
    int32_t Recurse(LibraryFolder* folder) override {
        for (LibraryItem* child : folder->GetChildren())
            if (child->InheritsFrom(LibItemType::kFolder))
                FoundFolder(static_cast<LibraryFolder*>(child));
        // Counted after the children, so the outermost call stores last and leaves the total:
        // inner 1, top folder 2, contents folder 3. The returned 1 reaches the caller as status.
        m_result = ++folders;
        return 1;
    }
    using CRecurseZBLib::Recurse;
    int32_t folders = 0;
};

TEST_F(Ordering, WalkerVisitsWhatTheSubclassWalks) {
    ASSERT_EQ(m_folder->AddItem(Folder("inner")), mgNoErr);
    FolderCounter walker;
    int32_t status = 0;
    EXPECT_EQ(walker.Recurse(m_lib, &status), 3);
    EXPECT_EQ(status, 1);
    // The cast chooses the overload, since a bare nullptr would fit the folder pointer as well. No
    // library gives a result of 0.
    EXPECT_EQ(walker.Recurse(static_cast<ZBLibrary*>(nullptr), &status), 0);
}

// Member items with link references, built through the folder's creators.
class Members : public Ordering {
protected:
    // Stands in for loading a VI: it counts the call and fails, so no member comes into memory. It
    // is a plain function, hence the static counter.
    static MgErr CountingLoader(LinkIdentity const&, LoadState*) {
        ++s_loads;
        return fnfErr;
    }
    void SetUp() override {
        Ordering::SetUp();
        s_loads = 0;
        SetLibraryMemberVILoader(CountingLoader);
    }
    void TearDown() override {
        // The loader is set for the whole process. It is taken out before the graph is cleared, so
        // that tearing down does not run through the counter.
        SetLibraryMemberVILoader(nullptr);
        Ordering::TearDown();
    }
    // Makes a member named L.zbl:name through the folder's creator, which picks the class by the
    // row's GUID. Failures are only noted, so the result may be null and has to be checked by the
    // caller.
    LibraryDocItem* Create(LibraryFolder* folder, std::string const& name, int row, bool withPath = true) {
        OwnedPath path(withPath ? NewPath(0, {"c", "lib", name}) : nullptr);
        CPStrList names;
        EXPECT_EQ(names.Insert(PStrOf("L.zbl").data(), -1), mgNoErr);
        EXPECT_EQ(names.Insert(PStrOf(name).data(), -1), mgNoErr);
        LibraryDocItem* item = nullptr;
        EXPECT_EQ(folder->CreateDocItem(nullptr, LinkIdentity(names, Context(), path.get(), 2), &item,
                                        projtypes::RowID(row), 0, nullptr),
                  mgNoErr);
        return item;
    }
    static inline int s_loads = 0;
};

TEST_F(Members, OnlyAMemberWithoutAPathIsLoadedWhenTheLibraryIsCompleteAndOnlyOnce) {
    struct Case {
        char const* name;
        int row;
        bool withPath;
        int loads;
    } const cases[] = {
        {"nopath.vi", projtypes::kVI, false, 1},
        {"path.vi", projtypes::kVI, true, 0},
        // The target lets library members leave memory: a nested library
        // with a path stays where it is.
        {"path.zbl", projtypes::kLibrary, true, 0},
    };
    for (Case const& c : cases) {
        // Create itself sets off the load, because the library is already complete; the counter
        // therefore has to be cleared before it.
        s_loads = 0;
        LibraryDocItem* const item = Create(m_folder, c.name, c.row, c.withPath);
        ASSERT_NE(item, nullptr) << c.name;
        auto* const ref = static_cast<LibraryLinkRef*>(item->GetLinkRef());
        EXPECT_EQ(s_loads, c.loads) << c.name;
        // A second request succeeds without reaching the loader, although the first load failed:
        // for "nopath.vi" the count stays at 1.
        EXPECT_EQ(ref->PossiblyLoadRefeeIfReferComplete(nullptr), mgNoErr);
        EXPECT_EQ(s_loads, c.loads) << c.name << ": a load is tried once";
        EXPECT_TRUE(ref->ConsentsToPurgeRefee()) << c.name;
    }
}

TEST_F(Members, WithoutAContextAMemberMayLeaveMemoryAfterAReport) {
    LibraryDocItem* const item = Create(m_folder, "a.vi", projtypes::kVI);
    ASSERT_NE(item, nullptr);
    LinkRef* const ref = item->GetLinkRef();
    // Takes over the name but drops the context, which the check for leaving memory looks for.
    LinkIdentity const contextless(ref->Identity(), static_cast<ZBContext*>(nullptr));
    // A second reference for an item that already has one. It is removed by hand below and must
    // not displace the item's own.
    auto* const probe = new LibToVIRef(contextless, item);
    CapturedReports reports;
    EXPECT_TRUE(probe->ConsentsToPurgeRefee());
    EXPECT_TRUE(reports.contains("Why no context?"));
    EXPECT_EQ(reports.last().level, kDWarn);
    probe->RemoveNoRecurse();
    EXPECT_EQ(item->GetLinkRef(), ref) << "the item keeps its own reference";
}

TEST_F(Members, AMemberThatMovesToAnotherLibraryIsLetGo) {
    auto named = [&](std::vector<std::string> const& names) {
        CPStrList list;
        for (std::string const& n : names)
            EXPECT_EQ(list.Insert(PStrOf(n).data(), -1), mgNoErr);
        return LinkIdentity(list, Context(), nullptr, LinkIdentity::kArchiveUnknown);
    };
    // The library is L.zbl. "l.ZBL" differs in case alone and counts as the same library, so the
    // member is kept; "Other.zbl" lets a patched VI go. A reference to a nested library is let go
    // even when unpatched.
    struct Case {
        char const* name;
        int row;
        bool patched;
        std::vector<std::string> renamed;
        bool kept;
    } const cases[] = {
        {"a.vi", projtypes::kVI, true, {"l.ZBL", "b.vi"}, true},
        {"c.vi", projtypes::kVI, true, {"Other.zbl", "c.vi"}, false},
        // Unpatched, a VI reference follows whatever name it is given.
        {"d.vi", projtypes::kVI, false, {"Other.zbl", "d.vi"}, true},
        {"s.zbl", projtypes::kLibrary, false, {"Other.zbl", "s.zbl"}, false},
    };
    for (Case const& c : cases) {
        LibraryDocItem* const item = Create(m_folder, c.name, c.row);
        ASSERT_NE(item, nullptr) << c.name;
        LinkRef* const ref = item->GetLinkRef();
        // Just the patched rows get an object to refer to; for the others the refee is null before
        // and after the update.
        LinkObj* const refee = c.patched ? (new TestLinkObj(ref->Identity(), kLinkObjVI))->Completed() : nullptr;
        if (refee) {
            ASSERT_EQ(ref->Patch(refee), mgNoErr) << c.name;
        }
        // Copied before the update, to prove that a member let go keeps its old name and does not
        // take the new one.
        LinkIdentity const before(ref->Identity());
        // Letting the member go is a normal result and not an error, so the code is the same for
        // all rows.
        EXPECT_EQ(ref->UpdateNameCore(named(c.renamed), 0), mgNoErr) << c.name;
        EXPECT_EQ(ref->Identity() == named(c.renamed), c.kept) << c.name;
        if (!c.kept) {
            EXPECT_TRUE(ref->Identity() == before) << c.name;
        }
        EXPECT_EQ(ref->GetRefee(), c.kept ? refee : nullptr) << c.name;
    }
}

TEST_F(Members, DeleteLoadsTheMemberVIOnlyWhenAsked) {
    LibraryDocItem* const a = Create(m_folder, "a.vi", projtypes::kVI);
    LibraryDocItem* const b = Create(m_folder, "b.vi", projtypes::kVI);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetType(), LibItemType::kVI);
    EXPECT_EQ(NameOf(a), "a.vi");
    EXPECT_EQ(m_lib->FindMemberVIItem(PStrOf("a.vi").data()), a);
    // Taken after both items exist, so the difference below counts just their two references.
    int32_t const refs = LibraryLinkRef::LiveCount();
    EXPECT_EQ(a->Delete(0), mgNoErr);
    EXPECT_EQ(s_loads, 0) << "Delete(0) loads nothing";
    // Both members have a path, so creating them loaded nothing, and the single load comes from
    // this call. The loader fails, yet the deletion succeeds.
    EXPECT_EQ(b->Delete(1), mgNoErr);
    EXPECT_EQ(s_loads, 1);
    EXPECT_EQ(LibraryLinkRef::LiveCount(), refs - 2) << "each item removed its reference";
    EXPECT_TRUE(m_folder->GetChildren().empty());
}

TEST_F(Members, CreatorsChooseTheClassByGUID) {
    LibraryDocItem* const file = Create(m_folder, "f.txt", projtypes::kDocument);
    LibraryDocItem* const sub = Create(m_folder, "s.zbl", projtypes::kLibrary);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(file->GetType(), LibItemType::kFile);
    EXPECT_EQ(sub->GetType(), LibItemType::kSubLib);
    EXPECT_TRUE(file->GetLinkRef()->InheritsFrom(kLibRefToFile));
    EXPECT_TRUE(sub->GetLinkRef()->InheritsFrom(kLibRefToSubLib));
    EXPECT_FALSE(sub->GetLinkRef()->InheritsFrom(kLibRefToFile));
    EXPECT_EQ(*file->GetPersistentGUID(), projtypes::RowID(projtypes::kDocument));
    // Set to a real item first, so that null afterwards proves that the failed call cleared it.
    LibraryDocItem* none = file;
    // A folder is no document item, so this creator refuses its type.
    EXPECT_EQ(m_folder->CreateItemOfType(nullptr, file->GetIdentity(), &none, LibItemType::kFolder, kNoGuid, 0,
                                         nullptr),
              mgArgErr)
        << "Invalid lib item type";
    EXPECT_EQ(none, nullptr);
    LibraryFolder* folder = nullptr;
    EXPECT_EQ(m_folder->CreateFolder(CProjectStringHell(""), &folder, kNoGuid, 0, nullptr), mgArgErr);
    // The GUID of the property folder row selects the derived class; the caller still receives a
    // plain LibraryFolder pointer.
    ASSERT_EQ(m_folder->CreateFolder(CProjectStringHell("pf"), &folder, projtypes::RowID(projtypes::kPropertyFolder),
                                     0, nullptr),
              mgNoErr);
    EXPECT_EQ(folder->GetType(), LibItemType::kPropertyFolder);
    LibraryItem* nonFile = nullptr;
    EXPECT_EQ(m_folder->CreateNonFileItem(CProjectStringHell(""), &nonFile, kNoGuid, 0, nullptr), mgArgErr);
    LibraryDocItem* propertyVI = nullptr;
    // The call reports an error and still hands out an item. No folder was given to take it, so
    // the test has to delete it.
    EXPECT_EQ(CreatePropertyVIItem(&propertyVI, m_lib, nullptr, file->GetIdentity(), kNoGuid, 0, nullptr), mgArgErr)
        << "a property VI item makes no reference";
    ASSERT_NE(propertyVI, nullptr);
    EXPECT_EQ(propertyVI->GetLinkRef(), nullptr);
    delete propertyVI;
}

TEST_F(Members, SweepDeletesWhatIsUnmarked) {
    LibraryFolder* const inner = Folder("inner");
    auto* const prop = new PropertyFolder(m_lib, CProjectStringHell("prop"), kNoGuid);
    auto* const gone = new PropertyFolder(m_lib, CProjectStringHell("gone"), kNoGuid);
    ASSERT_EQ(m_folder->AddItem(inner), mgNoErr);
    ASSERT_EQ(m_folder->AddItem(prop), mgNoErr);
    ASSERT_EQ(m_folder->AddItem(gone), mgNoErr);
    LibraryDocItem* const kept = Create(inner, "kept.vi", projtypes::kVI);
    LibraryDocItem* const lost = Create(inner, "lost.vi", projtypes::kVI);
    LibraryDocItem* const propMember = Create(prop, "p.vi", projtypes::kVI);
    LibraryDocItem* const goneMember = Create(gone, "g.vi", projtypes::kVI);
    ASSERT_TRUE(kept && lost && propMember && goneMember);
    // Everything is marked except "lost" and "gone". The member of "gone" is marked too, but goes
    // with its folder, which makes three items deleted.
    for (LibraryItem* item : {static_cast<LibraryItem*>(m_folder), static_cast<LibraryItem*>(inner),
                              static_cast<LibraryItem*>(prop), static_cast<LibraryItem*>(kept),
                              static_cast<LibraryItem*>(propMember), static_cast<LibraryItem*>(goneMember)})
        item->SetLoadedMark(1);
    // Counted after the items are created and before the sweep, so the difference is the sweep's
    // work alone.
    int32_t const items = LibraryItem::LiveCount();
    m_lib->GetContentsFolder()->SweepMarks(0);
    EXPECT_EQ(LibraryItem::LiveCount(), items - 3) << "lost, gone and its member";
    EXPECT_EQ(inner->GetChildren(), std::vector<LibraryItem*>{kept});
    EXPECT_EQ(prop->GetChildren(), std::vector<LibraryItem*>{propMember});
    EXPECT_EQ(m_folder->GetChildren().size(), 2u);
    // The marks are read after this second sweep: those of kept, inner and prop are back to 0.
    m_lib->GetContentsFolder()->SweepMarks(1);
    // The contents folder was not marked either, yet it outlives both sweeps.
    EXPECT_EQ(m_lib->GetContentsFolder()->IsContentsFolder(), 1);
    EXPECT_EQ(kept->LoadedMark(), 0);
    EXPECT_EQ(inner->LoadedMark(), 0);
    EXPECT_EQ(propMember->LoadedMark(), 1) << "the sweep does not descend into property folders";
    EXPECT_EQ(prop->LoadedMark(), 0);
}

TEST_F(Members, DeletingTheContentsFolderEmptiesIt) {
    ASSERT_NE(Create(m_folder, "x.vi", projtypes::kVI), nullptr);
    int32_t const items = LibraryItem::LiveCount();
    // Called on the contents folder, Delete removes what is in it but keeps the folder itself,
    // since the library still needs it. m_folder must not be used after this.
    EXPECT_EQ(m_lib->GetContentsFolder()->Delete(1), mgNoErr);
    EXPECT_TRUE(m_lib->GetMembers().empty());
    EXPECT_EQ(LibraryItem::LiveCount(), items - 2) << "the folder and its member, not the contents folder";
}

TEST_F(Members, ReferenceAndItemDoNotFreeEachOtherTwice) {
    LibraryDocItem* const item = Create(m_folder, "x.vi", projtypes::kVI);
    ASSERT_NE(item, nullptr);
    LibraryLinkRef* const ref = item->GetLinkRef();
    ASSERT_NE(ref, nullptr);
    // Item and reference point at each other, so whichever goes first has to clear the other's
    // pointer.
    EXPECT_EQ(ref->GetReferItem(), item);
    EXPECT_EQ(ref->GetRefer(), m_lib);
    int32_t const refs = LibraryLinkRef::LiveCount();
    // The reference goes first here, the reverse of deleting an item, which removes its own
    // reference.
    ref->RemoveNoRecurse();
    EXPECT_EQ(LibraryLinkRef::LiveCount(), refs - 1);
    EXPECT_EQ(item->GetLinkRef(), nullptr) << "the reference forgot its item's hold";
    // With its pointer cleared, the item has no reference left to remove, and the deletion
    // succeeds.
    EXPECT_EQ(item->Delete(0), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
