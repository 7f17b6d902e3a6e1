#include "editor/EngineStartup.h"

#include "context/app/ContextStartup.h"
#include "data/DataTDServices.h"
#include "dotnet/DotNetEntryPoints.h"
#include "manager/ManagerInit.h"
#include "manager/report/DebugStream.h"
#include "typedesc/builtin/TDTable.h"

static const char _rcsid_[] = "";

MgErr EngineStartUp(int32_t argc, char** argv, ZBMGAppInterface* app) {
    if (MgErr err = MGInitBase(app))
        return err;
    if (MgErr err = MGInitManagers(argc, argv, nullptr, app)) {
        MGUninitManagers();
        return err;
    }
    // The routines compiled code calls, in their slots of the callback table.
    for (auto install : {InstallDataGenCallbacks, InstallDotNetGenCallbacks}) {
        if (MgErr err = install()) {
            MGUninitManagers();
            return err;
        }
    }
    if (MgErr err = InitZBContexts()) {
        DebugStream("editor/EngineStartup", __LINE__, _rcsid_, kDWarn) << "InitZBContexts failed: " << err;
        MGUninitManagers();
        return err;
    }
    if (MgErr err = InitTDTable()) {
        DebugStream("editor/EngineStartup", __LINE__, _rcsid_, kDWarn)
            << "InitTDTable failed: the built-in type table could not be built (" << err << ")";
        UnInitZBContexts();
        MGUninitManagers();
        return err;
    }
    return mgNoErr;
}

void EngineShutDown() {
    DisposeTDTable();
    UnInitZBContexts();
    MGUninitManagers();
}
