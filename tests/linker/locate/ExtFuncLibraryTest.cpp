// The link object of an external function with its library: the library's
// identity beside the function, the renaming after a library found under
// another name and the replacement the load records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linker/LinkGraphFixture.h"
#include "linker/base/LoadState.h"
#include "linker/locate/CodeLibraries.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// The name MakeLibrary gives the library it makes. Empty, as SetUp leaves it, makes MakeLibrary
// fail.
std::string s_makeAs;
// One entry per request, as name, "@" and path depth: "math.so@3" for a path of three components,
// "math.so@0" for an empty path, "math.so@none" where the identity holds no path.
std::vector<std::string> s_asked;
std::vector<std::pair<LinkObj*, LinkObj*>> s_links;

// Plays the hook that makes a library's link object. It records the request before it can fail, so
// refused requests are counted too. The object takes the asked path and context but the name in
// s_makeAs, which lets a test have "math.so" answered by "libmath.so".
LinkObj* MakeLibrary(MgErr* err, LinkIdentity const& library, LoadState*) {
    s_asked.push_back(FromPStr(library.GetSimpleName()) + "@" +
                      (library.GetPath() ? std::to_string(FDepth(library.GetPath())) : std::string("none")));
    if (s_makeAs.empty()) {
        *err = 7;
        return nullptr;
    }
    auto* obj = new TestLinkObj(Ident(s_makeAs, library.GetContext(), library.GetPath()), kLinkObjExtLib);
    *err = LinkObj::CompleteCreation(obj, nullptr);
    return obj;
}

class ExtFuncLibraryTest : public LinkGraphTest {
protected:
    void SetUp() override {
        LinkGraphTest::SetUp();
        s_makeAs.clear();
        s_asked.clear();
        s_links.clear();
        // The hooks are global, so TearDown must store null again or later tests would call into
        // this file.
        gExtLibHooks.newExtLibLinkObj.store(MakeLibrary);
        gExtLibHooks.linkFuncToLib.store([](LinkObj* f, LinkObj* l) {
            s_links.emplace_back(f, l);
            return MgErr{mgNoErr};
        });
    }
    void TearDown() override {
        gExtLibHooks.newExtLibLinkObj.store(nullptr);
        gExtLibHooks.linkFuncToLib.store(nullptr);
        LinkGraphTest::TearDown();
    }
};

TEST_F(ExtFuncLibraryTest, TheLibraryIsLookedForBesideTheFunctionAndLinked) {
    OwnedPath path = Owned(fAbsPath, {"c", "vis", "Caller.vi"});
    TempLoadState temp(Ident("Caller.vi", A(), path.get()), 0);
    s_makeAs = "math.so";
    LinkIdentity id = Ident("math.so:Add:C", A(), path.get());
    // Starts at a value no outcome here expects, so the check for mgNoErr proves that the call
    // wrote it.
    MgErr err = 99;
    LinkObj* obj = LoadExtFuncLinkObj(&err, &id, temp.get());
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(err, mgNoErr);
    EXPECT_EQ(obj->GetType(), kLinkObjExtFunc);
    // The library is the part of "math.so:Add:C" before the first colon. Its path is the caller's
    // folder plus that name, c, vis, math.so, hence depth 3.
    EXPECT_EQ(s_asked, (std::vector<std::string>{"math.so@3"}));
    EXPECT_EQ(FromPStr(obj->Identity().GetSimpleName()), "math.so:Add:C");
    EXPECT_EQ(Names(obj->Identity().GetPath()), (std::vector<std::string>{"c", "vis", "math.so"}));
    ASSERT_EQ(s_links.size(), 1u);
    EXPECT_EQ(s_links[0].first, obj);
    EXPECT_TRUE(temp.get()->Replacements().empty());
    // A second function of the library finds it in memory.
    LinkIdentity other = Ident("math.so:Sub:C", A(), path.get());
    ASSERT_NE(LoadExtFuncLinkObj(&err, &other, temp.get()), nullptr);
    EXPECT_EQ(s_asked.size(), 1u);
    // Both functions are linked to the very same library object, not to two objects of one name.
    EXPECT_EQ(s_links[1].second, s_links[0].second);
}

TEST_F(ExtFuncLibraryTest, ALibraryFoundUnderAnotherNameRenamesTheFunction) {
    OwnedPath path = Owned(fAbsPath, {"c", "vis", "Caller.vi"});
    TempLoadState temp(Ident("Caller.vi", A(), path.get()), 0);
    s_makeAs = "libmath.so";
    LinkIdentity id = Ident("math.so:Add:C", A(), path.get());
    MgErr err = 99;
    LinkObj* obj = LoadExtFuncLinkObj(&err, &id, temp.get());
    ASSERT_NE(obj, nullptr);
    // Only the library part of the name changes; ":Add:C" is kept.
    EXPECT_EQ(FromPStr(obj->Identity().GetSimpleName()), "libmath.so:Add:C");
    LinkIdentity mapped;
    // The load must lead the old name to the renamed object, or a later reference to
    // "math.so:Add:C" would miss it.
    ASSERT_TRUE(temp.get()->MapIdentity(id, &mapped));
    EXPECT_EQ(mapped.Instance(), obj->Identity().Instance());
}

TEST_F(ExtFuncLibraryTest, APathThatCannotBeFormedIsReportedAndLeftEmpty) {
    s_makeAs = "math.so";
    LinkIdentity id = Ident("math.so:Add:C", A());
    CapturedReports reports;
    MgErr err = 99;
    EXPECT_NE(LoadExtFuncLinkObj(&err, &id, nullptr), nullptr);
    EXPECT_TRUE(reports.contains("error manipulating extfunc path"));
    // The failed path does not end the call: the library is still asked for, with an empty path of
    // depth 0.
    EXPECT_EQ(s_asked, (std::vector<std::string>{"math.so@0"}));
}

TEST_F(ExtFuncLibraryTest, ALibraryThatCannotBeMadeEndsTheCall) {
    LinkIdentity id = Ident("math.so:Add:C", A());
    MgErr err = 0;
    // SetUp left s_makeAs empty, so MakeLibrary answers 7, which reaches the caller as fnfErr.
    EXPECT_EQ(LoadExtFuncLinkObj(&err, &id, nullptr), nullptr);
    EXPECT_EQ(err, fnfErr);
    // With no hook stored there is nothing to make a library with, and the error differs from that
    // of a failed attempt.
    gExtLibHooks.newExtLibLinkObj.store(nullptr);
    EXPECT_EQ(LoadExtFuncLinkObj(&err, &id, nullptr), nullptr);
    EXPECT_EQ(err, mgNotSupported);
    EXPECT_TRUE(s_links.empty());
}

}  // namespace ZB_FILE_LOCAL
