// The help path the VI server sets: absolute paths stay, others are tried
// as pseudo paths and marked absolute when they do not resolve.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/dirchain/ShellServices.h"
#include "support/PathTestSupport.h"
#include "vi/VIHelpPath.h"

namespace ZB_FILE_LOCAL {

// Runs EvalHelpPath against a fake pseudo-path resolver placed in the shell services. The fake
// counts its calls, records the path it was given and returns the error the test chose, without
// changing the path. Since it is a plain function pointer it cannot capture, so it works through
// g_resolver, which SetUp resets for each test. The real resolver is saved in SetUp and restored
// in TearDown.
struct Resolver {
    MgErr answer = mgNoErr;
    int calls = 0;
    int typeSeen = -1;
    std::vector<std::string> namesSeen;
};
Resolver g_resolver;

class VIHelpPathTest : public ZoneTest {
protected:
    void SetUp() override {
        ZoneTest::SetUp();
        g_resolver = Resolver{};
        m_saved = GetShellServices().resolvePseudoPath;
        GetShellServices().resolvePseudoPath = [](Path_t** path, DirChain const* chain) {
            ++g_resolver.calls;
            // One field records two facts: -2 means a chain was passed, another value is the
            // path's type, and the initial -1 means no call was made.
            g_resolver.typeSeen = chain ? -2 : Type(path);
            g_resolver.namesSeen = Names(path);
            return g_resolver.answer;
        };
    }
    void TearDown() override {
        GetShellServices().resolvePseudoPath = m_saved;
        ZoneTest::TearDown();
    }
    MgErr (*m_saved)(Path_t**, DirChain const*) = nullptr;
};

TEST_F(VIHelpPathTest, AbsolutePathIsLeftAlone) {
    OwnedPath path = Owned(fAbsPath, {"c", "help.chm"});
    EXPECT_EQ(EvalHelpPath(path.get()), mgNoErr);
    EXPECT_EQ(g_resolver.calls, 0);
    EXPECT_EQ(Type(path.get()), fAbsPath);
}

TEST_F(VIHelpPathTest, RelativePathByWhatTheResolverAnswers) {
    struct Case {
        MgErr answer;
        int type;
    };
    // If the resolver succeeds, the caller's path stays relative, although the resolver was handed
    // an absolute one. If it fails with fnfErr, the path itself turns absolute. The failure is not
    // passed on: EvalHelpPath answers mgNoErr in both cases.
    for (Case c : {Case{mgNoErr, fRelPath}, Case{fnfErr, fAbsPath}}) {
        SCOPED_TRACE(c.answer);
        g_resolver = Resolver{};
        g_resolver.answer = c.answer;
        OwnedPath path = Owned(fRelPath, {"<vilib>", "help.chm"});
        EXPECT_EQ(EvalHelpPath(path.get()), mgNoErr);
        EXPECT_EQ(g_resolver.calls, 1);
        // The resolver works on an absolute copy without a chain.
        EXPECT_EQ(g_resolver.typeSeen, fAbsPath);
        EXPECT_EQ(g_resolver.namesSeen, (std::vector<std::string>{"<vilib>", "help.chm"}));
        EXPECT_EQ(Type(path.get()), c.type);
        // Only the type may change; the names are the same after either answer.
        EXPECT_EQ(Names(path.get()), (std::vector<std::string>{"<vilib>", "help.chm"}));
    }
}

TEST_F(VIHelpPathTest, WithoutResolverThePathBecomesAbsolute) {
    // An empty slot counts like a resolver that fails: the path is marked absolute and no error is
    // returned.
    GetShellServices().resolvePseudoPath = nullptr;
    OwnedPath path = Owned(fRelPath, {"help.chm"});
    EXPECT_EQ(EvalHelpPath(path.get()), mgNoErr);
    EXPECT_EQ(Type(path.get()), fAbsPath);
}

TEST_F(VIHelpPathTest, NoPathAnswersTheCopyError) {
    EXPECT_EQ(EvalHelpPath(nullptr), mgArgErr);
    // The error comes before the resolver is reached.
    EXPECT_EQ(g_resolver.calls, 0);
}

}  // namespace ZB_FILE_LOCAL
