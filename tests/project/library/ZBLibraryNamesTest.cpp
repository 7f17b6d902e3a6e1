#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "context/execbehavior/RTOpCodes.h"
#include "LibraryGraphSupport.h"
#include "data/variant/ZbVariant.h"
#include "linker/base/LoadState.h"
#include "linker/vihooks/VILifeHooks.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/text/StringLStr.h"
#include "project/document/ProjectStringHell.h"
#include "project/library/LibraryVIServices.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using LibraryNames = LibraryGraphTest;
using Scope = LibraryItem::Scope;

LinkIdentity Names(std::vector<std::string> const& names, ZBContext* context) {
    CPStrList list;
    for (std::string const& n : names)
        EXPECT_EQ(list.Insert(PStrOf(n).data(), -1), mgNoErr);
    return LinkIdentity(list, context, nullptr, LinkIdentity::kArchiveUnknown);
}

std::string Full(ZBLibrary const* lib) {
    LStrHandle h = nullptr;
    EXPECT_EQ(lib->GetFullDisplayName(&h), mgNoErr);
    std::string const s = Str(h);
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
    return s;
}

std::string Delimited(ZBLibrary const* lib) {
    unsigned char buf[256];
    lib->GetDelimitedDisplayName(buf);
    return FromPStr(buf);
}

