// Path lists, and the folder test that stops a walk at a loop of links.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/appres/PathLists.h"
#include "editor/appres/SpecialFolderFixture.h"
#include "manager/text/HObjList.h"

namespace ZB_FILE_LOCAL {

// Works on two empty lists, m_a and m_b, that each test fills through Insert and reads back as
// text through Texts.
class PathListsTest : public SpecialFolderFixture {
protected:
    // Made once the fixture set up the memory the handles come from.
    void SetUp() override {
        SpecialFolderFixture::SetUp();
        m_a = NewList();
        m_b = NewList();
        ASSERT_NE(m_a, nullptr);
        ASSERT_NE(m_b, nullptr);
    }
    void TearDown() override {
        // The lists go before the fixture's own teardown, mirroring SetUp, where they are made
        // after the fixture's setup.
        PathListDispose(m_a);
        PathListDispose(m_b);
        SpecialFolderFixture::TearDown();
    }
    static UHandle NewList() {
        // A zeroed header has count 0, which is a valid empty list.
        UHandle list = DSNewHClr(uint32_t(kHObjListHeader));
        return list;
    }
    static std::vector<std::string> Texts(UHandle list) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < HObjListData(list)->count; ++i)
            out.push_back(Text(static_cast<Path_t**>(HObjListEntries(list)[i])));
        return out;
    }
    void Insert(UHandle list, char const* text, int32_t index) {
        AutoPath p(FromText(text));
        // A failed ASSERT leaves only this helper; the calling test carries on with the shorter
        // list.
        ASSERT_EQ(PathListInsert(list, p.Get(), index), mgNoErr);
    }
    UHandle m_a = nullptr;
    UHandle m_b = nullptr;
};

// Index 99 is cut down to the end and -5 raised to the front, so the list is a, b, d when "/c/c"
// goes in at 2, between b and d.
TEST_F(PathListsTest, AnIndexIsPinnedToTheList) {
    Insert(m_a, "/c/b", 0);
    Insert(m_a, "/c/d", 99);
    Insert(m_a, "/c/a", -5);
    Insert(m_a, "/c/c", 2);
    EXPECT_EQ(Texts(m_a), (std::vector<std::string>{"/c/a", "/c/b", "/c/c", "/c/d"}));
    EXPECT_EQ(PathListInsert(nullptr, gEmptyPath, 0), mgArgErr);
}

TEST_F(PathListsTest, ACopyIsEqualAndOwnsItsPaths) {
    Insert(m_a, "/c/a", 0);
    Insert(m_a, "/c/b", 1);
    for (char const* t : {"/x/1", "/x/2", "/x/3"})
        Insert(m_b, t, 99);
    EXPECT_TRUE(PathListDiffer(m_a, m_b));
    // The target starts with three paths and the source has two, so the copy has to drop the old
    // entries as well as add the new ones.
    ASSERT_EQ(PathListCopy(m_b, m_a), mgNoErr);
    EXPECT_EQ(Texts(m_b), Texts(m_a));
    EXPECT_FALSE(PathListDiffer(m_a, m_b));
    // Equal text but different handles: the copy does not share path objects with its source.
    EXPECT_NE(HObjListEntries(m_a)[0], HObjListEntries(m_b)[0]);
    // Changes the copy's second path in place. If the entry were shared, both lists would change
    // together and still compare equal.
    FAppendCStrName(static_cast<Path_t**>(HObjListEntries(m_b)[1]), "more");
    EXPECT_TRUE(PathListDiffer(m_a, m_b));
    EXPECT_EQ(PathListCopy(m_b, nullptr), mgArgErr);
}

// Builds real symbolic links inside the sandbox and asks FFolderLoops whether entering a folder
// would lead back into one already on the way down.
class FolderLoopsTest : public SpecialFolderFixture {
protected:
    bool Loops(char const* folder, char const* name) {
        AutoPath p(FromText(folder));
        PName pname(name ? name : "");
        // A null name asks about the folder itself; otherwise the question is about the entry of
        // that name inside it.
        return FFolderLoops(p.Get(), name ? static_cast<unsigned char*>(pname) : nullptr);
    }
    void Link(char const* at, std::filesystem::path const& to) {
        std::filesystem::create_directory_symlink(to, m_root.Host(at));
    }
};

// "up" leads to /c/a/b and "self" to /c/a/b/c, both already on the path walked, so they loop.
// "aside" is a link too, but to a folder that is no ancestor. A plain folder and a name that does
// not exist are no loops either.
TEST_F(FolderLoopsTest, ALinkBackToAnAncestorLoops) {
    MakeFolder("/c/a/b/c/sub");
    Link("/c/a/b/c/up", m_root.Host("/c/a/b"));
    Link("/c/a/b/c/self", m_root.Host("/c/a/b/c"));
    Link("/c/a/b/c/aside", m_root.Host("/c/tmp"));
    EXPECT_TRUE(Loops("/c/a/b/c", "up"));
    EXPECT_TRUE(Loops("/c/a/b/c", "self"));
    EXPECT_TRUE(Loops("/c/a/b/c/up", nullptr));
    EXPECT_FALSE(Loops("/c/a/b/c", "sub"));
    EXPECT_FALSE(Loops("/c/a/b/c", "aside"));
    EXPECT_FALSE(Loops("/c/a/b/c/sub", nullptr));
    EXPECT_FALSE(Loops("/c/a/b/c", "missing"));
}

TEST_F(FolderLoopsTest, ALinkOutOfTheHostRootIsNotEntered) {
    // The outside folder's name begins with the sandbox root's full text, so comparing the two
    // only as strings would take it for a folder inside the root.
    std::filesystem::path const outside = m_root.Dir().string() + "-outside";
    std::filesystem::create_directories(outside);
    MakeFolder("/c/a/b/c");
    Link("/c/a/b/c/out", outside);
    // The answer is taken while the link's target still exists; the folder is removed before the
    // check.
    bool const loops = Loops("/c/a/b/c", "out");
    std::filesystem::remove_all(outside);
    EXPECT_TRUE(loops);
}

}  // namespace ZB_FILE_LOCAL
