#include "execsupp/sharewire/SharewireServices.h"

#include "editor/StartupStepHooks.h"
#include "editor/appres/ZBClassInstance.h"
#include "execsupp/sharewire/AsyncSocket.h"
#include "execsupp/sharewire/AsyncThreadProvider.h"
#include "execsupp/sharewire/SharewireBuffers.h"
#include "execsupp/sharewire/SharewireLibrary.h"
#include "execsupp/sharewire/TavroSession.h"
#include "execsupp/sharewire/UserSessionManager.h"

namespace {

// The library hears of the shutdown before the protocol session goes.
void EndTavroSession() {
    SharewireTerminateLibrary();
    TavroSessionUninit();
}

void DisposeDataConnBase() {
    SharewireBuffersUninit();
    UserSessionManagerUninit();
}

void* NewUserSessionManagerReference() {
    return static_cast<IZBUserSessionManager*>(GetUserSessionManager());
}

}  // namespace

void InstallSharewireServices() {
    StartupStepHooks& steps = GetStartupStepHooks();
    steps.initDataConnBase = UserSessionManagerInit;
    steps.disposeDataConnBase = DisposeDataConnBase;
    steps.bindTavroEntryPoints = TavroSessionInit;
    steps.endTavroSession = EndTavroSession;
    gZBClassInstanceHooks.userSessionManager.store(NewUserSessionManagerReference);
    gZBClassInstanceHooks.asyncSocket.store(NewAsyncTCPSocket);
    gZBClassInstanceHooks.threadProvider.store(NewAsyncSocketThreadProvider);
}