TEST_F(LibraryNames, PrivateAndPublicAccess) {
    ZBLibrary* const lib = MakeLibrary({"Top", "Lib"});
    struct Case {
        Scope scope;
        std::vector<std::string> asking;
        bool allowed;
    } const cases[] = {
        {LibraryItem::kScopePrivate, {"Top", "Lib", "X"}, true},
        {LibraryItem::kScopePrivate, {"top", "LIB", "X"}, true},
        {LibraryItem::kScopePrivate, {"Top", "Lib", "Sub", "X"}, true},
        {LibraryItem::kScopePrivate, {"Top", "Lib"}, false},
        {LibraryItem::kScopePrivate, {"Top", "Other", "X"}, false},
        {LibraryItem::kScopePrivate, {"X"}, false},
        {LibraryItem::kScopePublic, {"X"}, true},
        {LibraryItem::kScopeCommunity, {"Top", "Lib", "X"}, false},
        {LibraryItem::kScopeNone, {"Top", "Lib", "X"}, false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(lib->IsInAccessScope(c.scope, Names(c.asking, Context())), c.allowed)
            << c.scope << " " << c.asking.size();
}

TEST_F(LibraryNames, APublicMemberBehindAPrivateSubLibraryIsDenied) {
    Put("Outer.zbl", LibraryText(Item("Inner.zbl", "Library", "Inner.zbl", Prop("QL.LibItem.Scope", "2", "Int"))));
    Put("Inner.zbl", LibraryText(Prop("QL.Lib.ContainingLib", "Outer.zbl") +
                                 Prop("QL.Lib.ContainingLibPath", "Outer.zbl") + Item("x.vi", "VI", "x.vi")));
    LoadState ls(kLoadAcceptOtherIdentity);
    MgErr err = 0;
    ZBLibrary* const inner = Load("Inner.zbl", &err, &ls);
    ASSERT_NE(inner, nullptr) << err;
    ASSERT_NE(inner->GetContainingLibrary(), nullptr);
    EXPECT_EQ(inner->GetContainingLibrary()->FindSubLibRefItem(inner->Identity())->GetScope(nullptr),
              LibraryItem::kScopePrivate);
    EXPECT_FALSE(inner->IsInAccessScope(LibraryItem::kScopePublic, Names({"Elsewhere.vi"}, Context())));
    EXPECT_TRUE(inner->IsInAccessScope(LibraryItem::kScopePublic, Names({"Outer.zbl", "y.vi"}, Context())));
}

TEST_F(LibraryNames, DisplayNames) {
    ZBLibrary* const top = MakeLibrary({"Top"});
    ZBLibrary* const outer = MakeLibrary({"Top", "Outer"});
    ZBLibrary* const name = MakeLibrary({"Top", "Outer", "Name"});
    ASSERT_EQ(name->GetContainingLibrary(), outer);
    EXPECT_EQ(Delimited(name), "Top:Outer:Name");
    EXPECT_EQ(Delimited(top), "Top");
    EXPECT_EQ(Full(name), "Top:Outer:Name");
    LStrHandle local = nullptr;
    ASSERT_EQ(LStrFromPtr(&local, 5, "Local"), mgNoErr);
    ASSERT_EQ(outer->SetLocalName(local), mgNoErr);
    DSDisposeHandle(reinterpret_cast<UHandle>(local));
    EXPECT_EQ(Delimited(name), "Top:Local:Name");
    EXPECT_EQ(Full(name), "Top:Local:Name");

    // A container that is not loaded is named by the stored qualified name.
    ZBLibrary* const orphan = MakeLibrary({"Gone", "Mid", "Orphan"});
    EXPECT_EQ(orphan->GetContainingLibrary(), nullptr);
    EXPECT_EQ(Full(orphan), "Gone:Mid:Orphan");
    EXPECT_EQ(Delimited(orphan), "Orphan");

    // Appended to what the handle held; null is refused.
    LStrHandle h = nullptr;
    ASSERT_EQ(LStrFromPtr(&h, 2, "> "), mgNoErr);
    EXPECT_EQ(top->GetFullDisplayName(&h), mgNoErr);
    EXPECT_EQ(Str(h), "> Top");
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
    CapturedReports reports;
    EXPECT_EQ(top->GetFullDisplayName(nullptr), bogusError);
    EXPECT_TRUE(reports.contains("Do not pass NULL to ZBLibrary::GetFullDisplayName."));
    EXPECT_EQ(ZBLibrary::RecalculateLibState(nullptr), bogusError);
    EXPECT_EQ(ZBLibrary::RecalculateLibState(top), mgNoErr);
}

TEST_F(LibraryNames, TheDelimitedNameStopsAt255Bytes) {
    std::vector<std::string> names;
    ZBLibrary* deepest = nullptr;
    for (char c = 'a'; c < 'g'; ++c) {
        names.push_back(std::string(50, c));
        deepest = MakeLibrary(names);
    }
    std::string const text = Delimited(deepest);
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(text.substr(0, 51), std::string(50, 'a') + ":");
    EXPECT_EQ(Full(deepest).size(), 6u * 50u + 5u) << "the full name has no cap";
}

TEST_F(LibraryNames, JoiningAndLeavingAContainer) {
    ZBLibrary* const top = MakeLibrary({"Top"});
    ZBLibrary* const sub = MakeLibrary({"Top", "Sub"});
    ZBLibrary* const other = MakeLibrary({"Other"});
    {
        CapturedReports reports;
        EXPECT_EQ(sub->SetContainingLibrary(sub), bogusError);
        EXPECT_TRUE(reports.contains("Trying to add library "));
        EXPECT_EQ(sub->SetContainingLibrary(top), mgNoErr) << "the same container: nothing changes";
    }
    EXPECT_EQ(sub->GetContainingLibrary(), top);
    EXPECT_EQ(sub->SetContainingLibrary(other), mgNoErr);
    EXPECT_EQ(sub->GetContainingLibrary(), other);
    EXPECT_EQ(sub->SetContainingLibrary(nullptr), mgNoErr);
    EXPECT_EQ(sub->GetContainingLibRef(), nullptr);
    EXPECT_EQ(sub->Identity().GetName().Count(), 1) << "top-level under its simple name";
    EXPECT_EQ(FromPStr(sub->Identity().GetSimpleName()), "Sub");
}

TEST_F(LibraryNames, ARenameKeepsADefaultLocalNameInStep) {
    Put("Plain.zbl", LibraryText(""));
    Put("Named.zbl", LibraryText(Prop("QL.Lib.LocalName", "Shown")));
    MgErr err = 0;
    ZBLibrary* const plain = Load("Plain.zbl", &err);
    ZBLibrary* const named = Load("Named.zbl", &err);
    ASSERT_TRUE(plain && named);
    EXPECT_TRUE(plain->IsLocalNameDefault());
    EXPECT_FALSE(named->IsLocalNameDefault());
    EXPECT_EQ(plain->UpdateName(Ident("Renamed.zbl", Context(), plain->GetPath()), LinkObj::kFollowRefers), mgNoErr);
    EXPECT_EQ(Str(plain->GetLocalName()), "Renamed.zbl");
    EXPECT_EQ(named->UpdateName(Ident("Other.zbl", Context(), named->GetPath()), LinkObj::kFollowRefers), mgNoErr);
    EXPECT_EQ(Str(named->GetLocalName()), "Shown") << "a local name from the file stays";
}

TEST_F(LibraryNames, LockStates) {
    Put("Open.zbl", LibraryText(""));
    Put("Locked.zbl", LibraryText(Prop("QL.Lib.Locked", "locked")));
    MgErr err = 0;
    ZBLibrary* const open = Load("Open.zbl", &err);
    ZBLibrary* const locked = Load("Locked.zbl", &err);
    ASSERT_TRUE(open && locked);
    EXPECT_EQ(open->GetLockState(), kLibUnlocked);
    EXPECT_EQ(locked->GetLockState(), kLibLocked);
    unsigned char bytes[16] = {1};
    *open->GetPasswordDigest() = MD5Digest(bytes);
    EXPECT_EQ(open->GetLockState(), kLibPasswordProtected);
}

TEST_F(LibraryNames, TheLibraryKeysFillTheirFields) {
    Put("Keys.zbl", LibraryText(Prop("QL.Lib.Version", "2.1.0.7") + Prop("QL.Lib.Description", "About") +
                                Prop("QL.Lib.HelpTag", "tag") + Prop("QL.Lib.HelpPath", "help/x.chm") +
                                Prop("QL.Lib.DisplayName", "Old") + Prop("QL.Lib.DefaultMenu", "")));
    MgErr err = 0;
    ZBLibrary* const lib = Load("Keys.zbl", &err);
    ASSERT_NE(lib, nullptr) << err;
    LibVersion const v = lib->Version();
    EXPECT_EQ((std::vector<int>{v.major, v.minor, v.fix, v.build}), (std::vector<int>{2, 1, 0, 7}));
    EXPECT_EQ(Str(lib->GetDescription()), "About");
    EXPECT_EQ(Str(lib->GetHelpTag()), "tag");
    OwnedPath const help(NewPath(0, {"c", "lib", "help", "x.chm"}));
    ASSERT_NE(lib->GetHelpPath(), nullptr);
    EXPECT_EQ(FPathCmp(lib->GetHelpPath(), help.get()), 0) << "resolved against the library's folder";
    // Keys of older files are generic attributes in a newer one.
    EXPECT_TRUE(lib->IsLocalNameDefault());
    EXPECT_EQ(lib->GetAttributeBag().GetStringAttribute("QL.Lib.DisplayName", nullptr), mgNoErr);
    EXPECT_EQ(lib->GetAttributeBag().GetStringAttribute("QL.Lib.DefaultMenu", nullptr), mgNoErr);
    EXPECT_EQ(lib->GetAttributeBag().GetStringAttribute("QL.Lib.Version", nullptr), 90) << "no generic copy";
}

TEST_F(LibraryNames, OldFilesKeysAndVersionTexts) {
    auto* const lib = new ZBLibrary(Names({"Old.zbl"}, Context()), 0x08002167);
    ASSERT_EQ(LinkObj::CompleteCreation(lib, nullptr), mgNoErr);
    LibraryAttributeBag texts;
    auto load = [&](char const* key, char const* text) {
        EXPECT_EQ(texts.SetStringAttribute("t", text, 0), mgNoErr);
        ZbVariant* value = nullptr;
        EXPECT_TRUE(texts.GetNth(0, &value, nullptr, nullptr));
        return lib->LoadAttribute(CProjectStringHell(key), *value);
    };
    EXPECT_EQ(load("QL.Lib.DisplayName", "Shown"), mgNoErr);
    EXPECT_EQ(Str(lib->GetLocalName()), "Shown");
    EXPECT_EQ(load("QL.Lib.Password", "locked"), mgNoErr);
    EXPECT_EQ(lib->GetLockState(), kLibLocked);
    EXPECT_EQ(load("QL.Lib.DefaultMenu", ""), mgNoErr);
    EXPECT_EQ(lib->GetAttributeBag().GetStringAttribute("QL.Lib.DefaultMenu", nullptr), 90) << "an empty menu drops";
    EXPECT_EQ(load("QL.Lib.DefaultMenu", "menu"), mgNoErr);
    EXPECT_EQ(lib->GetAttributeBag().GetStringAttribute("QL.Lib.DefaultMenu", nullptr), mgNoErr);
    EXPECT_EQ(load("QL.Lib.HelpPath", "help/x.chm"), mgArgErr) << "relative on a library without a path";
    ASSERT_NE(lib->GetHelpPath(), nullptr);
    EXPECT_FALSE(FIsAPath(lib->GetHelpPath()));
    struct Case {
        char const* text;
        std::vector<int> version;
        bool malformed;
    } const cases[] = {
        {"70000.1.2.3", {4464, 1, 2, 3}, false},
        {"5.6", {4464, 1, 2, 3}, true},
        {"junk", {4464, 1, 2, 3}, true},
    };
    for (Case const& c : cases) {
        CapturedReports reports;
        EXPECT_EQ(load("QL.Lib.Version", c.text), mgNoErr) << "a malformed version still loads";
        LibVersion const v = lib->Version();
        EXPECT_EQ((std::vector<int>{v.major, v.minor, v.fix, v.build}), c.version) << c.text;
        EXPECT_EQ(reports.contains("Malformed library version"), c.malformed) << c.text;
    }
}

// A member-VI loader that brings a VI link object of the identity.
MgErr LoadTestVI(LinkIdentity const& id, LoadState*) {
    (new TestLinkObj(id, kLinkObjVI))->Completed();
    return mgNoErr;
}

// The VI loader's questions: the simple name and the file kind asked for.
std::vector<std::pair<std::string, uint32_t>> s_asked;

MgErr AskedLoader(LinkIdentity const& id, uint32_t searchType, LoadState*, VirtualInstrument** vi) {
    s_asked.emplace_back(FromPStr(id.GetSimpleName()), searchType);
    *vi = nullptr;
    return fnfErr;
}

TEST_F(LibraryNames, AMemberVIIsLoadedThroughTheLinkersVILoader) {
    Put("Q.zbl", LibraryText(Item("a.vi", "VI", "a.vi")));
    MgErr err = 0;
    ZBLibrary* const lib = Load("Q.zbl", &err);
    ASSERT_NE(lib, nullptr) << err;
    s_asked.clear();
    GetVILifeHooks().findOrLoadVIByPath.store(AskedLoader);
    EXPECT_EQ(lib->FinishPartialLoad(nullptr), 1);
    GetVILifeHooks().findOrLoadVIByPath.store(nullptr);
    EXPECT_EQ(s_asked, (std::vector<std::pair<std::string, uint32_t>>{{"a.vi", FourCharCode("ZBIN")}}));
    LibraryDocItem const* const item = lib->FindMemberVIItem(PStrOf("a.vi").data());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetLinkRef()->GetRefee(), nullptr) << "a missing file leaves the member unresolved";
}

TEST_F(LibraryNames, FinishPartialLoadRunsOnceAndHandsLoadedRefeesOn) {
    // A member with a path waits for the partial load to be finished.
    Put("P.zbl", LibraryText(Item("a.vi", "VI", "a.vi")));
    MgErr err = 0;
    ZBLibrary* const lib = Load("P.zbl", &err);
    ASSERT_NE(lib, nullptr);
    SetLibraryMemberVILoader(LoadTestVI);
    {
        CapturedReports reports;
        EXPECT_EQ(lib->FinishPartialLoad(nullptr), 1);
        EXPECT_TRUE(reports.contains("Good luck."));
        EXPECT_EQ(lib->FinishPartialLoad(nullptr), mgNoErr) << "once per library";
    }
    SetLibraryMemberVILoader(nullptr);
    LibraryDocItem* const item = lib->FindMemberVIItem(PStrOf("a.vi").data());
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->GetLinkRef()->GetRefee(), nullptr);
    EXPECT_TRUE(item->GetLinkRef()->GetRefee()->InheritsFrom(kLinkObjVI));
}

