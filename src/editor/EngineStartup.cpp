#include "editor/EngineStartup.h"

#include "context/app/ContextStartup.h"
#include "context/app/ContextTagData.h"
#include "context/app/ZBContext.h"
#include "data/DataTDServices.h"
#include "data/measure/MDTRegistry.h"
#include "data/variant/ZbVariant.h"
#include "dotnet/DotNetEntryPoints.h"
#include "editor/AppInfo.h"
#include "editor/AppState.h"
#include "editor/ArchiveDocuments.h"
#include "editor/CloseOpScope.h"
#include "editor/MainEventServices.h"
#include "editor/ModuleEntry.h"
#include "editor/OpenDocument.h"
#include "editor/PurgeEvents.h"
#include "editor/QuitHandling.h"
#include "editor/TagDataTable.h"
#include "editor/VIExecStates.h"
#include "editor/appres/AppPaths.h"
#include "editor/appres/AppPreferences.h"
#include "editor/appres/AppResFiles.h"
#include "editor/appres/AppResServices.h"
#include "editor/appres/VersionCheck.h"
#include "editor/archive/ArchiveCache.h"
#include "editor/archive/ArchiveServices.h"
#include "exec/ExecGenCallbacks.h"
#include "exec/diag/TraceTool.h"
#include "exec/diag/VIProfiler.h"
#include "exec/extfunc/ExtFuncGenCallbacks.h"
#include "exec/kernel/DefaultExecBehavior.h"
#include "exec/kernel/ExecSystems.h"
#include "exec/sched/ExecCommandServices.h"
#include "exec/sched/GenCallbacks.h"
#include "exec/sync/MechFactory.h"
#include "exec/sync/PostedProc.h"
#include "linker/LinkerInit.h"
#include "linker/LinkerServices.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "linker/linkobj/CloseOperation.h"
#include "linker/locate/VILoadHooks.h"
#include "linker/registry/LinkRefTypes.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vihooks/VITestSet.h"
#include "linker/vilife/VIPostedOps.h"
#include "linker/vilife/VIPurge.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "objmgr/core/ObjManagers.h"
#include "objmgr/sessions/GenericSessionExports.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "objmgr/sessions/UDClassProcs.h"
#include "ole/OleConversions.h"
#include "panel/formats/TDStandardizeWalk.h"
#include "panel/formats/ZCompress.h"
#include "panel/fpdata/FPDataServices.h"
#include "panel/fpdata/UpdateBatch.h"
#include "panel/fpdata/UpdateQueue.h"
#include "panel/load/DeferVICalls.h"
#include "panel/load/InstanceVITempFiles.h"
#include "panel/load/PanelGenCallbacks.h"
#include "panel/load/PanelLoadServices.h"
#include "panel/load/VIHierarchy.h"
#include "typedesc/builtin/TDTable.h"
#include "variable/VariableGenCallbacks.h"
#include "variable/VariableRefTypes.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "editor/EngineStartup";

MgErr AppServerInit(int32_t init) {
    auto const serverInit = GetMainEventServices().appServerInit;
    return serverInit ? serverInit(init) : MgErr{mgNoErr};
}

MgErr SetUpCodeGenSettings(int32_t init) {
    auto const setUp = GetMainEventServices().setUpCodeGenSettings;
    return setUp ? setUp(init) : MgErr{mgNoErr};
}

