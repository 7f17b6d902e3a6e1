// Folder primitives: folders made with their parents, the move and copy
// rules, deletes that never follow a link out of the tree, listings by
// pattern and datalog type, and the outputs of every failure.
#include "execsupp/fileio/FolderPrims.h"

#include <gtest/gtest.h>

#include <random>

#include "FolderTestSupport.h"
#include "execsupp/fileio/FileOpen.h"
#include "typedesc/refnum/TDContainerRefnumKinds.h"

namespace ZB_FILE_LOCAL {

using FolderPrimsTest = FolderTest;

// An existing folder is answered with 10, while a path that is not absolute gets 1430. The two
// entry points, FPCreateFolder and FPNewFolder, are expected to agree on the 10.
TEST_F(FolderPrimsTest, CreateFolderMakesTheMissingParentsAndRefusesAnExistingFolder) {
    MakeFolder("/c/a");
    // Only /c/a exists here, so this one call has to make two levels: b first, then c inside it.
    EXPECT_EQ(FPCreateFolder(PathOf("/c/a/b/c").get()), mgNoErr);
    EXPECT_TRUE(IsFolder("/c/a/b/c"));
    // /c/a/b came into being as a mere parent of the call above, yet it counts as an existing
    // folder like one made by name.
    EXPECT_EQ(FPCreateFolder(PathOf("/c/a/b").get()), 10);
    EXPECT_EQ(FPCreateFolder(PathOf("a/b").get()), 1430);
    EXPECT_EQ(FPCreateFolder(PathOf("").get()), 1430);
    EXPECT_EQ(FPNewFolder(PathOf("/c/n").get(), nullptr, nullptr), mgNoErr);
    EXPECT_TRUE(IsFolder("/c/n"));
    EXPECT_EQ(FPNewFolder(PathOf("/c/n").get(), nullptr, nullptr), 10);
    // A string whose count is -1 cannot be valid. It lives on the stack, and badPtr supplies the
    // second level of indirection that a string handle has, so the callee may read it but must not
    // resize or free it.
    LStr bad{-1, {0}};
    LStr* badPtr = &bad;
    EXPECT_EQ(FPNewFolder(PathOf("/c/m").get(), &badPtr, nullptr), mgArgErr);
    // The bad string has to be refused before the folder is made, otherwise the failed call would
    // leave /c/m behind.
    EXPECT_FALSE(Exists("/c/m"));
}

// Each row is one call on a freshly built tree. Besides the result, a row checks three traces: the
// path written to the output, where the source's text lies afterwards, and what must be gone.
TEST_F(FolderPrimsTest, MoveAndCopyFollowTheirRules) {
    struct Case {
        bool move;
        char const* from;
        // An existing folder as the target means "into it under the source's own name": /c/a.txt
        // to /c/dir ends as /c/dir/a.txt. The same rule turns /c/a.txt to /c into /c/a.txt itself,
        // which is refused with 10. A target inside the source tree gives 1, as does a file used
        // as a parent, and a missing parent gives 7.
        char const* to;
        // With 0 an occupied target gives 10, with 1 it is replaced. Replacing never applies to
        // the source itself: /c/a.txt onto /c/a.txt stays 10 even with 1.
        int32_t replace;
        MgErr result;
        char const* out;         // null: not-a-path
        char const* present;     // holds the source's text afterwards
        char const* absent;      // gone afterwards, or null
    } const cases[] = {
        {false, "/c/a.txt", "/c/a.txt", 0, 10, nullptr, "/c/a.txt", nullptr},
        {false, "/c/a.txt", "/c/a.txt", 1, 10, nullptr, "/c/a.txt", nullptr},
        {true, "/c/a.txt", "/c/a.txt", 0, 10, nullptr, "/c/a.txt", nullptr},
        {true, "/c/a.txt", "/c/A.txt", 0, 0, "/c/A.txt", "/c/A.txt", "/c/a.txt"},
        {true, "/c/a.txt", "/c/dir", 0, 0, "/c/dir/a.txt", "/c/dir/a.txt", "/c/a.txt"},
        {false, "/c/a.txt", "/c/dir", 0, 0, "/c/dir/a.txt", "/c/dir/a.txt", nullptr},
        {false, "/c/a.txt", "/c/b.txt", 0, 10, nullptr, "/c/a.txt", nullptr},
        {false, "/c/a.txt", "/c/b.txt", 1, 0, "/c/b.txt", "/c/b.txt", nullptr},
        {true, "/c/a.txt", "/c/b.txt", 1, 0, "/c/b.txt", "/c/b.txt", "/c/a.txt"},
        {true, "/c/a.txt", "/c", 1, 10, nullptr, "/c/a.txt", nullptr},
        {true, "/c/a.txt", "/c/none/x.txt", 0, 7, nullptr, "/c/a.txt", nullptr},
        {true, "/c/a.txt", "/c/b.txt/x.txt", 0, 1, nullptr, "/c/a.txt", nullptr},
        {true, "/c/a.txt", "c/x.txt", 0, 1430, nullptr, "/c/a.txt", nullptr},
        {true, "/c/none.txt", "/c/x.txt", 0, 7, nullptr, nullptr, nullptr},
        {true, "/c/tree", "/c/tree/sub", 0, 1, nullptr, "/c/tree/sub/x.txt", nullptr},
        {true, "/c/tree", "/c/tree/sub/deeper", 0, 1, nullptr, "/c/tree/sub/x.txt", nullptr},
        {true, "/c/tree", "/c/dir", 0, 0, "/c/dir/tree", "/c/dir/tree/sub/x.txt", "/c/tree"},
        {false, "/c/tree", "/c/copy", 0, 0, "/c/copy", "/c/copy/sub/x.txt", nullptr},
        {false, "/c/tree", "/c/dir", 0, 0, "/c/dir/tree", "/c/dir/tree/sub/x.txt", nullptr},
        {false, "/c/tree", "/c/other", 0, 10, nullptr, "/c/tree/sub/x.txt", nullptr},
        {false, "/c/tree", "/c/other", 1, 0, "/c/other/tree", "/c/other/tree/sub/x.txt", nullptr},
        {true, "/c/tree", "/c/other", 0, 10, nullptr, "/c/tree/sub/x.txt", nullptr},
        {true, "/c/tree", "/c/other", 1, 0, "/c/other/tree", "/c/other/tree/sub/x.txt", "/c/tree"},
        {false, "/c/tree", "/c/tree/sub", 0, 1, nullptr, "/c/tree/sub/x.txt", "/c/tree/sub/tree"},
        {false, "/c/tree", "/c/tree/sub/deeper", 0, 1, nullptr, "/c/tree/sub/x.txt", "/c/tree/sub/deeper"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.move ? "move " : "copy ") << c.from << " -> " << c.to << " replace "
                                        << c.replace);
        // Moves and replacements change the tree, so a leftover such as /c/dir/a.txt from one row
        // would make the next row collide. On the first pass nothing is there yet, which
        // remove_all accepts.
        std::filesystem::remove_all(m_root.Host("/c"));
        PutText("/c/a.txt", "A");
        PutText("/c/b.txt", "B");
        MakeFolder("/c/dir");
        PutText("/c/tree/sub/x.txt", "X");
        // /c/other already holds a "tree", so putting /c/tree into it collides one level below the
        // named target. The old folder holds old.txt and the new one sub/x.txt, which tells a
        // replacement from an untouched folder.
        PutText("/c/other/tree/old.txt", "O");
        // The text identifies the source: "X" is inside the tree, "A" is in a.txt. The row with
        // the missing /c/none.txt also gets "A", but its null "present" keeps that from being
        // compared.
        std::string const sourceText = std::string(c.from) == "/c/tree" ? "X" : "A";
        // The output starts as an empty path, which is still a path. A failing call must therefore
        // write not-a-path into it to pass, and leaving it alone is not enough.
        OwnedPath out = OutPath();
        // Both functions share one signature, so the row's flag picks the function and the
        // arguments stay the same.
        MgErr const err = (c.move ? FPMove : FPCopy)(PathOf(c.from).get(), PathOf(c.to).get(), out.get(), c.replace);
        EXPECT_EQ(err, c.result);
        if (c.out) {
            EXPECT_EQ(Text(out.get()), c.out);
        } else {
            EXPECT_TRUE(IsNotAPath(out.get())) << Text(out.get());
        }
        if (c.present) {
            // On a failed row this shows that the source survived. On a successful one it shows
            // that the content arrived and not just a name.
            EXPECT_EQ(TextAt(c.present), sourceText);
        }
        if (c.absent) {
            EXPECT_FALSE(Exists(c.absent));
        }
    }
}