// The finished partial load is marked in the library's flag word, which a
// close operation clears: a later completion runs again and loads what the
// first one held back.
TEST_F(LibraryNames, ACloseOperationLetsAPartialLoadBeFinishedAgain) {
    Put("R.zbl", LibraryText(Item("a.vi", "VI", "a.vi")));
    MgErr err = 0;
    ZBLibrary* const lib = Load("R.zbl", &err);
    ASSERT_NE(lib, nullptr) << err;
    LibraryDocItem* const item = lib->FindMemberVIItem(PStrOf("a.vi").data());
    ASSERT_NE(item, nullptr);
    SetLibraryMemberVILoader(LoadTestVI);
    Context()->SuppressLibFinishPartialLoadRefeeLoading(1);
    EXPECT_EQ(lib->FinishPartialLoad(nullptr), 1);
    Context()->SuppressLibFinishPartialLoadRefeeLoading(0);
    EXPECT_TRUE(lib->HasDynFlags(kLinkObjRenameMark));
    EXPECT_EQ(item->GetLinkRef()->GetRefee(), nullptr) << "held back";
    EXPECT_EQ(lib->FinishPartialLoad(nullptr), mgNoErr) << "already finished";
    EXPECT_EQ(item->GetLinkRef()->GetRefee(), nullptr);
    ASSERT_EQ(LinkObj::StartCloseOp(1, 0, 0), mgNoErr);
    EXPECT_FALSE(lib->HasDynFlags(kLinkObjRenameMark));
    EXPECT_EQ(lib->FinishPartialLoad(nullptr), 1);
    EXPECT_TRUE(lib->HasDynFlags(kLinkObjRenameMark));
    EXPECT_NE(item->GetLinkRef()->GetRefee(), nullptr) << "loaded by the second completion";
    EXPECT_EQ(LinkObj::FinishCloseOp(0), mgNoErr);
    SetLibraryMemberVILoader(nullptr);
}

