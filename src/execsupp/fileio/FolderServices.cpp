/*
 * Fills the numbered slots through which generated code reaches the primitives of this folder,
 * then the fixed-answer slots, then the file dialog procedures. Each step runs only when the one
 * before it succeeded, and the first error goes back to the caller unchanged. Nothing here takes
 * back what an earlier step has installed.
 */
#include "execsupp/fileio/FolderServices.h"

#include "execsupp/fileio/FileDialogs.h"
#include "execsupp/fileio/FileInfoPrims.h"
#include "execsupp/fileio/FixedAnswers.h"
#include "execsupp/fileio/FolderPrims.h"
#include "execsupp/fileio/PathPrims.h"
#include "manager/app/GenCallbackSlots.h"

MgErr InstallFolderServices() {
    // Ties each slot number to its function, so slot 392 reaches FPCopy; a number changed here
    // must change in the generated code too.
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(389, FPArrToPath),          ZB_GEN_SLOT(392, FPCopy),
        ZB_GEN_SLOT(393, FPDelete),             ZB_GEN_SLOT(395, FPFileOrFolderInfo),
        ZB_GEN_SLOT(397, FPDefaultFolder),      ZB_GEN_SLOT(398, FPListFolder),
        ZB_GEN_SLOT(400, FPMove),               ZB_GEN_SLOT(402, FPNewFolder),
        ZB_GEN_SLOT(404, FPPathToArr),          ZB_GEN_SLOT(405, FPPathType),
        ZB_GEN_SLOT(406, FPRefnumToPath),       ZB_GEN_SLOT(408, FPStripPath),
        ZB_GEN_SLOT(409, FPVIPath),             ZB_GEN_SLOT(410, FPVILib),
        ZB_GEN_SLOT(411, FPVolumeInfo),         ZB_GEN_SLOT(413, FPTypeAndCreator),
        ZB_GEN_SLOT(421, FPCreateFolder),       ZB_GEN_SLOT(422, FPGetVolumeInfo),
        ZB_GEN_SLOT(424, FPDeleteWithContents), ZB_GEN_SLOT(429, FPInfo),
        ZB_GEN_SLOT(431, FPGetOrSetTypeAndCreator), ZB_GEN_SLOT(441, FPTmpDir),
        ZB_GEN_SLOT(584, DateLStr),             ZB_GEN_SLOT(585, TimeLStr),
    };
    if (MgErr err = InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]))
        return err;
    if (MgErr err = InstallFixedAnswerSlots())
        return err;
    return InstallFileDialogProcs();
}