// A host folder outside the test's root, removed with the object.
class OutsideFolder {
public:
    // The random suffix keeps test runs side by side out of each other's folder. The folder must
    // exist before the stream opens the file, and the temporary stream closes at the end of its
    // statement, so the text is on disk when the constructor returns.
    OutsideFolder() {
        std::random_device random;
        m_dir = std::filesystem::temp_directory_path() / ("zb-outside-" + std::to_string(random()));
        std::filesystem::create_directories(m_dir);
        std::ofstream(m_dir / "keep.txt") << "keep";
    }
    ~OutsideFolder() { std::filesystem::remove_all(m_dir); }
    std::filesystem::path const& Dir() const { return m_dir; }
    // Comparing the text notices a file that was emptied or overwritten as well as one that was
    // deleted.
    bool Intact() const { return ReadHostFile(m_dir / "keep.txt") == "keep"; }

private:
    std::filesystem::path m_dir;
};

// The tree holds three kinds of link: to a folder outside, to a file outside, and to nothing. Each
// must go as an entry of its own folder, with its target left alone.
TEST_F(FolderPrimsTest, RecursiveDeleteRemovesALinkItselfAndNeverWhatItPointsTo) {
    OutsideFolder outside;
    PutText("/c/tree/sub/x.txt", "X");
    std::filesystem::create_directory_symlink(outside.Dir(), m_root.Host("/c/tree/out"));
    std::filesystem::create_symlink(outside.Dir() / "keep.txt", m_root.Host("/c/tree/sub/file-link"));
    // /c/nowhere is never made, so a check that follows the link would say nothing is there.
    // Skipping the link for that reason would leave /c/tree non-empty and its own removal would
    // fail.
    std::filesystem::create_symlink(m_root.Host("/c/nowhere"), m_root.Host("/c/tree/dangling"));
    // With 0 as the second argument a folder with contents is refused with 6, the code FPDelete
    // gives for one. With 1 the contents go too.
    EXPECT_EQ(FPDeleteWithContents(PathOf("/c/tree").get(), 0), 6);
    EXPECT_TRUE(Exists("/c/tree/sub/x.txt")) << "nothing deleted";
    EXPECT_EQ(FPDeleteWithContents(PathOf("/c/tree").get(), 1), mgNoErr);
    // symlink_status looks at the entry itself without following it, so even a leftover link by
    // this name would be noticed.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(m_root.Host("/c/tree"))));
    EXPECT_TRUE(outside.Intact());
}

