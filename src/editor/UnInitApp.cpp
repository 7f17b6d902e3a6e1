#include "context/app/ContextStartup.h"
#include "context/app/UnknownContext.h"
#include "data/core/DataBuiltInTDs.h"
#include "data/measure/MDTRegistry.h"
#include "data/variant/ZbVariant.h"
#include "editor/AppInternals.h"
#include "editor/StartupProgress.h"
#include "editor/StartupStepHooks.h"
#include "editor/StartupSteps.h"
#include "editor/appres/AppPreferences.h"
#include "editor/appres/AppResServices.h"
#include "editor/appres/PseudoPathTable.h"
#include "editor/archive/ArchiveCache.h"
#include "editor/base/AppState.h"
#include "editor/base/MainEventServices.h"
#include "exec/diag/TraceTool.h"
#include "exec/kernel/ExecSystems.h"
#include "exec/sync/MechFactory.h"
#include "exec/sync/PostedProc.h"
#include "linker/LinkerInit.h"
#include "linker/linkobj/CloseOperation.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/diag/LoadTracer.h"
#include "manager/memory/MemoryFullInfo.h"
#include "manager/path/AutoPath.h"
#include "manager/report/DebugStream.h"
#include "objmgr/core/ObjManagers.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "panel/fpdata/UpdateBatch.h"
#include "panel/load/DeferVICalls.h"
#include "panel/load/InstanceVITempFiles.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/core/descriptor/FlattenedTypeCache.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "editor/UnInitApp";

// The init steps whose work the release steps undo.
enum : int32_t {
    kQueuesStep = 1,
    kRefObjStep = 13,
    kLinkerStep = 17,
    kExecStep = 18,
    kTDTableStep = 19,
    kMeasureDataStep = 20,
    kObjManagersStep = 21,
    kCodeGenStep = 29,
    kTraceToolStep = 35,
};

template <void (*StartupStepHooks::*hook)()>
void StepHook() {
    if (auto const step = GetStartupStepHooks().*hook)
        step();
}

// The release, when InitApp reached the step that set it up.
template <int32_t initStep, auto release>
void IfReached() {
    if (InitStepReached(initStep))
        release();
}

void StopLoadTrace() {
    if (gLoadTracer.IsOpen())
        gLoadTracer.Close();
}

void ShutdownTCPServer() {
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "Shutting down server";
    StepHook<&StartupStepHooks::shutdownTCPServer>();
}

void StopExec() {
    if (InitStepReached(kExecStep))
        FinishExec();
    zb::fpdata::DisposeDCOUpdateBatch();
    // No VI code runs any more: what the close operation held back can go.
    if (InitStepReached(kLinkerStep))
        RetryHeldBackCloses();
}

void DisposeAsyncSocketJar() {
    if (gZBAS_CJ.IsValid())
        gZBAS_CJ.Dispose();
}

void ReleaseCodeGenSettings() {
    if (!InitStepReached(kCodeGenStep))
        return;
    if (auto const setUp = GetMainEventServices().setUpCodeGenSettings)
        setUp(0);
}

void CleanUpArchiveCache() {
    if (MgErr err = CleanUpArchive())
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "error from CleanUpArchive: " << err;
}

void CloseUnknownContextHostTarget() {
    auto const shutdown = GetMainEventServices().rtEmbShutdown;
    if (shutdown && gUnknownZBContext && *gUnknownZBContext)
        shutdown(*gUnknownZBContext);
}

void CloseResourceFiles() {
    gState.boundResFile = nullptr;
    UnInitAppResources();
}

// The array descriptors went with the classes.
void DisposeMDTArrayTDTable() {}

// The report texts go with the base layer's report handler.
void DisposeDebugReportStrings() {}

void CloseContexts() {
    UnInitZBContexts();
}

void StopLinker() {
    if (InitStepReached(kLinkerStep))
        UnInitLinker();
    DisposeDeferredActions();
}

void ShutdownIONames() {
    if (!InitStepReached(kRefObjStep))
        return;
    if (auto const shutdown = GetMainEventServices().ioNameShutdown)
        shutdown();
}

void DisposeQueues() {
    if (!InitStepReached(kQueuesStep))
        return;
    DisposePEHCache();
    UninitQueuesAndNotifiers();
}

