// Path primitives: paths built from names and split into them, the last
// name stripped, path types, fixed folders, and date and time text.
#include "execsupp/fileio/PathPrims.h"

#include <gtest/gtest.h>

#include "FolderTestSupport.h"
#include "data/support/DataServicesScope.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/time/TimeManager.h"
#include "support/ScopedTimeZone.h"

namespace ZB_FILE_LOCAL {

// The memory and type services the paths and texts are made with.
class PathPrimsTest : public testing::Test {
protected:
    // As a fixture member this is built before the test body and destroyed after the body's
    // locals, so paths and arrays are released while the services they came from are still up.
    DataServicesScope m_services;
};

TEST_F(PathPrimsTest, NamesBuildAPathWhereAnEmptyNameGoesUp) {
    struct Case {
        // An empty name removes the name before it: "a", "", "b" gives just "b", and "a", "b", "",
        // "" gives the empty path. With nothing left to remove, a relative path keeps the empty
        // names at its front, while an absolute one fails with 1 and becomes not-a-path.
        std::vector<std::string> names;
        // The value 1 asks for a relative path and 0 for an absolute one. The row with -1 shows
        // that a negative value also means absolute.
        int32_t relative;
        MgErr result;
        int type;
        std::vector<std::string> expected;
    } const cases[] = {
        {{"a", "", "b"}, 1, 0, fRelPath, {"b"}},
        {{"", "", "a"}, 1, 0, fRelPath, {"", "", "a"}},
        {{"a", "b", "", ""}, 1, 0, fRelPath, {}},
        {{}, 0, 0, fAbsPath, {}},
        {{}, 1, 0, fRelPath, {}},
        {{"c", "x"}, 0, 0, fAbsPath, {"c", "x"}},
        {{"c", "x", "", "y"}, -1, 0, fAbsPath, {"c", "y"}},
        {{"", "x"}, 0, 1, fNotAPath, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.names.size() << " names, relative " << c.relative);
        NameArray names(c.names);
        OwnedPath out = OutPath();
        EXPECT_EQ(FPArrToPath(names.get(), c.relative, out.get()), c.result);
        EXPECT_EQ(Type(out.get()), c.type);
        // Not-a-path has no names to compare, so for the failing row the type alone is checked.
        if (c.type != fNotAPath) {
            EXPECT_EQ(Names(out.get()), c.expected);
        }
    }
    // A name of 300 characters is cut to 255 without an error, so two long names that differ only
    // after that point would become equal.
    NameArray names({std::string(300, 'n')});
    OwnedPath out = OutPath();
    EXPECT_EQ(FArrToPath(names.get(), 1, out.get()), mgNoErr);
    EXPECT_EQ(Names(out.get()), std::vector<std::string>{std::string(255, 'n')});
}

TEST_F(PathPrimsTest, APathSplitsIntoItsNamesAndItsKind) {
    NameArray names;
    // The 9 is neither of the two answers, so the check below proves that the flag was written.
    // This function writes a one-byte flag, while FPathToArr further down writes a 32-bit one.
    uint8_t relative = 9;
    EXPECT_EQ(FPPathToArr(PathOf("/c/x/y.txt").get(), &relative, names.var()), mgNoErr);
    EXPECT_EQ(names.Texts(), (std::vector<std::string>{"c", "x", "y.txt"}));
    EXPECT_EQ(relative, 0);
    // The empty name at the end is handed back as an empty string. Splitting does not resolve it
    // against "a".
    OwnedPath rel = Owned(fRelPath, {"a", ""});
    int32_t wide = 9;
    EXPECT_EQ(FPathToArr(rel.get(), &wide, names.var()), mgNoErr);
    EXPECT_EQ(names.Texts(), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(wide, 1);
    OwnedPath notAPath(FNotAPath(nullptr));
    // Splitting not-a-path succeeds and must clear the two names left from the call before.
    EXPECT_EQ(FPPathToArr(notAPath.get(), &relative, names.var()), mgNoErr);
    EXPECT_TRUE(names.Texts().empty());
}

TEST_F(PathPrimsTest, StrippingOneNameLeavesTheEmptyPath) {
    OwnedPath parent = OutPath();
    // The same handle takes both names. The second call has to replace "c" with the longer
    // "y.txt", and the test frees the handle once at the end.
    LStrHandle name = nullptr;
    EXPECT_EQ(FPStripPath(PathOf("/c").get(), parent.get(), &name), mgNoErr);
    EXPECT_EQ(LStrText(name), "c");
    // Emptiness and kind are separate: a path without names still knows that it is absolute.
    EXPECT_TRUE(FIsAbsPath(parent.get()));
    EXPECT_TRUE(FIsEmptyPath(parent.get()));
    EXPECT_EQ(FPStripPath(PathOf("/c/x/y.txt").get(), parent.get(), &name), mgNoErr);
    EXPECT_EQ(LStrText(name), "y.txt");
    EXPECT_EQ(Text(parent.get()), "/c/x");
    DSDisposeHandle(reinterpret_cast<UHandle>(name));
}

TEST_F(PathPrimsTest, APathTypeIsAnsweredAndANetworkPathCountsAsAbsolute) {
    // Neighbouring cases expect different types (0, 1, 2, 0), so a call that failed to write would
    // leave the previous answer and be noticed.
    uint16_t type = 9;
    struct Case {
        OwnedPath path;
        uint16_t type;
    } cases[] = {
        {PathOf("/c/x"), 0}, {Owned(fRelPath, {"x"}), 1}, {OwnedPath(FNotAPath(nullptr)), 2},
        {Owned(fUNCPath, {"\\\\s\\x"}), 0},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(FPPathType(c.path.get(), &type), mgNoErr);
        EXPECT_EQ(type, c.type);
    }
}

TEST_F(PathPrimsTest, FixedFoldersAreCopiesOfTheSettingsOrNotAPath) {
    // The settings are global, so the old handles are kept here and put back at the end. Otherwise
    // later code would find pointers to paths that this test has freed.
    Path_t** const savedTemp = gZBConfigSettings.tempDir;
    Path_t** const savedLib = gZBConfigSettings.libDir;
    OwnedPath temp = PathOf("/c/tmp");
    OwnedPath lib = PathOf("/c/ql-rt");
    // The settings only borrow these handles. temp and lib still own them and free them when the
    // test ends.
    gZBConfigSettings.tempDir = temp.get();
    gZBConfigSettings.libDir = lib.get();
    OwnedPath out = OutPath();
    EXPECT_EQ(FPTmpDir(out.get()), mgNoErr);
    EXPECT_EQ(Text(out.get()), "/c/tmp");
    EXPECT_EQ(FPVILib(out.get()), mgNoErr);
    EXPECT_EQ(Text(out.get()), "/c/ql-rt/vi.lib");
    EXPECT_EQ(FPVIPath(temp.get(), out.get()), mgNoErr);
    EXPECT_EQ(Text(out.get()), "/c/tmp");
    // Without settings the two functions differ in their result but not in their output: FPTmpDir
    // fails, FPVILib succeeds, and both write not-a-path.
    gZBConfigSettings.tempDir = nullptr;
    gZBConfigSettings.libDir = nullptr;
    EXPECT_NE(FPTmpDir(out.get()), mgNoErr);
    EXPECT_TRUE(IsNotAPath(out.get()));
    EXPECT_EQ(FPVILib(out.get()), mgNoErr);
    EXPECT_TRUE(IsNotAPath(out.get()));
    EXPECT_NE(FPVIPath(nullptr, out.get()), mgNoErr);
    EXPECT_TRUE(IsNotAPath(out.get()));
    gZBConfigSettings.tempDir = savedTemp;
    gZBConfigSettings.libDir = savedLib;
}

TEST_F(PathPrimsTest, DateAndTimeTextsByStyle) {
    // The texts show local time, so the zone is pinned. In another zone 21:47 UTC could even fall
    // on the next day and change the date texts.
    ScopedTimeZone zone("UTC");
    // 2026-12-19 21:47:10 UTC.
    uint32_t const t = SystemToEngineSecondsU32(1797716830);
    struct Case {
        // Styles outside 0 to 2 still give a text: 7 reads like style 2, and -1 like style 0.
        int32_t style;
        char const* text;
    } const dates[] = {
        {0, "12/19/26"}, {1, "Saturday, December 19, 2026"}, {2, "Sat, Dec 19, 2026"},
        {7, "Sat, Dec 19, 2026"}, {-1, "12/19/26"},
    };
    LStrHandle text = nullptr;
    for (Case const& c : dates) {
        EXPECT_EQ(DateLStr(&text, t, c.style), mgNoErr);
        EXPECT_EQ(LStrText(text), c.text) << c.style;
        // The handle holds a four-byte count and the characters, with no terminator: 31 bytes for
        // the 27 characters of style 1. The next text has 17, so the reused handle must shrink to
        // 21.
        EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(text)), sizeof(int32_t) + strlen(c.text));
    }
    // Style 1 includes the seconds and style 0 drops them. Both use a twelve-hour clock with a
    // leading zero, so hour 21 reads 09 PM.
    EXPECT_EQ(TimeLStr(&text, t, 1), mgNoErr);
    EXPECT_EQ(LStrText(text), "09:47:10 PM");
    EXPECT_EQ(TimeLStr(&text, t, 0), mgNoErr);
    EXPECT_EQ(LStrText(text), "09:47 PM");
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    EXPECT_EQ(DateLStr(nullptr, t, 0), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
