// Code-interface nodes hold target processor code: their libraries are
// neither searched for nor read, and their code never starts here.
#include <gtest/gtest.h>

#include <string>

#include "linker/LinkGraphFixture.h"
#include "linker/base/LoadState.h"
#include "linker/locate/CodeLibraries.h"
#include "linker/locate/VILoadHooks.h"
#include "linker/savable/CINLinkObj.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// The hook below is a lambda without captures and cannot reach the fixture, so the count lives at
// namespace scope and is set to zero before each test.
int s_searches = 0;

class CodeLibrariesTest : public LinkGraphTest {
protected:
    void SetUp() override {
        LinkGraphTest::SetUp();
        s_searches = 0;
        // Claims to find every file, so a search made by mistake would succeed as well as being
        // counted.
        gVILoadHooks.findVIFile.store([](LinkIdentity*, uint32_t, LoadState*, RsrcFile_t**) {
            ++s_searches;
            return int32_t{kSearchFoundAtPath};
        });
    }
    void TearDown() override {
        // Taken out before the base class tears down, so that later tests do not run into this
        // hook.
        gVILoadHooks.findVIFile.store(nullptr);
        LinkGraphTest::TearDown();
    }
};

TEST_F(CodeLibrariesTest, ACodeInterfaceNodeIsNotSupportedAndStaysUnresolved) {
    OwnedPath path = Owned(fAbsPath, {"c", "vis", "Caller.vi"});
    TempLoadState temp(Ident("Caller.vi", A(), path.get()), 0);
    LinkIdentity id = Ident("Filter", A(), path.get());
    CapturedReports reports;
    // Starts as no error, so mgNotSupported can only have come from the call.
    MgErr err = 0;
    EXPECT_EQ(LoadCINLibrary(&err, &id, temp.get()), nullptr);
    EXPECT_EQ(err, mgNotSupported);
    ASSERT_EQ(reports.count(kDWarnInternal), 1u);
    EXPECT_NE(reports.last().text.find("\"Filter\""), std::string::npos);
    EXPECT_EQ(FindCINLinkObj(id, 0), nullptr);
    EXPECT_EQ(s_searches, 0);
    EXPECT_TRUE(temp.get()->MissingFiles().RecordSwitch() == -1);
    reports.clear();
    // A zeroed buffer stands in for loaded code; the loop at the end shows that the refused start
    // wrote nothing into it.
    unsigned char code[64] = {};
    EXPECT_EQ(InitLoadedCIN(PStrOf("Filter").data(), 1, code, 0, A()), mgNotSupported);
    ASSERT_EQ(reports.count(kDWarnInternal), 1u);
    EXPECT_NE(reports.last().text.find("\"Filter\""), std::string::npos);
    for (unsigned char byte : code)
        EXPECT_EQ(byte, 0);
}

TEST_F(CodeLibrariesTest, LibraryLinkObjectsAreFoundByTheirKind) {
    auto* cin = new CINLinkObj(Ident("Filter", A()), nullptr);
    ASSERT_EQ(LinkObj::CompleteCreation(cin, nullptr), mgNoErr);
    // The lookup ignores case: "filter" finds "Filter".
    EXPECT_EQ(FindCINLinkObj(Ident("filter", A()), 0), cin);
    // With kind 0 the external-library lookup passes over the code-interface node; naming
    // kLinkObjCIN finds it.
    EXPECT_EQ(FindExtLibLinkObj(Ident("Filter", A()), 0), nullptr);
    EXPECT_EQ(FindExtLibLinkObj(Ident("Filter", A()), kLinkObjCIN), cin);
    TestLinkObj* lib = Make("lib.so", A(), kLinkObjExtLib);
    EXPECT_EQ(FindExtLibLinkObj(Ident("lib.so", A()), 0), lib);
}

}  // namespace ZB_FILE_LOCAL
