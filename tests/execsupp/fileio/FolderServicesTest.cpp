// The start-up installs the folder, information, path and date slots, the
// fixed answers of the menus and measurement files, and the dialog and menu
// procedures as rows of their selectors.
#include "execsupp/fileio/FolderServices.h"

#include <gtest/gtest.h>

#include "execsupp/PostedProcSelector.h"
#include "execsupp/fileio/FileDialogs.h"
#include "execsupp/fileio/FileIOServices.h"
#include "execsupp/fileio/FileInfoPrims.h"
#include "execsupp/fileio/FixedAnswers.h"
#include "execsupp/fileio/FolderPrims.h"
#include "execsupp/fileio/PathPrims.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"
#include "support/SlotExpectations.h"

namespace ZB_FILE_LOCAL {

// Installing the services changes slots that outlive a single test. Each test gets its own fixture
// object, and the member spans the whole test so that the slots can be put back after it.
class FolderServicesTest : public testing::Test {
protected:
    HookSlotsRestored m_hooks;
};

// Callers reach these routines by number alone, so the pairs of number and routine are the
// contract. Changing a number on one side only would send a caller to a different routine.
TEST_F(FolderServicesTest, TheSlotsAreRowsOfTheOneTable) {
    // A failed installation ends the test here, since the rows below would then say nothing about
    // the table.
    ASSERT_EQ(InstallFileIOServices(), mgNoErr);
    ExpectInstalledSlotRows({
        ZB_EXPECTED_SLOT(389, FPArrToPath),          ZB_EXPECTED_SLOT(392, FPCopy),
        ZB_EXPECTED_SLOT(393, FPDelete),             ZB_EXPECTED_SLOT(395, FPFileOrFolderInfo),
        ZB_EXPECTED_SLOT(397, FPDefaultFolder),      ZB_EXPECTED_SLOT(398, FPListFolder),
        ZB_EXPECTED_SLOT(400, FPMove),               ZB_EXPECTED_SLOT(402, FPNewFolder),
        ZB_EXPECTED_SLOT(404, FPPathToArr),          ZB_EXPECTED_SLOT(405, FPPathType),
        ZB_EXPECTED_SLOT(406, FPRefnumToPath),       ZB_EXPECTED_SLOT(408, FPStripPath),
        ZB_EXPECTED_SLOT(409, FPVIPath),             ZB_EXPECTED_SLOT(410, FPVILib),
        ZB_EXPECTED_SLOT(411, FPVolumeInfo),         ZB_EXPECTED_SLOT(413, FPTypeAndCreator),
        ZB_EXPECTED_SLOT(421, FPCreateFolder),       ZB_EXPECTED_SLOT(422, FPGetVolumeInfo),
        ZB_EXPECTED_SLOT(424, FPDeleteWithContents), ZB_EXPECTED_SLOT(429, FPInfo),
        ZB_EXPECTED_SLOT(431, FPGetOrSetTypeAndCreator), ZB_EXPECTED_SLOT(441, FPTmpDir),
        ZB_EXPECTED_SLOT(584, DateLStr),             ZB_EXPECTED_SLOT(585, TimeLStr),
        ZB_EXPECTED_SLOT(826, RTMGetCurVIsMenu),
    });
}

TEST_F(FolderServicesTest, NoVIHasAMenuAndMenusAndMeasurementFilesAreNotSupported) {
    ASSERT_EQ(InstallFileIOServices(), mgNoErr);
    // The 7 is there to be overwritten: a routine that returned success without writing its output
    // would leave it and fail the next check.
    uint32_t menu = 7;
    // The table hands out a bare address, so the cast has to restate the routine's signature. Slot
    // 826 is RTMGetCurVIsMenu, which takes one pointer to a 32-bit value.
    EXPECT_EQ(reinterpret_cast<MgErr (*)(uint32_t*)>(GenCallbackSlotRoutine(826))(&menu), mgNoErr);
    EXPECT_EQ(menu, 0u);
    // The capture starts after the menu call, so the count at the end covers the loop below.
    CapturedReports reports;
    for (int32_t slot : {633, 634, 635, 636, 637, 638, 639, 640, 832, 833, 834, 835, 839, 840, 841, 842, 855}) {
        uintptr_t const routine = GenCallbackSlotRoutine(slot);
        // This has to stop the test, because the next line calls through the address.
        ASSERT_NE(routine, 0u) << slot;
        // The routines are called without arguments, so the fixed answer must not depend on
        // reading any.
        EXPECT_EQ(reinterpret_cast<MgErr (*)()>(routine)(), mgNotSupported) << slot;
    }
    EXPECT_EQ(reports.count(), 0u) << "answers, not stand-ins";
}

// A posted procedure is found by its selector number. The selectors in use have gaps, here between
// 2 and 8 and between 8 and 13, and this table checks just the rows it names.
TEST_F(FolderServicesTest, TheDialogAndMenuProceduresAreTheRowsOfTheirSelectors) {
    ASSERT_EQ(InstallFileIOServices(), mgNoErr);
    struct Row {
        int32_t selector;
        PostedProcFn proc;
    } const rows[] = {
        {0, FPDialogEventProc},
        {1, OneButtonDialogEventProc},
        {2, TwoButtonDialogEventProc},
        {8, KnownNBDialogEventProc},
        {13, FPFilePathUseDialogEventProc},
        {14, EnableMenuTrackingEventProc},
        {15, InsertMenuItemEventProc},
        {16, DeleteMenuItemEventProc},
        {17, SetMenuItemInfoEventProc},
    };
    for (Row const& r : rows)
        EXPECT_EQ(ExecPostedProcSelector(r.selector), r.proc) << r.selector;
}

}  // namespace ZB_FILE_LOCAL