// The VI lifetime for the main event procedure and the execution interface,
// and the shell's purge of queued events for the VI lifetime.
void InstallVILifeServices() {
    MainEventServices& events = GetMainEventServices();
    events.isValidVI = [](VirtualInstrument* vi) { return IsValidVI(vi) != 0; };
    events.setPurgeability = [](VirtualInstrument* vi, int32_t purgeable) { SetPurgeability(vi, purgeable); };
    events.purgeVI = [](VirtualInstrument* vi, int32_t a, int32_t b) { return MgErr{PurgeVI(vi, a, b)}; };
    events.closeVI = [](VirtualInstrument* vi) { return MgErr{CloseVI(vi)}; };
    events.closeVINoisilyProc = CloseVINoisilyProc;
    // Internal message 29: the profile records left after profiling ended.
    events.disposeProfileRecords = FreeAllProfStats;
    VILifeHooks& hooks = GetVILifeHooks();
    hooks.purgeVIEvents.store(WPurgeVIEvents);
    hooks.purgeDSHeaderEvents.store(WPurgeDSHeaderEvents);
    hooks.appIsExiting.store([] { return gAppExiting.quitting != 0; });
    gExecCommandHooks.isValidVI.store([](VirtualInstrument* vi) { return IsValidVI(vi) != 0; });
    // Opening VIs by path: the template mode of the documents opened and the alert.
    gVILoadHooks.getTemplateMode.store([] { return gTemplate; });
    gVILoadHooks.setTemplateMode.store([](int32_t mode) { gTemplate = mode; });
    gVILoadHooks.oneButtonAlert.store([](int32_t, unsigned char const* text) {
        if (auto const alert = GetMainEventServices().oneButtonAlert)
            alert(text);
    });
    events.openInstrument = [](ZBContext* context, Path_t** path, int32_t flags) {
        Path_t** copy = path;
        if (!context || FPathToPath(&copy) != mgNoErr)
            return MgErr{mgArgErr};
        return context->OpenInstrument(&copy, nullptr, flags, nullptr);
    };
    // Load scopes defer their queued work; hierarchy rebuilds are posted.
    InstallDeferVICalls();
    events.buildVIHierarchy = BuildVIHierarchy;
    // Front-panel updates: message 12 and the batch timer 18.
    InstallFPDataServices();
    events.processUpdateQueue = zb::fpdata::ProcessUpdateQueue;
    events.flushDCOUpdateBatch = zb::fpdata::FlushDCOUpdateBatch;
}

// The subsystems in their order; a failure undoes those before it.
MgErr InitApp() {
    // Queues and notifiers live from the first step to the last.
    if (MgErr err = InitQueuesAndNotifiers())
        return err;
    if (MgErr err = InstallEngineGenCallbacks())
        return err;
    InstallVILifeServices();
    // VI execution states for the execution system.
    InstallVIExecStateServices();
    // Flat descriptors from files and peers are checked as they are read.
    InstallTDStandardize();
    // The engine's own resources, which every layer below may read.
    InstallAppResServices();
    bool const resOpen = OpenAppResources();
    // The folders (the temporary one must exist), then the version check.
    if (MgErr err = InitAppPaths()) {
        UnInitAppResources();
        return err;
    }
    if (MgErr err = resOpen ? CheckResourceFileVersion() : MgErr{mgNoErr}) {
        UnInitAppResources();
        return err;
    }
    gState.boundResFile = gAppRes.startupFile;
    InitZCompressLevel();
    // The archive operations behind the file locators and the loader.
    InstallArchiveServices();
    InstallArchiveDocumentServices();
    // Finding VI files for a load, and the tags read from them.
    InstallPanelLoadServices();
    InstallTagDataTableHooks();
    // Before the contexts, whose behaviours take their local one when made.
    InstallDefaultExecBehavior();
    RefObjInit();
    // The I/O names' lock, before any I/O-name request.
    if (auto const ioNameInit = GetMainEventServices().ioNameInit)
        ioNameInit();
    if (MgErr err = InitTDTable()) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "InitTDTable failed: the built-in type table could not be built (" << err << ")";
        return err;
    }
    // The object managers come after the built-in types and before the
    // measurement-data classes; nothing in them may rely on those.
    if (MgErr err = OMInitObjManagers()) {
        DebugStream(kModule, __LINE__, _rcsid_, kDAbort) << "Error occurred initializing object managers. err = " << err;
        OMDisposeObjManagers();
        DisposeTDTable();
        return err;
    }
    if (MgErr err = InitZBContexts()) {
        OMDisposeObjManagers();
        DisposeTDTable();
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "InitZBContexts failed: " << err;
        return err;
    }
    ReadZBConfigToken(kRunStartupVIsToken);
    ReadAppPreferences();
    // The execution systems and their threads; a failure leaves none, and
    // start-up goes on without them.
    InitExec();
    CheckCallbackTable();
    SetZbVariantTagDataTeardown(DisposeAllZBContextTagData);
    if (MgErr err = InitZbVariants()) {
        FinishExec();
        UnInitZBContexts();
        return err;
    }
    // The measurement-data descriptors, then their classes; both are needed
    // before any datum of measurement data is made.
    for (auto init : {InitMDTArrayTDTable, InitMDTClasses}) {
        if (MgErr err = init()) {
            UnInitZbVariants();
            FinishExec();
            UnInitZBContexts();
            return err;
        }
    }
    CheckMeasureDataAlignment();
    // Always 0.
    SetUpCodeGenSettings(1);
    // The records of procedures posted to this thread.
    if (MgErr err = InitPEHCache()) {
        DisposeMDTClasses();
        UnInitZbVariants();
        FinishExec();
        UnInitZBContexts();
        return err;
    }
    // The link graph, before any link object exists.
    if (MgErr err = InitLinker()) {
        DisposePEHCache();
        DisposeMDTClasses();
        UnInitZbVariants();
        FinishExec();
        UnInitZBContexts();
        return err;
    }
    // The shared-variable reference kinds stand above the linker; every
    // kind is known before the first VI loads.
    RegisterVariableRefTypes();
    CheckLinkRefTypes();
    ReadZBConfigToken(kAllowMultipleInstancesToken);
    // VI tracing into the event-trace log.
    TraceToolInit();
    return mgNoErr;
}