TEST_F(FolderPrimsTest, DeleteRemovesAFileOrAnEmptyFolder) {
    PutText("/c/f.txt", "F");
    MakeFolder("/c/empty");
    PutText("/c/full/x", "X");
    EXPECT_EQ(FPDelete(PathOf("/c/f.txt").get()), mgNoErr);
    EXPECT_EQ(FPDelete(PathOf("/c/empty").get()), mgNoErr);
    // A single file inside is enough for the refusal, and the last check of this test confirms
    // that the file is still there.
    EXPECT_EQ(FPDelete(PathOf("/c/full").get()), 6);
    EXPECT_EQ(FPDelete(PathOf("/c/none").get()), 7);
    // The same names without the leading slash form a relative path. It is refused as such,
    // although /c/full exists.
    EXPECT_EQ(FPDelete(PathOf("c/full").get()), 1430);
    EXPECT_FALSE(Exists("/c/f.txt"));
    EXPECT_FALSE(Exists("/c/empty"));
    EXPECT_TRUE(Exists("/c/full/x"));
}

// A copy would have to decide what a link stands for, so it refuses. A move within one parent
// folder only changes a name and carries the link along unopened.
TEST_F(FolderPrimsTest, ACopyRefusesLinksAndAMoveOfAFolderHoldingOneRenamesIt) {
    OutsideFolder outside;
    PutText("/c/tree/x.txt", "X");
    std::filesystem::create_directory_symlink(outside.Dir(), m_root.Host("/c/tree/out"));
    OwnedPath out = OutPath();
    // The link sits one level below the source. The whole source has to be looked through before
    // /c/copy is made, or the refusal would leave a partial copy.
    EXPECT_EQ(FPCopy(PathOf("/c/tree").get(), PathOf("/c/copy").get(), out.get(), 0), mgNotSupported);
    EXPECT_FALSE(Exists("/c/copy")) << "refused before anything is written";
    EXPECT_TRUE(IsNotAPath(out.get()));
    // Here the source is the link itself, which is refused just like a link found inside a source.
    EXPECT_EQ(FPCopy(PathOf("/c/tree/out").get(), PathOf("/c/copy").get(), out.get(), 0), mgNotSupported);
    EXPECT_EQ(FPMove(PathOf("/c/tree").get(), PathOf("/c/moved").get(), out.get(), 0), mgNoErr);
    EXPECT_EQ(Text(out.get()), "/c/moved");
    // The check is for a link and not merely for something by that name, because a move that
    // copied the outside folder's contents would also leave an "out" here.
    EXPECT_TRUE(std::filesystem::is_symlink(m_root.Host("/c/moved/out")));
    EXPECT_TRUE(outside.Intact());
}

