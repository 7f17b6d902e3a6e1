#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LibraryGraphSupport.h"
#include "linker/base/LoadState.h"
#include "project/library/LibraryFile.h"
#include "project/document/ProjectStringHell.h"

namespace ZB_FILE_LOCAL {

using LibraryLoad = LibraryGraphTest;

std::vector<std::string> Segments(LinkIdentity const& id) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < id.GetName().Count(); ++i)
        out.push_back(FromPStr(id.GetName()[i]));
    return out;
}

std::vector<std::string> Names(LibraryFolder const* folder) {
    std::vector<std::string> names;
    for (LibraryItem* child : folder->GetChildren()) {
        CProjectStringHell name;
        child->GetSimpleName(&name);
        names.push_back(name.GetCString() ? name.GetCString() : "");
    }
    return names;
}

TEST_F(LibraryLoad, TheSameLibraryTwiceIsOneObjectAndOneRead) {
    Put("A.zbl", LibraryText(Item("a.vi", "VI", "a.vi") + Item("Docs", "Folder", "", Item("r.txt", "Document", "r.txt"))));
    int32_t const reads = ZBLibrary::FileReads();
    MgErr err = 1;
    ZBLibrary* const first = Load("A.zbl", &err);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(err, mgNoErr);
    EXPECT_EQ(ZBLibrary::FileReads(), reads + 1);
    EXPECT_EQ(Load("A.zbl", &err), first);
    EXPECT_EQ(err, mgNoErr);
    EXPECT_EQ(ZBLibrary::FileReads(), reads + 1) << "the second request reads no file";
    EXPECT_EQ(first->GetType(), kLinkObjLibrary);
    for (uint32_t code : {kLinkObjLibrary, kLinkObjDownLoadable, kLinkObjSavable, kLinkObjBase})
        EXPECT_TRUE(first->InheritsFrom(code));
    EXPECT_EQ(Names(first->GetContentsFolder()), (std::vector<std::string>{"Docs", "a.vi"}));
    EXPECT_EQ(first->FileVersion(), 0x08208001u);
    EXPECT_EQ(Str(first->GetLocalName()), "A.zbl");
    EXPECT_EQ(first->GetLockState(), kLibUnlocked);
    EXPECT_NE(first->FileDigest(), MD5Digest());
    LibraryDocItem* const vi = first->FindMemberVIItem(PStrOf("a.vi").data());
    ASSERT_NE(vi, nullptr);
    EXPECT_EQ(Text(vi->GetIdentity().GetPath()), Text(Owned(0, {"c", "lib", "a.vi"}).get()))
        << "a relative member path is taken against the library's folder";
}

TEST_F(LibraryLoad, MemberPathsAreResolvedAgainstTheLibraryFolder) {
    Put("Up.zbl", LibraryText(Item("up.vi", "VI", "../up.vi") + Item("in.vi", "VI", "x/../../lib/in.vi") +
                              Item("abs.vi", "VI", "/c/other/abs.vi") + Item("bare.vi", "VI")));
    MgErr err = 0;
    ZBLibrary* const lib = Load("Up.zbl", &err);
    ASSERT_NE(lib, nullptr) << err;
    struct Case {
        char const* name;
        std::string path;
    } const cases[] = {
        {"up.vi", Text(Owned(0, {"c", "up.vi"}).get())},
        {"in.vi", Text(Owned(0, {"c", "lib", "in.vi"}).get())},
        {"abs.vi", Text(Owned(0, {"c", "other", "abs.vi"}).get())},
    };
    for (Case const& c : cases) {
        LibraryDocItem* const item = lib->FindMemberVIItem(PStrOf(c.name).data());
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_EQ(Text(item->GetIdentity().GetPath()), c.path) << c.name;
    }
    LibraryDocItem* const bare = lib->FindMemberVIItem(PStrOf("bare.vi").data());
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetIdentity().GetPath(), nullptr) << "a member without a URL has no path";

    // Above the root there is no folder: refused.
    Put("Escape.zbl", LibraryText(Item("far.vi", "VI", "../../../../../far.vi")));
    EXPECT_EQ(Load("Escape.zbl", &err), nullptr);
    EXPECT_EQ(err, kLibraryDataErr);
}

