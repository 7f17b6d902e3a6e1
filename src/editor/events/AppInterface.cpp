#include "editor/events/AppInterface.h"

#include "editor/base/AppInfo.h"
#include "editor/base/MainEventServices.h"
#include "editor/events/BackgroundWork.h"
#include "manager/report/EngineVersion.h"

uint32_t ShellAppInterface::GetAppVers() {
    return kZBEngineVersion;
}

char const* ShellAppInterface::GetAppVersStr() {
    return gZBVersionStr;
}

char const* ShellAppInterface::GetAppVersSimpleStr() {
    return gZBVersionSimpleStr;
}

char const* ShellAppInterface::GetDDEServiceName() {
    return AppInfoGetDDEServiceName();
}

char const* ShellAppInterface::GetPrefName() {
    return AppInfoGetPrefName();
}

char const* ShellAppInterface::GetAppFileName() {
    return AppInfoGetAppFileName();
}

char const* ShellAppInterface::GetAppModDateString() {
    return AppInfoGetAppModDateString();
}

bool ShellAppInterface::GetIsTopLevel() {
    return AppInfoIsTopLevel() != 0;
}

bool ShellAppInterface::GetIsRunTime() {
    return true;
}

// No application strings on this target; the arguments stay untouched.
int32_t ShellAppInterface::GetApplicationString(int32_t, unsigned char*, unsigned char const*) {
    return 1;
}

// The host-target protocol names the target's configuration file.
MgErr ShellAppInterface::EZBCfgInit(char* prefPath) {
    auto const init = GetMainEventServices().ezbCfgInit;
    return init ? init(prefPath) : MgErr{mgNoErr};
}

// The host-target connections' queued messages.
void ShellAppInterface::RZBProcessPendingMsgs() {
    if (auto const process = GetMainEventServices().rtProcessPendingWrites)
        process();
}

bool ShellAppInterface::RZBAnyContextHasPendingMsgs() {
    auto const any = GetMainEventServices().rtAnyPendingWrite;
    return any && any();
}

void ShellAppInterface::WBackground(int32_t important) {
    ::WBackground(important);
}

int32_t ShellAppInterface::WBackgroundImportant() {
    return WBackgroundImportantLevel();
}

int32_t ShellAppInterface::WGetTrackEvent(WEvent*, int32_t) {
    return 0;
}

int32_t ShellAppInterface::MMoveCallback(Wind_t**) {
    return 0;
}

bool ShellAppInterface::IsShowHelpEventCallback(WEvent const&) {
    return false;
}

UHandle ShellAppInterface::MGetMenuOfWindCallback(Wind_t**) {
    return nullptr;
}

void ShellAppInterface::IconMenuGetSearchButtonImage(int32_t*, int32_t*, int32_t*) {}

void ShellAppInterface::IconMenuGetSearchButtonString(unsigned char*) {}

ShellAppInterface* ZBMGAppInterfaceGet() {
    static ShellAppInterface s_app;
    return &s_app;
}