void UnInitApp() {
    TraceToolUninit();
    FinishExec();
    zb::fpdata::DisposeDCOUpdateBatch();
    DisposePEHCache();
    // No VI code runs any more: what the close operation held back can go.
    RetryHeldBackCloses();
    DisposeMDTClasses();
    UnInitZbVariants();
    UnInitZBContexts();
    UnInitLinker();
    RemoveInstanceVITempFiles();
    DisposeDeferredActions();
    SetUpCodeGenSettings(0);
    if (auto const ioNameShutdown = GetMainEventServices().ioNameShutdown)
        ioNameShutdown();
    RefObjUnInit();
    OMDisposeObjManagers();
    DisposeTDTable();
    gState.boundResFile = nullptr;
    DisposeAppPreferences();
    DisposeSettingsLists();
    DisposeAllSettingsPaths();
    CleanUpArchive();
    UnInitAppResources();
    UninstallAppResServices();
    UninitQueuesAndNotifiers();
}

}  // namespace

MgErr InstallEngineGenCallbacks() {
    // The execution system's first: the others' routines go into its table.
    for (auto install : {InstallExecGenCallbacks, InstallExtFuncGenCallbacks, InstallDataGenCallbacks,
                         InstallDotNetGenCallbacks, InstallUDClassGenCallbacks, InstallGenericSessionGenCallbacks,
                         InstallOleGenCallbacks, InstallShellGenCallbacks,
                         InstallPanelGenCallbacks, InstallFPDataGenCallbacks, InstallVariableGenCallbacks})
        if (MgErr err = install())
            return err;
    return mgNoErr;
}

MgErr AppStartUp() {
    MgErr err = AppServerInit(1);
    if (err == mgNoErr) {
        ResetConfigSettings();
        err = InitApp();
    }
    CloseOpScope closeOp(1, 1, 0);
    if (err == mgNoErr) {
        gZBReady.store(1);
    } else {
        closeOp.Finish();
        CleanUpTestSet(0, 0, nullptr);
    }
    AppSetInitResult(err);
    return err;
}

void AppShutDown() {
    if (gAppInitializeErr.load() == mgNoErr)
        UnInitApp();
    AppServerInit(0);
}