TEST_F(LibraryLoad, AFailureIsRememberedByItsLoadState) {
    Put("Bad.zbl", "<Library Type='Library' ZBVersion='8208001'>");
    int32_t const reads = ZBLibrary::FileReads();
    MgErr err = 0;
    {
        LoadState ls(0);
        EXPECT_EQ(Load("Bad.zbl", &err, &ls), nullptr);
        EXPECT_NE(err, mgNoErr);
        EXPECT_EQ(Load("Bad.zbl", &err, &ls), nullptr);
        EXPECT_EQ(err, kLibraryDataErr);
        EXPECT_EQ(ZBLibrary::FileReads(), reads + 1) << "not read again in the same load";
    }
    LoadState fresh(0);
    EXPECT_EQ(Load("Bad.zbl", &err, &fresh), nullptr);
    EXPECT_EQ(ZBLibrary::FileReads(), reads + 2) << "a new load tries again";
    EXPECT_TRUE(AllLinkObjs().empty());
}

TEST_F(LibraryLoad, FileVersions) {
    struct Case {
        char const* version;
        MgErr expected;
    } const cases[] = {
        {"8207FFF", kLibFileTooOldErr}, {"8208000", mgNoErr},          {"8208002", mgNoErr},
        {"8208003", kLibFileTooNewErr}, {"9000000", kLibFileTooNewErr},
    };
    for (Case const& c : cases) {
        std::string const name = std::string("V") + c.version + ".zbl";
        Put(name, LibraryText(Item("a.vi", "VI"), c.version));
        MgErr err = 99;
        ZBLibrary* const lib = Load(name, &err);
        EXPECT_EQ(err, c.expected) << c.version;
        EXPECT_EQ(lib != nullptr, c.expected == mgNoErr) << c.version;
        ClearGraph();
    }
}

TEST_F(LibraryLoad, KindsNotLoadedHereLeaveNothingBehind) {
    int32_t const items = LibraryItem::LiveCount();
    int32_t const refs = LibraryLinkRef::LiveCount();
    for (char const* kind : {"ZBClass", "ZIdavozo", "ZIdev"}) {
        std::string const name = std::string(kind) + ".zbl";
        Put(name, "<?xml version='1.0'?>\n<" + std::string(kind) + " ZBVersion='8208001'>" + Item("a.vi", "VI") +
                      "</" + kind + ">\n");
        MgErr err = 0;
        EXPECT_EQ(Load(name, &err), nullptr) << kind;
        EXPECT_EQ(err, kLibNotOnTargetErr) << kind;
    }
    EXPECT_TRUE(AllLinkObjs().empty());
    EXPECT_EQ(ZBLibrary::LiveCount(), 0);
    EXPECT_EQ(LibraryItem::LiveCount(), items);
    EXPECT_EQ(LibraryLinkRef::LiveCount(), refs);
}

TEST_F(LibraryLoad, MembersThatCannotBeAreRefused) {
    struct Case {
        char const* name;
        std::string body;
    } const cases[] = {
        {"Self.zbl", Item("Self.zbl", "Library", "Self.zbl")},
        {"Twice.zbl", Item("a.vi", "VI", "a.vi") + Item("Docs", "Folder", "", Item("a.vi", "VI", "a.vi"))},
        {"Folders.zbl", Item("F", "Folder") + Item("F", "Folder")},
        {"NonFiles.zbl", Item("N", "{55B66CBD-2EE0-4017-A920-B3C7C4DB3621}") +
                             Item("N", "{55B66CBD-2EE0-4017-A920-B3C7C4DB3621}")},
    };
    for (Case const& c : cases) {
        Put(c.name, LibraryText(c.body));
        MgErr err = 0;
        EXPECT_EQ(Load(c.name, &err), nullptr) << c.name;
        EXPECT_EQ(err, kLibraryDataErr) << c.name;
        EXPECT_TRUE(AllLinkObjs().empty()) << c.name;
    }
    // The library that contains it, listed as a member.
    Put("Outer.zbl", LibraryText(Item("Inner.zbl", "Library", "Inner.zbl")));
    Put("Inner.zbl", LibraryText(Prop("QL.Lib.ContainingLib", "Outer.zbl") +
                                 Prop("QL.Lib.ContainingLibPath", "Outer.zbl") + Item("Outer.zbl", "Library", "Outer.zbl")));
    LoadState ls(kLoadAcceptOtherIdentity);
    MgErr err = 0;
    EXPECT_EQ(Load("Inner.zbl", &err, &ls), nullptr);
    EXPECT_EQ(err, kLibraryDataErr);
}

