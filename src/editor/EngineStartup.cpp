#include "editor/EngineStartup.h"

#include <atomic>

#include "context/app/ContextStartup.h"
#include "context/app/ZBContext.h"
#include "data/DataTDServices.h"
#include "editor/EngineGenCallbacks.h"
#include "editor/PreferenceWriteBack.h"
#include "editor/StartupStepHooks.h"
#include "editor/StartupSteps.h"
#include "editor/WindowMgrClient.h"
#include "editor/appres/AppResServices.h"
#include "editor/archive/ArchiveServices.h"
#include "editor/autolaunch/AutoLaunchVIs.h"
#include "editor/base/AppInfo.h"
#include "editor/base/CloseOpScope.h"
#include "editor/base/LinkGraphEvents.h"
#include "editor/base/MainEventServices.h"
#include "editor/debug/DebugCommands.h"
#include "editor/documents/ArchiveDocuments.h"
#include "editor/documents/OpenDocument.h"
#include "editor/events/MainEventProc.h"
#include "editor/events/ModuleEntry.h"
#include "editor/events/PurgeEvents.h"
#include "editor/events/QuitHandling.h"
#include "editor/shell/TagDataTable.h"
#include "editor/vistate/VIExecStates.h"
#include "exec/dataspace/CleanupTable.h"
#include "exec/diag/VIProfiler.h"
#include "exec/kernel/DefaultExecBehavior.h"
#include "exec/sched/ExecCommandServices.h"
#include "linker/LinkerServices.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "linker/locate/VILoadHooks.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vihooks/VITestSet.h"
#include "linker/vilife/VIPostedOps.h"
#include "linker/vilife/VIPurge.h"
#include "manager/app/WindowManager.h"
#include "manager/config/ConfigAccess.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/format/ZBExcept.h"
#include "manager/path/PathManager.h"
#include "panel/formats/TDStandardizeWalk.h"
#include "panel/fpdata/FPDataServices.h"
#include "panel/fpdata/UpdateBatch.h"
#include "panel/fpdata/UpdateQueue.h"
#include "panel/load/DeferVICalls.h"
#include "panel/load/PanelLoadServices.h"
#include "panel/load/VIHierarchy.h"

namespace {

std::atomic<int32_t> s_xtraceLevel{-1};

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
    InstallLinkGraphEventServices();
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

// The hooks the sequences and the layers below reach the shell through;
// before the first step.
MgErr InstallStartupServices() {
    if (MgErr err = InstallEngineGenCallbacks())
        return err;
    InstallVILifeServices();
    // VI execution states for the execution system.
    InstallVIExecStateServices();
    // Flat descriptors from files and peers are checked as they are read.
    InstallTDStandardize();
    // The engine's own resources, which every layer below may read.
    InstallAppResServices();
    // The archive operations behind the file locators and the loader.
    InstallArchiveServices();
    InstallArchiveDocumentServices();
    // Finding VI files for a load, and the tags read from them.
    InstallPanelLoadServices();
    InstallTagDataTableHooks();
    // Before the contexts, whose behaviours take their local one when made.
    InstallDefaultExecBehavior();
    return mgNoErr;
}

MgErr CreateWMClient() {
    return ZBWindowMgrInit();
}

void DisposeWMClient() {
    ZBWindowMgrUninit();
}

// The application and VI server: the layers above set up its references,
// the shell its internal commands.
MgErr AppServerInit(int32_t init) {
    auto const serverInit = GetMainEventServices().appServerInit;
    if (!init) {
        IntCmds::Uninitialize(&gZBCmds);
        return serverInit ? serverInit(0) : MgErr{mgNoErr};
    }
    if (MgErr err = serverInit ? serverInit(1) : MgErr{mgNoErr})
        return err;
    try {
        return IntCmds::Initialize(&gZBCmds);
    } catch (ZBExcept const& e) {
        return e.err();
    }
}

void EnableExtNodeTracer() {
    if (CfgGetBool("XTraceAll", false))
        s_xtraceLevel.store(2);
    else if (CfgGetBool("XTraceZIdev", false))
        s_xtraceLevel.store(0);
}

void AllowIncomingConnections() {
    if (auto const allow = GetStartupStepHooks().allowIncomingConnections)
        allow();
}

}  // namespace

MgErr AppStartUp() {
    MgErr err = InstallStartupServices();
    if (err == mgNoErr)
        err = CreateWMClient();
    if (err == mgNoErr)
        err = AppServerInit(1);
    if (err == mgNoErr) {
        ResetConfigSettings();
        err = InitApp();
    }
    EnableExtNodeTracer();
    CloseOpScope closeOp(1, 1, 0);
    if (err == mgNoErr) {
        AutoLaunchVIs(gAutoLaunchVIsZBContext);
        gZBReady.store(1);
    } else {
        closeOp.Finish();
        CleanUpTestSet(0, 0, nullptr);
    }
    AppSetInitResult(err);
    closeOp.Finish();
    AllowIncomingConnections();
    return err;
}

void AppShutDown() {
    bool const ready = gZBReady.load() == 1;
    RunCleanupProcsForDS(nullptr);
    if (ready)
        SaveChangedPreferences();
    UnInitApp();
    UninstallAppResServices();
    AppServerInit(0);
    DisposeWMClient();
    s_xtraceLevel.store(-1);
}

void InstallEngineStartup() {
    GetMainEventHandlers() = {AppStartUp, AppShutDown};
}

int32_t ExtNodeTraceLevel() {
    return s_xtraceLevel.load();
}