TEST_F(LibraryNames, ADocItemWithoutReferenceIsReportedAsCorrupt) {
    ZBLibrary* const lib = MakeLibrary({"L"});
    LibraryFileItem item(lib, ql::vrq::Guid());
    CapturedReports reports;
    EXPECT_TRUE(item.GetIdentity().GetName().Count() <= 1);
    EXPECT_TRUE(reports.contains("failed to get linkref for libdocitem"));
    EXPECT_EQ(reports.last().level, kDAbort);
}

TEST_F(LibraryNames, TheHostIsToldOfADownloadedLibraryClosing) {
    static int s_told = 0;
    static int32_t s_channel = 0;
    s_told = 0;
    gLibraryHostHooks.tellHostLibraryClosed.store([](ZBLibrary*, int32_t channel) {
        ++s_told;
        s_channel = channel;
    });
    ZBLibrary* const plain = MakeLibrary({"Plain"});
    ZBLibrary* const downloaded = MakeLibrary({"Downloaded"});
    downloaded->SetEzbChannel(5);
    plain->RemoveNoRecurse();
    EXPECT_EQ(s_told, 0);
    downloaded->RemoveNoRecurse();
    EXPECT_EQ(s_told, 1);
    EXPECT_EQ(s_channel, 5);
    gLibraryHostHooks.tellHostLibraryClosed.store(nullptr);
    EXPECT_EQ(kOpZBLibClosed, 1107);
}

