// Placement of downloaded objects: the folder from "RTTarget.VIPath", else
// from "RTTarget.ApplicationPath", else the application's, then the
// object's own path, which may not step out of the folder.
#include <gtest/gtest.h>

#include <string>

#include "manager/path/PathManager.h"
#include "server/remote/RTDownloadTestSupport.h"
#include "server/remote/download/RTPlacement.h"
#include "support/PathTestSupport.h"
#include "support/TestConfig.h"
#include "vi/LinkIdentity.h"

namespace ZB_FILE_LOCAL {

// The identity of x.vi with the path.
LinkIdentity IdentityWith(Path_t** path) {
    unsigned char const name[] = "\x04x.vi";
    return LinkIdentity(name, nullptr, path, LinkIdentity::kNotArchiveMember);
}

class RTPlacementTest : public ZoneTest {
protected:
    TestConfig m_config;
};

TEST_F(RTPlacementTest, TheVIPathFolderThenEachComponent) {
    m_config.SetPath("RTTarget.VIPath", "/c/ni-rt/vis");
    OwnedPath rel = Owned(fRelPath, {"a", "b.vi"});
    LinkIdentity id = IdentityWith(rel.get());
    ASSERT_EQ(RTTargetPathOfIdentity(&id), mgNoErr);
    EXPECT_EQ(rtdown::PathText(id.GetPath()), "/c/ni-rt/vis/a/b.vi");
}

TEST_F(RTPlacementTest, WithoutAVIPathTheApplicationFileFolder) {
    m_config.SetPath("RTTarget.ApplicationPath", "/c/apps/startup.rte");
    OwnedPath rel = Owned(fRelPath, {"b.vi"});
    LinkIdentity id = IdentityWith(rel.get());
    ASSERT_EQ(RTTargetPathOfIdentity(&id), mgNoErr);
    EXPECT_EQ(rtdown::PathText(id.GetPath()), "/c/apps/b.vi");
}

TEST_F(RTPlacementTest, AnIdentityWithoutAPathIsPlacedByItsName) {
    m_config.SetPath("RTTarget.VIPath", "/c/vis");
    unsigned char const name[] = "\x06sum.vi";
    LinkIdentity id(name, nullptr, nullptr, LinkIdentity::kArchiveUnknown);
    ASSERT_EQ(RTTargetPathOfIdentity(&id), mgNoErr);
    EXPECT_EQ(rtdown::PathText(id.GetPath()), "/c/vis/sum.vi");
}

TEST_F(RTPlacementTest, ComponentsThatLeaveTheFolderAreRefused) {
    m_config.SetPath("RTTarget.VIPath", "/c/vis");
    struct Case {
        char const* what;
        OwnedPath path;
    } const cases[] = {
        {"a parent step (an empty component)", Owned(fRelPath, {"", "etc", "x.vi"})},
        {"a parent step inside", Owned(fRelPath, {"a", "", "", "x.vi"})},
        {"a parent step by name", Owned(fRelPath, {"..", "x.vi"})},
        {"a current-folder name", Owned(fRelPath, {".", "x.vi"})},
        {"a separator in a name", Owned(fRelPath, {"a/../../x.vi"})},
        {"a backslash root", Owned(fRelPath, {"\\etc", "x.vi"})},
        {"a drive", Owned(fRelPath, {"c:", "x.vi"})},
        {"a network root", Owned(fUNCPath, {"\\\\server\\share", "x.vi"})},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        LinkIdentity id = IdentityWith(c.path.get());
        EXPECT_EQ(RTTargetPathOfIdentity(&id), kPlacementRefusedErr);
        EXPECT_EQ(FPathCmp(id.GetPath(), c.path.get()), 0) << "the identity unchanged";
    }
}

}  // namespace ZB_FILE_LOCAL
