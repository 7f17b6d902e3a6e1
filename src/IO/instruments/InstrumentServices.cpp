#include "IO/instruments/InstrumentServices.h"

#include "IO/instruments/GpibBus.h"
#include "IO/instruments/GpibParse.h"
#include "IO/instruments/GpibTimeout.h"
#include "IO/instruments/GpibUnits.h"
#include "IO/instruments/IviAttributes.h"
#include "IO/instruments/IviConfig.h"
#include "IO/instruments/IviSessions.h"
#include "IO/instruments/PictraSessions.h"
#include "IO/instruments/VisaAccess.h"
#include "IO/instruments/VisaEvents.h"
#include "IO/instruments/VisaFind.h"
#include "IO/instruments/VisaLib.h"
#include "IO/instruments/VisaOps.h"
#include "IO/instruments/VisaReadWrite.h"
#include "IO/instruments/VisaSessions.h"
#include "IO/instruments/VisaWindow.h"
#include "editor/StartupStepHooks.h"
#include "execsupp/fileio/RefnumValidity.h"
#include "manager/app/GenCallbackSlots.h"
#include "objmgr/sessions/GenericSessions.h"

namespace {

// The manager starts bound when the library is there; without it start-up
// goes on and the first operation tries again.
MgErr InitVisaManager() {
    VisaInit();
    return VisaLoadLibrary();
}

void CloseVisaManager() {
    VisaUninit();
    IviConfigUnload();
}

void CloseGpib() {
    GPIBUninit();
}

}  // namespace

MgErr InstallInstrumentServices() {
    StartupStepHooks& steps = GetStartupStepHooks();
    steps.initVisaManager = InitVisaManager;
    steps.closeVisaManager = CloseVisaManager;
    steps.gpibInit = GPIBInit;
    steps.gpibUnInit = CloseGpib;
    GetRefnumValidityHooks().instrumentSession.store([](uint32_t value) { return VIsLiveSession(value); });
    GetRefnumValidityHooks().genericSession.store([](uint32_t value) { return GMSesnIsOpen(value); });
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(291, ParseAddressString), ZB_GEN_SLOT(292, ParseMiscString),
        ZB_GEN_SLOT(293, GPIBUnitAccess),     ZB_GEN_SLOT(294, TradGPIBWrite),
        ZB_GEN_SLOT(295, TradGPIBRead),       ZB_GEN_SLOT(296, TradGPIBClr),
        ZB_GEN_SLOT(297, TradGPIBTrg),        ZB_GEN_SLOT(298, TradGPIBWait),
        ZB_GEN_SLOT(299, TradGPIBStatus),     ZB_GEN_SLOT(300, TradGPIBSPoll),
        ZB_GEN_SLOT(301, TradGPIBMisc),       ZB_GEN_SLOT(302, TradGPIBInit),
        ZB_GEN_SLOT(303, GPIB4882),           ZB_GEN_SLOT(304, GPIB4882WaitSRQ),
        ZB_GEN_SLOT(305, MakeAddress),        ZB_GEN_SLOT(306, SetGPIBTimeout),
        ZB_GEN_SLOT(307, VNewSesn),          ZB_GEN_SLOT(308, VDisposeSesn),
        ZB_GEN_SLOT(309, VCookieToSesn),     ZB_GEN_SLOT(310, SesnToCookieDSTM),
        ZB_GEN_SLOT(311, VisaFindRsrc),      ZB_GEN_SLOT(312, VisaClose),
        ZB_GEN_SLOT(313, VisaSetAttribute),  ZB_GEN_SLOT(314, VisaGetAttribute),
        ZB_GEN_SLOT(315, VisaStatusDesc),    ZB_GEN_SLOT(316, VisaEnableEvent),
        ZB_GEN_SLOT(317, VisaDisableEvent),  ZB_GEN_SLOT(318, VisaDiscardEvents),
        ZB_GEN_SLOT(319, VisaWaitOnEvent),   ZB_GEN_SLOT(320, VisaRead),
        ZB_GEN_SLOT(321, VisaWrite),         ZB_GEN_SLOT(322, VisaAssertTrigger),
        ZB_GEN_SLOT(323, VisaReadSTB),       ZB_GEN_SLOT(324, VisaClear),
        ZB_GEN_SLOT(325, VisaInXX),          ZB_GEN_SLOT(326, VisaOutXX),
        ZB_GEN_SLOT(327, VisaMapAddress),    ZB_GEN_SLOT(328, VisaUnmapAddress),
        ZB_GEN_SLOT(329, VisaPeekXX),        ZB_GEN_SLOT(330, VisaPokeXX),
        ZB_GEN_SLOT(331, VisaAccess),        ZB_GEN_SLOT(332, VisaMInXX),
        ZB_GEN_SLOT(333, VisaMOutXX),        ZB_GEN_SLOT(334, VisaLock),
        ZB_GEN_SLOT(335, VisaUnlock),        ZB_GEN_SLOT(336, VisaMemAlloc),
        ZB_GEN_SLOT(337, VisaMemFree),       ZB_GEN_SLOT(338, VisaSetBuf),
        ZB_GEN_SLOT(339, VisaFlush),         ZB_GEN_SLOT(340, VisaMove),
        ZB_GEN_SLOT(341, VisaGPIBREN),       ZB_GEN_SLOT(342, VisaCommandQuery),
        ZB_GEN_SLOT(343, VisaOpen),          ZB_GEN_SLOT(344, VisaAssertIntSig),
        ZB_GEN_SLOT(345, VisaAssertUtilSig), ZB_GEN_SLOT(346, VisaMapTrigger),
        ZB_GEN_SLOT(347, VisaUnMapTrigger),  ZB_GEN_SLOT(348, VisaReadToFile),
        ZB_GEN_SLOT(349, VisaWriteFromFile), ZB_GEN_SLOT(350, VisaGpibCommand),
        ZB_GEN_SLOT(351, VisaGpibControlAtn), ZB_GEN_SLOT(352, VisaGpibPassControl),
        ZB_GEN_SLOT(353, VisaGpibSIC),       ZB_GEN_SLOT(354, VisaCallNeedsUnitAccess),
        ZB_GEN_SLOT(355, VisaUSBCtrlIn),     ZB_GEN_SLOT(356, VisaUSBCtrlOut),
        ZB_GEN_SLOT(357, IVIAttribute),      ZB_GEN_SLOT(358, IVISetToSpecificSesn),
        ZB_GEN_SLOT(359, IVISetToClassSesn),
        ZB_GEN_SLOT(372, PictraGetAttribute), ZB_GEN_SLOT(373, PictraSetAttribute),
    };
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}
