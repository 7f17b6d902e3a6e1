#include "execsupp/sharewire/SharewireServices.h"

#include <iterator>

#include "editor/StartupStepHooks.h"
#include "editor/appres/ZBClassInstance.h"
#include "execsupp/fileio/RefnumValidity.h"
#include "execsupp/sharewire/AsyncSocket.h"
#include "execsupp/sharewire/AsyncThreadProvider.h"
#include "execsupp/sharewire/DiagramSW.h"
#include "execsupp/sharewire/SharewireBuffers.h"
#include "execsupp/sharewire/SharewireClient.h"
#include "execsupp/sharewire/SharewirePrims.h"
#include "execsupp/sharewire/SharewireProperties.h"
#include "execsupp/sharewire/TavroSession.h"
#include "execsupp/sharewire/UserSessionManager.h"
#include "manager/app/GenCallbackSlots.h"

namespace {

void DisposeDataConnBase() {
    SharewireBuffersUninit();
    UserSessionManagerUninit();
}

void* NewUserSessionManagerReference() {
    return static_cast<IZBUserSessionManager*>(GetUserSessionManager());
}

}  // namespace

MgErr InstallSharewireServices() {
    StartupStepHooks& steps = GetStartupStepHooks();
    steps.initDataConnBase = UserSessionManagerInit;
    steps.disposeDataConnBase = DisposeDataConnBase;
    steps.initDataConnClient = SharewireInit;
    steps.disposeDataConnClient = SharewireUninit;
    steps.bindTavroEntryPoints = TavroSessionInit;
    steps.endTavroSession = TavroSessionUninit;
    gZBClassInstanceHooks.userSessionManager.store(NewUserSessionManagerReference);
    gZBClassInstanceHooks.asyncSocket.store(NewAsyncTCPSocket);
    gZBClassInstanceHooks.threadProvider.store(NewAsyncSocketThreadProvider);
    GetRefnumValidityHooks().sharewire.store(IsSharewireRefnum);
    gDiagramSWHooks.doWrite.store(SWDoWrite);
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(641, RTSWireRefOpen),       ZB_GEN_SLOT(642, RTSWireRefClose),
        ZB_GEN_SLOT(643, RTSWireRefRead),       ZB_GEN_SLOT(644, RTSWireRefWrite),
        ZB_GEN_SLOT(755, SharewireGetProperty), ZB_GEN_SLOT(756, SharewireSetProperty),
    };
    return InstallGenCallbackSlots(kSlots, std::size(kSlots));
}
