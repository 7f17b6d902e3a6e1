// The selector map of posted procedures: every selector names its
// procedure, an unknown one is reported and gives none, and the start-up
// hands the map to the execution system.
#include <gtest/gtest.h>

#include <string>

#include "exec/sync/PostedProcHooks.h"
#include "execsupp/PostedProcSelector.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

TEST(PostedProcSelectorTest, EachSelectorNamesItsProcedure) {
    PostedProcFn const expected[] = {
        FPDialogEventProc,          OneButtonDialogEventProc,    TwoButtonDialogEventProc,
        GetVIRefEventProc,          ZBObjAttrEventProc,          ReleaseVIRefEventProc,
        ZBObjMethEventProc,         GetZBAppRefEventProc,        KnownNBDialogEventProc,
        GetZBObjRefEventProc,       NewVIEventProc,              NewVIObjectEventProc,
        TypeCastObjRefEventProc,    FPFilePathUseDialogEventProc, EnableMenuTrackingEventProc,
        InsertMenuItemEventProc,    DeleteMenuItemEventProc,     SetMenuItemInfoEventProc,
    };
    CapturedReports reports;
    for (int32_t s = 0; s < 18; ++s)
        EXPECT_EQ(ExecPostedProcSelector(s), expected[s]) << s;
    EXPECT_EQ(reports.count(), 0u);
}

TEST(PostedProcSelectorTest, AnUnknownSelectorIsReportedAndGivesNone) {
    for (int32_t s : {-1, 18, 1000}) {
        CapturedReports reports;
        EXPECT_EQ(ExecPostedProcSelector(s), nullptr);
        ASSERT_EQ(reports.count(), 1u);
        EXPECT_EQ(reports.last().level, kDWarn);
        EXPECT_EQ(reports.last().text, "invalid dialog " + std::to_string(s));
    }
}

TEST(PostedProcSelectorTest, AProcedureNotBuiltYetReportsItselfAndFinishes) {
    CapturedReports reports;
    ExecPostedProcPB block{};
    EXPECT_EQ(NewVIEventProc(&block), 0);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "posted procedure NewVIEventProc is not served yet");
}

TEST(PostedProcSelectorTest, TheStartUpHandsTheMapToTheExecutionSystem) {
    auto const saved = gExecPostedProcSelector.load();
    InstallPostedProcServices();
    EXPECT_EQ(ExecSelectedPostedProc(3), &GetVIRefEventProc);
    gExecPostedProcSelector.store(saved);
}

}  // namespace ZB_FILE_LOCAL
