/*
 * Wires the file primitives into the engine: it sets their start-up and shutdown steps, gives the
 * refnum validity check its queue and notifier test, then installs the folder services and the
 * callback slots.
 */
#include "execsupp/fileio/FileIOServices.h"

#include "editor/StartupStepHooks.h"
#include "exec/QueueStatus.h"
#include "execsupp/fileio/DatalogRecords.h"
#include "execsupp/fileio/FileOpen.h"
#include "execsupp/fileio/FilePosition.h"
#include "execsupp/fileio/FileRead.h"
#include "execsupp/fileio/FileRefNums.h"
#include "execsupp/fileio/FileWrite.h"
#include "execsupp/fileio/FolderServices.h"
#include "execsupp/fileio/RefnumValidity.h"
#include "manager/app/GenCallbackSlots.h"

MgErr InstallFileIOServices() {
    StartupStepHooks& steps = GetStartupStepHooks();
    steps.initFilePrimitives = FPInitFilePrims;
    steps.disposeFilePrimitives = FPUnInitFilePrims;
    // Kind 17 goes to the notifier test and every other kind to the queue test, so a new kind
    // needs a case of its own here.
    GetRefnumValidityHooks().queueOrNotifier.store([](ZBContext* context, uint32_t value, int32_t kind) {
        return kind == 17 ? IsNotifierRefnum(context, value) : IsQueueRefnum(context, value);
    });
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(391, RTFPClose),       ZB_GEN_SLOT(394, FPEOF),
        ZB_GEN_SLOT(396, FPFlush),         ZB_GEN_SLOT(399, FPLockRange),
        ZB_GEN_SLOT(401, RTFPNewFile),     ZB_GEN_SLOT(403, RTFPOpen),
        ZB_GEN_SLOT(407, FPSeek),          ZB_GEN_SLOT(412, FPWrite),
        ZB_GEN_SLOT(414, FPOpenFilePrim),  ZB_GEN_SLOT(415, FPReadBinary),
        ZB_GEN_SLOT(416, FPReadDatalog),   ZB_GEN_SLOT(419, FPReadConvert),
        ZB_GEN_SLOT(420, FPIsARefnumDSP),  ZB_GEN_SLOT(423, FPSetNumRecords),
        ZB_GEN_SLOT(425, FPReadText),      ZB_GEN_SLOT(426, FPWriteBinary),
        ZB_GEN_SLOT(428, FPWriteText),     ZB_GEN_SLOT(430, FPGetOrSetFileSize),
        ZB_GEN_SLOT(432, FPDenyAccess),
    };
    // An error here leaves the slots above uninstalled, while the steps and the hook already set
    // stay in place.
    if (MgErr err = InstallFolderServices())
        return err;
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}
