// File locations of the diagnostic files and the registry of static path variables.

#include <string>

#include <gtest/gtest.h>

#include "manager/diag/FileLoc.h"
#include "manager/format/ZBExcept.h"
#include "manager/path/AutoPath.h"
#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

// Checks how FileLoc turns a kind, a name and an optional ".txt" suffix into a full path, and
// which names it refuses by throwing. It then follows StaticAutoPath objects through registration,
// disposal and destruction, and checks that AutoPath holds the path it is given. The registry's
// disposal is permanent for the process, so its test runs in a fixed order and skips itself on a
// repeated run.
TEST(FileLocTest, KindsAndSuffix) {
    struct Case {
        int32_t kind;
        char const* name;
        int32_t addText;
        char const* path;
    } const cases[] = {
        {kFileLocLogFile, "zblog01.txt", 0, "/c/tmp/zblog01.txt"},
        {0, "a", 1, "/c/tmp/a.txt"},
        {2, "b", 0, "/c/tmp/b"},
        {kFileLocFullPath, "/c/x", 1, "/c/x.txt"},
        {1, "/elsewhere/y", 0, "/elsewhere/y"},
    };
    // The log file kind, 0 and 2 put the name under /c/tmp, while the full path kind and 1 take it
    // as it stands.
    for (Case const& c : cases) {
        std::unique_ptr<FileLoc> loc = FileLoc::Create(c.kind, c.name, c.addText);
        EXPECT_STREQ(loc->FullPathAsCStr(), c.path);
        std::unique_ptr<FileLoc> copy = loc->Clone();
        EXPECT_STREQ(copy->FullPathAsCStr(), c.path);
        // Compares addresses, not text: the clone must have its own buffer, so that it stays valid
        // without the original.
        EXPECT_NE(copy->FullPathAsCStr(), loc->FullPathAsCStr());
    }
}

// Turns the thrown exception into its error code. The detail is written only on a throw, so after
// a success it still holds the earlier text.
MgErr CreateError(int32_t kind, char const* name, int32_t addText, std::string* detail = nullptr) {
    try {
        FileLoc::Create(kind, name, addText);
    } catch (ZBExcept const& e) {
        if (detail)
            *detail = e.diag();
        return e.err();
    }
    return mgNoErr;
}

TEST(FileLocTest, BadNamesThrow) {
    std::string detail;
    EXPECT_EQ(CreateError(kFileLocLogFile, nullptr, 0, &detail), mgArgErr);
    EXPECT_EQ(detail, "inFilename is NULL");
    EXPECT_EQ(CreateError(kFileLocLogFile, std::string(1275, 'n').c_str(), 0, &detail), fnfErr);
    EXPECT_EQ(detail, "Path too long");
    // The longest names that fit, with and without the suffix.
    EXPECT_EQ(CreateError(kFileLocLogFile, std::string(1271, 'n').c_str(), 0), mgNoErr);
    // The full path may have 1278 characters. "/c/tmp/" takes 7, leaving 1271 for the name, and
    // ".txt" takes 4 more, leaving 1267.
    EXPECT_EQ(CreateError(kFileLocLogFile, std::string(1272, 'n').c_str(), 0), fnfErr);
    EXPECT_EQ(CreateError(kFileLocLogFile, std::string(1267, 'n').c_str(), 1), mgNoErr);
    EXPECT_EQ(CreateError(kFileLocLogFile, std::string(1268, 'n').c_str(), 1), fnfErr);
    EXPECT_EQ(CreateError(kFileLocFullPath, std::string(1278, 'n').c_str(), 0), mgNoErr);
    EXPECT_EQ(CreateError(kFileLocFullPath, std::string(1279, 'n').c_str(), 0), fnfErr);
}

// The registry is process-wide, and disposing of it can happen once: one test walks the
// whole life, in the first run of the tests in the process.
TEST(StaticAutoPathTest, LifeOfTheRegistry) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    if (StaticAutoPath::DisposeCalled())
        GTEST_SKIP() << "an earlier run of the tests in this process disposed of the registry";
    // Other objects may already be registered in the process, so the counts up to the disposal are
    // relative to this one.
    int32_t const before = StaticAutoPath::RegisteredCount();
    OwnedPath initial = Owned(fAbsPath, {"c", "x"});
    CapturedReports reports;
    {
        StaticAutoPath early(initial.get());
        ASSERT_NE(early.Get(), nullptr);
        // The object holds a copy, so initial keeps its own path and can be used again below.
        EXPECT_NE(early.Get(), initial.get());
        EXPECT_EQ(Names(early.Get()), (std::vector<std::string>{"c", "x"}));
        EXPECT_EQ(StaticAutoPath::RegisteredCount(), before + 1);
    }
    // Destroyed before the disposal: a non-static object, reported, freed and unregistered.
    EXPECT_EQ(reports.count(kDWarnInternal), 1u);
    EXPECT_TRUE(reports.contains("If you've hit this DWarn, it means you have a non-static StaticAutoPath.  Use "
                                 "AutoPath instead, or declare your StaticAutoPath as static."));
    EXPECT_EQ(StaticAutoPath::RegisteredCount(), before);

    // Made with new so that they outlive the disposal and are destroyed at a chosen point after
    // it.
    auto* first = new StaticAutoPath(initial.get());
    auto* none = new StaticAutoPath(nullptr);
    EXPECT_EQ(none->Get(), nullptr);
    reports.clear();
    DisposeAllStaticAutoPaths();
    EXPECT_EQ(reports.count(), 0u);
    EXPECT_TRUE(StaticAutoPath::DisposeCalled());
    // Disposal clears the object's pointer, so deleting it later does not free the path a second
    // time.
    EXPECT_EQ(first->Get(), nullptr);
    EXPECT_EQ(StaticAutoPath::RegisteredCount(), 0);

    DisposeAllStaticAutoPaths();
    EXPECT_TRUE(reports.contains(
        "DisposeAllStaticAutoPaths() has already been called!  It should only be called from UnInitApp()!"));
    reports.clear();
    // After the disposal the objects' own destruction is quiet.
    delete first;
    delete none;
    EXPECT_EQ(reports.count(), 0u);
}

TEST(AutoPathTest, OwnsItsPath) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    AutoPath a(FEmptyPath(nullptr));
    ASSERT_NE(a.Get(), nullptr);
    AutoPath b;
    // The temporary source path lives until the end of this statement, long enough to be copied.
    // The names checked next come from b's own copy.
    ASSERT_EQ(FPathCopyOrDestroy(Owned(fAbsPath, {"c"}).get(), b.Var()), mgNoErr);
    EXPECT_EQ(Names(b.Get()), (std::vector<std::string>{"c"}));
}

}  // namespace ZB_FILE_LOCAL