TEST_F(LibraryNames, WhatTheVIsAskOfTheirLibrary) {
    Put("V.zbl", LibraryText(Item("open.vi", "VI", "open.vi") +
                             Item("own.vi", "VI", "own.vi", Prop("QL.LibItem.Scope", "2", "Int"))));
    MgErr err = 0;
    ZBLibrary* const lib = Load("V.zbl", &err);
    ASSERT_NE(lib, nullptr) << err;
    LinkIdentity const open = lib->FindMemberVIItem(PStrOf("open.vi").data())->GetIdentity();
    LinkIdentity const own = lib->FindMemberVIItem(PStrOf("own.vi").data())->GetIdentity();
    LinkIdentity const inside = Names({"V.zbl", "caller.vi"}, Context());
    LinkIdentity const outside = Names({"caller.vi"}, Context());
    EXPECT_TRUE(LibraryListsVI(lib, own));
    EXPECT_FALSE(LibraryListsVI(lib, outside));
    EXPECT_EQ(LibraryItemInScope(lib, open, outside), 1);
    EXPECT_EQ(LibraryItemInScope(lib, own, outside), 0);
    EXPECT_EQ(LibraryItemInScope(lib, own, inside), 1);
    EXPECT_EQ(LibraryItemInScope(lib, outside, inside), -1);
    uint16_t words[4] = {9, 9, 9, 9};
    LibraryVersionWords(lib, words);
    EXPECT_EQ(std::vector<uint16_t>(words, words + 4), (std::vector<uint16_t>{1, 0, 0, 0}));
}

}  // namespace ZB_FILE_LOCAL
