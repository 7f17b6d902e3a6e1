#include "editor/EngineStartup.h"

#include "context/app/ContextStartup.h"
#include "context/app/ContextTagData.h"
#include "data/DataTDServices.h"
#include "data/measure/MDTRegistry.h"
#include "data/variant/ZbVariant.h"
#include "dotnet/DotNetEntryPoints.h"
#include "manager/ManagerInit.h"
#include "manager/report/DebugStream.h"
#include "objmgr/core/ObjManagers.h"
#include "objmgr/sessions/GenericSessionExports.h"
#include "objmgr/sessions/UDClassProcs.h"
#include "ole/OleConversions.h"
#include "typedesc/builtin/TDTable.h"

static const char _rcsid_[] = "";

MgErr InstallEngineGenCallbacks() {
    for (auto install : {InstallDataGenCallbacks, InstallDotNetGenCallbacks, InstallUDClassGenCallbacks,
                          InstallGenericSessionGenCallbacks, InstallOleGenCallbacks})
        if (MgErr err = install())
            return err;
    return mgNoErr;
}

MgErr EngineStartUp(int32_t argc, char** argv, ZBMGAppInterface* app) {
    if (MgErr err = MGInitBase(app))
        return err;
    if (MgErr err = MGInitManagers(argc, argv, nullptr, app)) {
        MGUninitManagers();
        return err;
    }
    if (MgErr err = InstallEngineGenCallbacks()) {
        MGUninitManagers();
        return err;
    }
    if (MgErr err = InitTDTable()) {
        DebugStream("editor/EngineStartup", __LINE__, _rcsid_, kDWarn)
            << "InitTDTable failed: the built-in type table could not be built (" << err << ")";
        MGUninitManagers();
        return err;
    }
    // The object managers come after the built-in types and before the
    // measurement-data classes; nothing in them may rely on those.
    if (MgErr err = OMInitObjManagers()) {
        DebugStream("editor/EngineStartup", __LINE__, _rcsid_, kDAbort)
            << "Error occurred initializing object managers. err = " << err;
        OMDisposeObjManagers();
        DisposeTDTable();
        MGUninitManagers();
        return err;
    }
    if (MgErr err = InitZBContexts()) {
        OMDisposeObjManagers();
        DisposeTDTable();
        DebugStream("editor/EngineStartup", __LINE__, _rcsid_, kDWarn) << "InitZBContexts failed: " << err;
        MGUninitManagers();
        return err;
    }
    SetZbVariantTagDataTeardown(DisposeAllZBContextTagData);
    if (MgErr err = InitZbVariants()) {
        UnInitZBContexts();
        MGUninitManagers();
        return err;
    }
    // The measurement-data descriptors, then their classes; both are needed
    // before any datum of measurement data is made.
    for (auto init : {InitMDTArrayTDTable, InitMDTClasses}) {
        if (MgErr err = init()) {
            UnInitZbVariants();
            UnInitZBContexts();
            MGUninitManagers();
            return err;
        }
    }
    CheckMeasureDataAlignment();
    return mgNoErr;
}

void EngineShutDown() {
    DisposeMDTClasses();
    UnInitZbVariants();
    UnInitZBContexts();
    OMDisposeObjManagers();
    DisposeTDTable();
    MGUninitManagers();
}
