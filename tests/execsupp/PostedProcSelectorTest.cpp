// The selector map of posted procedures: every selector names its row, a
// row not installed reports itself and finishes, an installed row is the
// selector's until removed, an unknown selector is reported and gives none,
// and the start-up hands the map to the execution system.
#include <gtest/gtest.h>

#include <string>

#include "support/PostedProcRows.h"
#include "exec/sync/PostedProcHooks.h"
#include "execsupp/PostedProcSelector.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// Checks the table that maps a posted-procedure selector, 0 to 17, to a name and a function, by
// looking rows up, replacing them and calling them. The function here is the replacement the tests
// install; it returns 1, where a row without a procedure returns 0 and files a report. The table
// outlives a single test, so a test that changes a row or the start-up hook saves the present
// value first and puts it back at its end.
int32_t Served(ExecPostedProcPB*) {
    return 1;
}

TEST(PostedProcSelectorTest, EachSelectorNamesItsRow) {
    char const* const expected[] = {
        "FPDialogEventProc",          "OneButtonDialogEventProc",    "TwoButtonDialogEventProc",
        "GetVIRefEventProc",          "ZBObjAttrEventProc",          "ReleaseVIRefEventProc",
        "ZBObjMethEventProc",         "GetZBAppRefEventProc",        "KnownNBDialogEventProc",
        "GetZBObjRefEventProc",       "NewVIEventProc",              "NewVIObjectEventProc",
        "TypeCastObjRefEventProc",    "FPFilePathUseDialogEventProc", "EnableMenuTrackingEventProc",
        "InsertMenuItemEventProc",    "DeleteMenuItemEventProc",     "SetMenuItemInfoEventProc",
    };
    CapturedReports reports;
    for (int32_t s = 0; s < 18; ++s) {
        EXPECT_STREQ(PostedProcName(s), expected[s]) << s;
        EXPECT_NE(ExecPostedProcSelector(s), nullptr) << s;
    }
    // One past the last row gives a null name without a report, unlike asking for the procedure,
    // which warns.
    EXPECT_EQ(PostedProcName(18), nullptr);
    EXPECT_EQ(reports.count(), 0u);
}

TEST(PostedProcSelectorTest, AnUnknownSelectorIsReportedAndGivesNone) {
    // The values lie just below the range, just above it and far beyond. A fresh capture for each
    // keeps the expected count at one.
    for (int32_t s : {-1, 18, 1000}) {
        CapturedReports reports;
        EXPECT_EQ(ExecPostedProcSelector(s), nullptr);
        ASSERT_EQ(reports.count(), 1u);
        EXPECT_EQ(reports.last().level, kDWarn);
        EXPECT_EQ(reports.last().text, "invalid dialog " + std::to_string(s));
    }
}

// Getting a VI reference is a row no folder of this binary serves.
TEST(PostedProcSelectorTest, AProcedureNotBuiltYetReportsItselfAndFinishes) {
    CapturedReports reports;
    ExecPostedProcPB block{};
    EXPECT_EQ(ExecPostedProcSelector(3)(&block), 0);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "posted procedure GetVIRefEventProc is not served yet");
}

TEST(PostedProcSelectorTest, AnInstalledRowIsTheSelectorsUntilRemoved) {
    PostedProcFn const saved = ExecPostedProcSelector(13);
    ASSERT_EQ(InstallOnePostedProc(13, "FPFilePathUseDialogEventProc", Served), mgNoErr);
    EXPECT_EQ(ExecPostedProcSelector(13), &Served);
    // A null procedure removes the row. The selector then gives a callable function again rather
    // than null, which the call below relies on.
    ASSERT_EQ(InstallOnePostedProc(13, "FPFilePathUseDialogEventProc", nullptr), mgNoErr);
    CapturedReports reports;
    ExecPostedProcPB block{};
    EXPECT_EQ(ExecPostedProcSelector(13)(&block), 0);
    EXPECT_EQ(reports.count(), 1u) << "the stand-in again";
    ASSERT_EQ(InstallOnePostedProc(13, "FPFilePathUseDialogEventProc", saved), mgNoErr);
}

TEST(PostedProcSelectorTest, InstallingRefusesAnUnknownSelectorOrAnotherName) {
    PostedProcFn const saved = ExecPostedProcSelector(14);
    EXPECT_EQ(InstallOnePostedProc(18, "FPDialogEventProc", Served), mgArgErr);
    EXPECT_EQ(InstallOnePostedProc(-1, "FPDialogEventProc", Served), mgArgErr);
    // The name belongs to row 15, so a valid selector alone is not enough: the name must match its
    // row.
    EXPECT_EQ(InstallOnePostedProc(14, "InsertMenuItemEventProc", Served), mgArgErr);
    EXPECT_EQ(InstallOnePostedProc(14, nullptr, Served), mgArgErr);
    EXPECT_EQ(ExecPostedProcSelector(14), saved);
}

TEST(PostedProcSelectorTest, ALayersRowsAreInstalledInOrderUpToTheFirstRefused) {
    PostedProcFn const saved13 = ExecPostedProcSelector(13);
    PostedProcFn const saved15 = ExecPostedProcSelector(15);
    PostedProcRow const rows[] = {
        {13, "FPFilePathUseDialogEventProc", Served},
        {14, "InsertMenuItemEventProc", Served},
        {15, "InsertMenuItemEventProc", Served},
    };
    // Row 13 goes in, row 14 is refused for its name, and row 15 is not reached although its name
    // is right. Nothing is rolled back, so row 13 is the one to restore.
    EXPECT_EQ(InstallPostedProcs(rows), mgArgErr);
    EXPECT_EQ(ExecPostedProcSelector(13), &Served);
    EXPECT_EQ(ExecPostedProcSelector(15), saved15);
    ASSERT_EQ(InstallOnePostedProc(13, "FPFilePathUseDialogEventProc", saved13), mgNoErr);
}

TEST(PostedProcSelectorTest, TheStartUpHandsTheMapToTheExecutionSystem) {
    auto const saved = gExecPostedProcSelector.load();
    InstallPostedProcServices();
    EXPECT_EQ(ExecSelectedPostedProc(3), ExecPostedProcSelector(3));
    gExecPostedProcSelector.store(saved);
}

}  // namespace ZB_FILE_LOCAL