TEST_F(LibraryLoad, NestingMustMatchUnlessTheLoadAllowsIt) {
    Put("Outer.zbl", LibraryText(Item("Inner.zbl", "Library", "Inner.zbl")));
    Put("Inner.zbl", LibraryText(Prop("QL.Lib.ContainingLib", "Outer.zbl") +
                                 Prop("QL.Lib.ContainingLibPath", "Outer.zbl") + Item("x.vi", "VI", "x.vi")));
    MgErr err = 0;
    EXPECT_EQ(Load("Inner.zbl", &err), nullptr);
    EXPECT_EQ(err, kLibNestingMismatchErr);
    EXPECT_TRUE(AllLinkObjs().empty());

    LoadState ls(kLoadAcceptOtherIdentity);
    ZBLibrary* const inner = Load("Inner.zbl", &err, &ls);
    ASSERT_NE(inner, nullptr) << err;
    EXPECT_EQ(Segments(inner->Identity()), (std::vector<std::string>{"Outer.zbl", "Inner.zbl"}));
    ZBLibrary* const outer = inner->GetContainingLibrary();
    ASSERT_NE(outer, nullptr) << "a nested library brings its container";
    EXPECT_EQ(Segments(outer->Identity()), (std::vector<std::string>{"Outer.zbl"}));
    EXPECT_EQ(outer->FindSubLibRefItem(inner->Identity())->GetType(), LibItemType::kSubLib);
    unsigned char display[256];
    inner->GetDelimitedDisplayName(display);
    EXPECT_EQ(FromPStr(display), "Outer.zbl:Inner.zbl");
    EXPECT_EQ(Load("Outer.zbl", &err), outer);
}

