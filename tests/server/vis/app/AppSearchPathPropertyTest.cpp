// Application property 88: the VI search path read as an array of paths
// and replaced by one, with the "<foundvi>" entry looked up again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/appres/VISearchPath.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/path/PathText.h"
#include "manager/text/HObjList.h"
#include "server/vis/VisTestSupport.h"
#include "server/vis/app/AppProperties.h"
#include "server/vis/app/AppSearchPathProperty.h"
#include "support/LStrTestSupport.h"
#include "support/PathTestSupport.h"

namespace ZB_FILE_LOCAL {

// An array of paths the test owns.
struct Paths {
    PathArrayHandle h = nullptr;
    Paths() = default;
    explicit Paths(std::vector<Path_t**> const& items) {
        h = reinterpret_cast<PathArrayHandle>(
            DSNewHClr(static_cast<uint32_t>(sizeof(PathArray) + sizeof(Path_t**) * items.size())));
        for (std::size_t i = 0; i < items.size(); ++i)
            (*h)->elt[i] = items[i];
        (*h)->dimSize = static_cast<int32_t>(items.size());
    }
    ~Paths() {
        for (int32_t i = 0; h && i < (*h)->dimSize; ++i)
            FDestroyPath(&(*h)->elt[i]);
        DSDisposeHandle(reinterpret_cast<UHandle>(h));
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (int32_t i = 0; h && i < (*h)->dimSize; ++i) {
            LStrHandle text = nullptr;
            EXPECT_EQ(FPathToDSString((*h)->elt[i], &text), mgNoErr);
            out.push_back(LStrText(text));
            DSDisposeHandle(reinterpret_cast<UHandle>(text));
        }
        return out;
    }
};

class AppSearchPathPropertyTest : public VisTest {
protected:
    void SetUp() override {
        VisTest::SetUp();
        m_saved = gZBConfigSettings.viSearchPath;
        m_savedIndex = gFoundVIPathIndex;
        gZBConfigSettings.viSearchPath = NewDefaultVISearchPath();
        FindFoundVIEntry(gZBConfigSettings.viSearchPath);
    }
    void TearDown() override {
        UHandle& list = gZBConfigSettings.viSearchPath;
        for (int32_t i = 0; list && i < HObjListData(list)->count; ++i) {
            auto p = static_cast<Path_t**>(HObjListEntries(list)[i]);
            FDestroyPath(&p);
        }
        DSDisposeHandle(list);
        list = m_saved;
        gFoundVIPathIndex = m_savedIndex;
        VisTest::TearDown();
    }
    MgErr Get(Paths* out) { return AppGetAttribute(&m_chain->context->App(), 88, &out->h, nullptr); }
    MgErr Set(Paths const& in) {
        PathArrayHandle h = in.h;
        return AppSetAttribute(&m_chain->context->App(), 88, &h, nullptr);
    }

private:
    UHandle m_saved = nullptr;
    int32_t m_savedIndex = -1;
};

TEST_F(AppSearchPathPropertyTest, TheDefaultPathReadsBackAndSetsAgain) {
    Paths before;
    ASSERT_EQ(Get(&before), mgNoErr);
    ASSERT_GT(before.Texts().size(), 2u);
    EXPECT_EQ(gFoundVIPathIndex, 1);
    ASSERT_EQ(Set(before), mgNoErr);
    Paths after;
    ASSERT_EQ(Get(&after), mgNoErr);
    EXPECT_EQ(after.Texts(), before.Texts());
    EXPECT_EQ(gFoundVIPathIndex, 1);
}

TEST_F(AppSearchPathPropertyTest, ANewPathReplacesTheOldAndFindsItsFoundVIEntry) {
    Paths next({NewPath(0, {"c", "vis"}), NewPath(0, {"c", "more"}), NewPath(1, {"<foundvi>", "*"})});
    ASSERT_EQ(Set(next), mgNoErr);
    Paths got;
    ASSERT_EQ(Get(&got), mgNoErr);
    EXPECT_EQ(got.Texts(), next.Texts());
    EXPECT_EQ(gFoundVIPathIndex, 2);
    EXPECT_EQ(gFoundVIStar, 1);
    Paths without({NewPath(0, {"c", "vis"})});
    ASSERT_EQ(Set(without), mgNoErr);
    EXPECT_EQ(gFoundVIPathIndex, -1);
}

TEST_F(AppSearchPathPropertyTest, ARelativeElementFailsAndChangesNothing) {
    Paths before;
    ASSERT_EQ(Get(&before), mgNoErr);
    int32_t const index = gFoundVIPathIndex;
    Paths bad({NewPath(0, {"c", "vis"}), NewPath(1, {"sub", "dir"})});
    EXPECT_EQ(Set(bad), mgArgErr);
    Paths after;
    ASSERT_EQ(Get(&after), mgNoErr);
    EXPECT_EQ(after.Texts(), before.Texts());
    EXPECT_EQ(gFoundVIPathIndex, index);
}

}  // namespace ZB_FILE_LOCAL
