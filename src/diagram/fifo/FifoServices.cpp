/*
 * Connects the FIFO code to the engine by filling the shutdown hook, the refnum validity hook and
 * the callback slots 843 to 853.
 */
#include "diagram/fifo/FifoServices.h"

#include "diagram/fifo/FifoRecords.h"
#include "diagram/fifo/RTFifo.h"
#include "editor/StartupStepHooks.h"
#include "execsupp/fileio/RefnumValidity.h"
#include "manager/app/GenCallbackSlots.h"

MgErr InstallFIFOServices() {
    // Both hooks are set before the slots and stay set if the slot installation returns an error.
    GetStartupStepHooks().disposeFifoBookkeeping = DisposeFifoBookkeeping;
    GetRefnumValidityHooks().fifo.store([](uint32_t value) { return RTFIFOIsValidRefNum(value); });
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(843, RTFIFOSysInit),     ZB_GEN_SLOT(844, RTFIFOReset),      ZB_GEN_SLOT(845, RTFIFOUnreserve),
        ZB_GEN_SLOT(846, RTFIFOCreate),      ZB_GEN_SLOT(847, RTFIFORead),       ZB_GEN_SLOT(848, RTFIFOWrite),
        ZB_GEN_SLOT(849, RTFIFODelete),      ZB_GEN_SLOT(850, RTFIFOReadArray),  ZB_GEN_SLOT(851, RTFIFOWriteArray),
        ZB_GEN_SLOT(852, RTFIFOReadWaveform), ZB_GEN_SLOT(853, RTFIFOWriteWaveform),
    };
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}
