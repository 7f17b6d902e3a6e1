// The run function's steps around its main loop, for tests that start the
// engine as zbrt does, in a host root of their own.
#pragma once

#include <filesystem>

#include "app/services/EngineServices.h"
#include "editor/EngineStartup.h"
#include "editor/base/AppInfo.h"
#include "editor/events/AppInterface.h"
#include "manager/ManagerInit.h"
#include "platform/HostRootSandbox.h"

namespace engine_start {

// The steps before the main loop, in the host root, which holds the
// temporary folder the start-up requires.
inline MgErr StartEngine(HostRootSandbox const& root) {
    std::filesystem::create_directories(root.Host("/c/tmp"));
    InstallEngineServices();
    AppInfoSetAppFileName(kEngineAppFile);
    char program[] = "zbrt";
    char* argv[] = {program, nullptr};
    MgErr err = MGInitBase(ZBMGAppInterfaceGet());
    if (err == mgNoErr)
        err = MGInitManagers(1, argv, nullptr, ZBMGAppInterfaceGet());
    if (err == mgNoErr)
        err = AppStartUp();
    return err;
}

// And those after it.
inline void StopEngine(MgErr started) {
    if (started == mgNoErr)
        AppShutDown();
    MGUninitManagers();
}

}  // namespace engine_start
