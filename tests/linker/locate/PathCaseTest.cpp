// Files saved on a system that ignores letter case, loaded on one that does
// not: the case repair of paths and its use by the locators.

#include "linker/locate/LocateFixture.h"
#include "linker/locate/PathCase.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using PathCaseTest = LocateTest;

TEST_F(PathCaseTest, OneMatchIsRepairedTwoOrNoneAreRefused) {
    Put("/c/Data/one/sub.vi");
    Put("/c/Data/two/sub.vi");
    Put("/c/Data/two/SUB.vi");
    Put("/c/Data/plain/sub.txt");
    struct Case {
        char const* asked;
        bool repaired;
        char const* result;
    };
    Case const cases[] = {
        {"/c/data/one/Sub.vi", true, "/c/Data/one/sub.vi"},
        {"/c/Data/one/sub.vi", true, "/c/Data/one/sub.vi"},
        {"/c/data/two/Sub.vi", false, "/c/data/two/Sub.vi"},
        {"/c/data/none/Sub.vi", false, "/c/data/none/Sub.vi"},
        // A plain file whose type is not known is not taken.
        {"/c/data/plain/SUB.txt", false, "/c/data/plain/SUB.txt"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.asked);
        CapturedReports reports;
        OwnedPath path = EnginePath(c.asked);
        EXPECT_EQ(FixPathCase(path.get()), c.repaired);
        EXPECT_EQ(PathText(path.get()), c.result);
        EXPECT_EQ(reports.contains("case insensitive match! "), c.repaired);
    }
    OwnedPath relative(NewPath(fRelPath, {"c", "Data"}));
    EXPECT_FALSE(MatchPathCaseInsensitive(relative.get()));
}

TEST_F(PathCaseTest, ASavedNameFindsTheFileOfAnotherCase) {
    Put("/c/vis/sub.vi");
    TempLoadState temp(Id("Top.vi", "/c/vis/Top.vi"), 0);
    FileLocator locator(Id("Sub.vi", "/c/vis/Sub.vi"), FourCharCode("VI* "), temp.get(), 0);
    EXPECT_EQ(locator.LocateFile(), mgNoErr);
    EXPECT_EQ(locator.LocaterResults(), kLocateFoundBySearch);
    EXPECT_EQ(PathText(locator.Identity().GetPath()), "/c/vis/sub.vi");
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(locator.Identity().GetSimpleName() + 1), 6), "sub.vi");
    // Two variants on disk: neither is taken.
    Put("/c/vis/Two.vi");
    Put("/c/vis/TWO.vi");
    FileLocator two(Id("two.vi", "/c/vis/two.vi"), FourCharCode("VI* "), temp.get(), 0);
    EXPECT_EQ(two.LocateFile(), kLocateNeedsPromptErr);
}

}  // namespace ZB_FILE_LOCAL