// A library's references by kind, four-character codes as text.
std::vector<std::string> RefKinds(LinkObj const* obj) {
    std::vector<std::string> out;
    for (LinkRef const* ref : obj->GetRefs()) {
        uint32_t const t = ref->GetType();
        out.push_back({char(t >> 24), char((t >> 16) & 0xFF), char((t >> 8) & 0xFF), char(t & 0xFF)});
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(LibraryLoad, MembersAndANestedLibraryAreTiedByTheirReferencesAndGoWithTheGraph) {
    int32_t const refs = LibraryLinkRef::LiveCount();
    Put("Outer.zbl", LibraryText(Item("a.vi", "VI", "a.vi") + Item("b.vi", "VI", "b.vi") +
                                 Item("Inner.zbl", "Library", "Inner.zbl")));
    Put("Inner.zbl", LibraryText(Prop("QL.Lib.ContainingLib", "Outer.zbl") +
                                 Prop("QL.Lib.ContainingLibPath", "Outer.zbl")));
    LoadState ls(kLoadAcceptOtherIdentity);
    MgErr err = 0;
    ZBLibrary* const inner = Load("Inner.zbl", &err, &ls);
    ASSERT_NE(inner, nullptr) << err;
    ZBLibrary* const outer = inner->GetContainingLibrary();
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(RefKinds(outer), (std::vector<std::string>{"LBSB", "LBVI", "LBVI"}));
    EXPECT_EQ(RefKinds(inner), (std::vector<std::string>{"SBLB"}));
    EXPECT_EQ(inner->GetRefs()[0]->GetRefee(), outer) << "the nested library holds its container";
    EXPECT_EQ(LibraryLinkRef::LiveCount(), refs + 3);
    ClearGraph();
    EXPECT_TRUE(AllLinkObjs().empty());
    EXPECT_EQ(LibraryLinkRef::LiveCount(), refs);
}

TEST_F(LibraryLoad, AContainmentCycleEndsBounded) {
    Put("A.zbl", LibraryText(Prop("QL.Lib.ContainingLib", "B.zbl") + Prop("QL.Lib.ContainingLibPath", "B.zbl")));
    Put("B.zbl", LibraryText(Prop("QL.Lib.ContainingLib", "A.zbl") + Prop("QL.Lib.ContainingLibPath", "A.zbl")));
    MgErr err = 0;
    ZBLibrary* b = nullptr;
    {
        LoadState ls(kLoadAcceptOtherIdentity);
        b = Load("B.zbl", &err, &ls);
        ASSERT_NE(b, nullptr) << err;
        EXPECT_EQ(b->GetContainingLibrary(), nullptr) << "A's file names another container than B's name asks for";
    }
    // A found its container B, and B's waiting reference found A: refused.
    LoadState ls(kLoadAcceptOtherIdentity);
    EXPECT_EQ(Load("A.zbl", &err, &ls), nullptr);
    EXPECT_EQ(err, kLibraryDataErr);
    EXPECT_EQ(AllLinkObjs(), std::vector<LinkObj*>{b});
    EXPECT_EQ(b->GetContainingLibrary(), nullptr);
    unsigned char name[256];
    b->GetDelimitedDisplayName(name);
    EXPECT_EQ(FromPStr(name), "B.zbl") << "only loaded containers are named";
    // The same cycle closed by hand is refused.
    ZBLibrary* const top = MakeLibrary({"Top.zbl"});
    ZBLibrary* const sub = MakeLibrary({"Top.zbl", "Sub.zbl"});
    ASSERT_EQ(sub->GetContainingLibrary(), top);
    EXPECT_EQ(top->SetContainingLibrary(sub), kLibraryDataErr);
    EXPECT_EQ(top->GetContainingLibrary(), nullptr);
    unsigned char display[256];
    sub->GetDelimitedDisplayName(display);
    EXPECT_EQ(FromPStr(display), "Top.zbl:Sub.zbl");
}

TEST_F(LibraryLoad, ReloadKeepsListedMembersAndDropsVanishedOnes) {
    std::string const kept = Item("kept.vi", "VI", "kept.vi", Prop("Color", "blue"));
    Put("R.zbl", LibraryText(kept + Item("gone.vi", "VI", "gone.vi") +
                             Item("Sub", "Folder", "", Item("deep.vi", "VI", "sub/deep.vi") +
                                                           Item("stays.vi", "VI", "sub/stays.vi"))));
    MgErr err = 0;
    ZBLibrary* const lib = Load("R.zbl", &err);
    ASSERT_NE(lib, nullptr) << err;
    LibraryDocItem* const keptItem = lib->FindMemberVIItem(PStrOf("kept.vi").data());
    LibraryDocItem* const staysItem = lib->FindMemberVIItem(PStrOf("stays.vi").data());
    ASSERT_NE(keptItem, nullptr);
    ASSERT_NE(staysItem, nullptr);

    // The new text: gone.vi and deep.vi vanished, new.vi came.
    std::string const text = LibraryText(Item("kept.vi", "VI", "kept.vi", Prop("Color", "red")) +
                                         Item("Sub", "Folder", "", Item("stays.vi", "VI", "sub/stays.vi")) +
                                         Item("new.vi", "VI", "new.vi"));
    LinkIdentity id(lib->Identity());
    IzbProjectData* doc = nullptr;
    IzbProjectDataItem* root = nullptr;
    MD5Digest digest;
    ASSERT_EQ(ParseLibraryText(id, reinterpret_cast<unsigned char const*>(text.data()), text.size(), &doc, &root,
                               &digest),
              mgNoErr);
    EXPECT_EQ(lib->Load(root, 1, nullptr), mgNoErr);
    root->Release();
    doc->Release();

    EXPECT_EQ(lib->FindMemberVIItem(PStrOf("kept.vi").data()), keptItem) << "the item is kept";
    EXPECT_EQ(lib->FindMemberVIItem(PStrOf("stays.vi").data()), staysItem);
    EXPECT_EQ(lib->FindMemberVIItem(PStrOf("gone.vi").data()), nullptr);
    EXPECT_EQ(lib->FindMemberVIItem(PStrOf("deep.vi").data()), nullptr) << "also in nested folders";
    EXPECT_NE(lib->FindMemberVIItem(PStrOf("new.vi").data()), nullptr);
    LStrHandle color = nullptr;
    EXPECT_EQ(keptItem->Attributes().GetStringAttribute("Color", &color), mgNoErr);
    EXPECT_EQ(Str(color), "red") << "attributes reloaded";
    DSDisposeHandle(reinterpret_cast<UHandle>(color));
    EXPECT_EQ(Names(lib->GetContentsFolder()), (std::vector<std::string>{"Sub", "kept.vi", "new.vi"}));
}

TEST_F(LibraryLoad, LoadedAndClosedManyTimesLeavesNothing) {
    Put("M.zbl", LibraryText(Item("a.vi", "VI", "a.vi") + Item("F", "Folder", "", Item("b.vi", "VI", "b.vi")) +
                             Item("s.zbl", "Library", "s.zbl") + Item("d.txt", "Document", "d.txt")));
    int32_t const items = LibraryItem::LiveCount();
    int32_t const refs = LibraryLinkRef::LiveCount();
    int32_t const reads = ZBLibrary::FileReads();
    for (int i = 0; i < 1000; ++i) {
        MgErr err = 0;
        ZBLibrary* const lib = Load("M.zbl", &err);
        ASSERT_NE(lib, nullptr) << err;
        LinkObj::StartCloseOp(0, 0, 0);
        lib->Purge(1, 0);
        LinkObj::FinishCloseOp(0);
        ASSERT_TRUE(AllLinkObjs().empty()) << i;
    }
    EXPECT_EQ(ZBLibrary::FileReads(), reads + 1000);
    EXPECT_EQ(ZBLibrary::LiveCount(), 0);
    EXPECT_EQ(LibraryItem::LiveCount(), items);
    EXPECT_EQ(LibraryLinkRef::LiveCount(), refs);
}

}  // namespace ZB_FILE_LOCAL