void DestroyErrorParseGuard() {
    if (gErrorParseGuard)
        ThMutexDestroy(gErrorParseGuard);
    gErrorParseGuard = nullptr;
}

using H = StartupStepHooks;

constexpr UnInitAppStep kSteps[] = {
    {"ReleaseAppGlobalValues", StepHook<&H::releaseAppGlobalValues>},
    {"ReleaseErrorCodeTexts", StepHook<&H::releaseErrorCodeTexts>},
    {"StopLoadTrace", StopLoadTrace},
    {"ShutdownTCPServer", ShutdownTCPServer},
    {"TraceToolUninit", IfReached<kTraceToolStep, TraceToolUninit>},
    {"FinishExec", StopExec},
    {"DisposeEventOracle", StepHook<&H::disposeEventOracle>},
    {"GPIBUnInit", StepHook<&H::gpibUnInit>},
    {"CloseVisaManager", StepHook<&H::closeVisaManager>},
    {"RefObjUnInit", IfReached<kRefObjStep, RefObjUnInit>},
    // The data-connection client's shutdown waits for the library's sockets,
    // which live in the socket jar: the jar goes after it.
    {"DisposeDataConnClient", StepHook<&H::disposeDataConnClient>},
    {"DisposeAsyncSocketJar", DisposeAsyncSocketJar},
    {"EndTavroSession", StepHook<&H::endTavroSession>},
    {"ReleaseWebServer", StepHook<&H::releaseWebServer>},
    {"DisposeDataConnBase", StepHook<&H::disposeDataConnBase>},
    {"SetUpCodeGenSettings", ReleaseCodeGenSettings},
    {"OMDisposeObjManagers", IfReached<kObjManagersStep, OMDisposeObjManagers>},
    {"UnInitZbVariants", IfReached<kMeasureDataStep, UnInitZbVariants>},
    {"DisposeFilePrimitives", StepHook<&H::disposeFilePrimitives>},
    {"FreeUnitsTable", StepHook<&H::freeUnitsTable>},
    {"CleanUpArchive", CleanUpArchiveCache},
    {"RemoveInstanceVITempFiles", RemoveInstanceVITempFiles},
    {"DisposeEventRefnumJars", StepHook<&H::disposeEventRefnumJars>},
    {"DisposeFifoBookkeeping", StepHook<&H::disposeFifoBookkeeping>},
    {"DisposeAutomationRefnumJar", StepHook<&H::disposeAutomationRefnumJar>},
    {"CloseUnknownContextHostTarget", CloseUnknownContextHostTarget},
    {"CloseAppResourceFiles", CloseResourceFiles},
    {"DisposeSettingsLists", DisposeSettingsLists},
    {"DisposeAllSettingsPaths", DisposeAllSettingsPaths},
    {"DisposePseudoPaths", UninitPseudoPaths},
    {"DisposeAllStaticAutoPaths", DisposeAllStaticAutoPaths},
    {"DisposeMDTClasses", IfReached<kMeasureDataStep, DisposeMDTClasses>},
    {"DisposeMDTArrayTDTable", DisposeMDTArrayTDTable},
    {"DisposeTDTable", IfReached<kTDTableStep, DisposeTDTable>},
    {"DisposeDebugReportStrings", DisposeDebugReportStrings},
    {"MMDisposeMemFullMessages", MMDisposeMemFullMessages},
    {"UnInitZBContexts", CloseContexts},
    {"UnInitLinker", StopLinker},
    {"DisposeServiceLocator", StepHook<&H::disposeServiceLocator>},
    {"ShutdownIONames", ShutdownIONames},
    {"DisposeQueuesAndNotifiers", DisposeQueues},
    {"DestroyErrorParseGuard", DestroyErrorParseGuard},
};
static_assert(std::size(kSteps) == 42);

}  // namespace

std::span<UnInitAppStep const> UnInitAppSteps() {
    return kSteps;
}

void UnInitApp() {
    UnInitAppStepRunner const runner = UnInitAppRunner();
    int32_t number = 0;
    for (UnInitAppStep const& step : kSteps) {
        ++number;
        if (runner)
            runner(number, step);
        else
            step.run();
    }
    // No type object outlives the memory manager's shutdown: a later start
    // in the process builds and interns its own.
    ReleaseDataBuiltInTDs();
    CollectUnheldTypes();
    ForgetInitSteps();
}