TEST_F(FolderPrimsTest, AListingKeepsWhatThePatternFitsAndWithATypeMapOnlyItsDatalogs) {
    PutText("/c/l/b.txt", "");
    PutText("/c/l/a.txt", "");
    PutText("/c/l/c.log", "");
    // A folder with a file-like name shows that the pattern is matched against folder names too:
    // "*.txt" keeps sub.txt and drops zz.
    MakeFolder("/c/l/sub.txt");
    MakeFolder("/c/l/zz");
    // Both arrays serve every listing of this test, so each call must replace the earlier names.
    // After three files the second listing has to shrink the array to two.
    NameArray files;
    NameArray folders;
    EXPECT_EQ(FPListFolder(PathOf("/c/l").get(), nullptr, nullptr, 0, files.var(), folders.var()), mgNoErr);
    // The files were made in the order b, a, c, but the listing is expected sorted by name.
    EXPECT_EQ(files.Texts(), (std::vector<std::string>{"a.txt", "b.txt", "c.log"}));
    EXPECT_EQ(folders.Texts(), (std::vector<std::string>{"sub.txt", "zz"}));
    LStrHolder pattern = HeldLStr("*.txt");
    EXPECT_EQ(FPListFolder(PathOf("/c/l").get(), pattern.get(), nullptr, 0, files.var(), folders.var()), mgNoErr);
    EXPECT_EQ(files.Texts(), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(folders.Texts(), (std::vector<std::string>{"sub.txt"}));

    // A datalog of int32 records, one of strings, and a text file by a datalog's name.
    TypeMap ints({I32TD(), TDRDataLogRefnum(I32TD())});
    TypeMap strings({StringTD(), TDRDataLogRefnum(StringTD())});
    // The two datalogs differ only in their record type. Together with the empty c.log they share
    // one extension, so a listing that went by name could not tell the three apart.
    for (auto [name, map] : {std::pair{"/c/l/d.log", &ints}, std::pair{"/c/l/e.log", &strings}}) {
        uint32_t refnum = 0;
        ASSERT_EQ(RTFPNewFile(PathOf(name).get(), 0, nullptr, nullptr, map->get(), 1, &refnum, 1, 0), mgNoErr);
        // The file is closed before the listing, so the listing reads the type from a finished
        // file and no refnum outlives the test.
        ASSERT_EQ(RTFPClose(refnum), mgNoErr);
    }
    EXPECT_EQ(FPListFolder(PathOf("/c/l").get(), nullptr, ints.get(), 1, files.var(), folders.var()), mgNoErr);
    // d.log alone has int32 records. e.log has the wrong record type, and the empty text files are
    // no datalogs at all.
    EXPECT_EQ(files.Texts(), (std::vector<std::string>{"d.log"}));
    // The type limits files only, so both folders are still listed.
    EXPECT_EQ(folders.Texts(), (std::vector<std::string>{"sub.txt", "zz"}));
    // The map holds two types, so index 9 matches none. That is not an error: the call succeeds
    // with no files.
    EXPECT_EQ(FPListFolder(PathOf("/c/l").get(), nullptr, ints.get(), 9, files.var(), folders.var()), mgNoErr);
    EXPECT_TRUE(files.Texts().empty()) << "an index past the map names no type";
}

TEST_F(FolderPrimsTest, AFailedListingEmptiesBothOutputs) {
    PutText("/c/f.txt", "not an archive");
    // The three failures are a relative path, a folder that does not exist, and a plain file where
    // a folder is expected.
    for (char const* path : {"c/l", "/c/none", "/c/f.txt"}) {
        SCOPED_TRACE(path);
        // Each output starts with one name in it, so it can be empty afterwards only if the
        // failing call cleared it.
        NameArray files({"x"});
        NameArray folders({"y"});
        EXPECT_NE(FPListFolder(PathOf(path).get(), nullptr, nullptr, 0, files.var(), folders.var()), mgNoErr);
        EXPECT_TRUE(files.Texts().empty());
        EXPECT_TRUE(folders.Texts().empty());
    }
}

}  // namespace ZB_FILE_LOCAL
