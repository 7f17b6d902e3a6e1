/*
 * Runs the engine's initialisation as a fixed table of numbered steps. InitApp walks the rows in
 * order, marks each as reached before running it, and lets the row's failure kind decide whether
 * an error is ignored, skips the version check or ends the start. A row holds a small wrapper from
 * here, a function of another module, or a StepHook instance that calls what a layer above has
 * installed. The order matters because later steps build on earlier ones. The record of reached
 * steps outlives the run, so that the shutdown can ask InitStepReached what was tried.
 */
#include <bitset>

#include "context/app/ContextStartup.h"
#include "context/app/HierarchyOpen.h"
#include "context/app/ContextTagData.h"
#include "data/measure/MDTRegistry.h"
#include "data/variant/ZbVariant.h"
#include "editor/AppInternals.h"
#include "editor/StartupProgress.h"
#include "editor/StartupStepHooks.h"
#include "editor/StartupSteps.h"
#include "editor/appres/AppPaths.h"
#include "editor/appres/AppPreferences.h"
#include "editor/appres/AppResFiles.h"
#include "editor/appres/AppResServices.h"
#include "editor/appres/VersionCheck.h"
#include "editor/archive/ArchiveCache.h"
#include "editor/base/AppState.h"
#include "editor/base/MainEventServices.h"
#include "exec/diag/TraceTool.h"
#include "exec/kernel/ExecSystems.h"
#include "exec/sched/GenCallbacks.h"
#include "exec/sync/MechFactory.h"
#include "exec/sync/PostedProc.h"
#include "linker/LinkerInit.h"
#include "linker/registry/LinkRefTypes.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/diag/LoadTracer.h"
#include "manager/report/DebugStream.h"
#include "objmgr/core/ObjManagers.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "panel/formats/ZCompress.h"
#include "typedesc/builtin/TDTable.h"
#include "variable/VariableRefTypes.h"
#include "vi/VISaveSupport.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "editor/InitApp";
constexpr int32_t kStepCount = 43;
// The one-based place of CheckResourceFileVersion in kSteps. Adding or removing a row above it
// means changing this number too, or InitApp would skip the wrong step.
constexpr int32_t kVersionCheckStep = 9;

// Indexed directly by step number. The extra bit belongs to number 0, which no step has, so that
// 43 is still in range.
std::bitset<kStepCount + 1> s_reached;
InitAppStepRunner s_runner = nullptr;
UnInitAppStepRunner s_uninitRunner = nullptr;

// Turns a member of the hook table into a plain function that a row of kSteps can hold. The member
// is read only when the step runs, so a layer may install its hook at any time before that; an
// empty one counts as success.
template <MgErr (*StartupStepHooks::*hook)()>
MgErr StepHook() {
    auto const step = GetStartupStepHooks().*hook;
    return step ? step() : MgErr{mgNoErr};
}

// A Boolean key: its value over the default, and whether it was read.
MgErr ReadBool(char const* key, int32_t* value) {
    // The caller must put the default into value beforehand, as ReadSaveBackSetting does with 1
    // and OpenLoadTrace with 0.
    return CfgGetDefault(kCfgBoolean, CfgKey(key).text, value);
}

MgErr InitQueues() {
    if (MgErr err = InitQueuesAndNotifiers())
        return err;
    // The records of procedures posted to this thread.
    return InitPEHCache();
}

MgErr CreateErrorParseGuard() {
    // A guard that already exists is kept, so running the step again does not replace the mutex.
    return gErrorParseGuard ? MgErr{mgNoErr} : ThMutexCreate(&gErrorParseGuard, nullptr);
}

MgErr OpenResourceFiles() {
    bool const open = OpenAppResources();
    // Assigned even when opening failed. The failure then only makes InitApp pass over the version
    // check, and the start goes on with whatever startupFile holds.
    gState.boundResFile = gAppRes.startupFile;
    return open ? MgErr{mgNoErr} : MgErr{fnfErr};
}

MgErr OpenContexts() {
    // An existing main context means the contexts are already made, and they are left as they are.
    return gMyComputerZBContext ? MgErr{mgNoErr} : InitZBContexts();
}

// The main context already took the bound file from the application
// resources when it was made.
MgErr BindMainContextResFile() {
    return mgNoErr;
}

MgErr InitRefObjLists() {
    RefObjInit();
    // The I/O names' lock, before any I/O-name request.
    if (auto const ioNameInit = GetMainEventServices().ioNameInit)
        ioNameInit();
    return mgNoErr;
}

MgErr ReadSaveBackSetting() {
    int32_t on = 1;
    MgErr const err = ReadBool("SaveBackIntoOriginalFile", &on);
    gSaveBackIntoOriginalFile = on != 0;
    // The result of this second read is dropped; the step reports only how the first key was read.
    ReadZBConfigToken(kRunStartupVIsToken);
    return err;
}

MgErr StartLinker() {
    // The table ignores an error of this step, so after a failure here the start goes on without
    // the shared-variable kinds being registered.
    if (MgErr err = InitLinker())
        return err;
    // The shared-variable reference kinds stand above the linker; every
    // kind is known before the first VI loads.
    RegisterVariableRefTypes();
    CheckLinkRefTypes();
    return mgNoErr;
}

MgErr BuildTDTable() {
    MgErr const err = InitTDTable();
    if (err)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "InitTDTable failed: the built-in type table could not be built (" << err << ")";
    return err;
}

// The variants, then the measurement-data descriptors, before any datum
// of measurement data is made.
MgErr InitMeasureDataTypes() {
    // The teardown for tag data is handed over before the variants are initialised, and it stays
    // set if either call below fails.
    SetZbVariantTagDataTeardown(DisposeAllZBContextTagData);
    if (MgErr err = InitZbVariants())
        return err;
    if (MgErr err = InitMDTArrayTDTable())
        return err;
    CheckMeasureDataAlignment();
    return mgNoErr;
}

// No shared empty variant is kept yet.
MgErr ClearEmptyVariant() {
    return mgNoErr;
}

MgErr ReadArchiveCacheSetting() {
    int32_t on = 1;
    MgErr const err = ReadBool("gCachedArc.extreme", &on);
    gCachedArcExtreme = on != 0;
    return err;
}

MgErr SetUpCodeGen() {
    // An empty entry counts as success, while an error from a filled one ends the start.
    auto const setUp = GetMainEventServices().setUpCodeGenSettings;
    return setUp ? setUp(1) : MgErr{mgNoErr};
}

MgErr CreateAsyncSocketJar() {
    // A cookie holds a socket pointer.
    return gZBAS_CJ.IsValid() ? MgErr{mgNoErr} : gZBAS_CJ.Create(static_cast<int32_t>(sizeof(void*)));
}

MgErr OpenLoadTrace() {
    int32_t on = 0;
    // Opens the log only when the key was read without error, is on, and no log is open yet.
    // Trouble with the trace is never reported as a failed step.
    if (ReadBool("dumpLoadLog", &on) == mgNoErr && on && !gLoadTracer.IsOpen())
        gLoadTracer.Open(LoadTracer::kFileName);
    return mgNoErr;
}

// A step without a result.
template <auto step>
MgErr NoResult() {
    step();
    return mgNoErr;
}

using F = InitStepFailure;
using H = StartupStepHooks;

// The row at index n - 1 is step n, so the order here is both the run order and the numbering that
// InitStepReached answers for. Keep kStepCount equal to the number of rows: a surplus row does not
// compile, but a missing one would leave an empty entry at the end for InitApp to call.
constexpr InitAppStep kSteps[kStepCount] = {
    {"InitQueuesAndNotifiers", InitQueues, F::kStops},
    {"CreateErrorParseGuard", CreateErrorParseGuard, F::kStops},
    {"ReadDebugPreferences", NoResult<ReadDebugPreferences>, F::kIgnored},
    {"InitEventOracle", StepHook<&H::initEventOracle>, F::kIgnored},
    {"InitEventRefnumJars", StepHook<&H::initEventRefnumJars>, F::kIgnored},
    {"OpenAppResourceFiles", OpenResourceFiles, F::kSkipsVersion},
    {"InitZCompressLevel", InitZCompressLevel, F::kIgnored},
    {"InitAppPaths", InitAppPaths, F::kStops},
    {"CheckResourceFileVersion", CheckResourceFileVersion, F::kStops},
    {"InitServiceLocator", StepHook<&H::initServiceLocator>, F::kIgnored},
    {"InitZBContexts", OpenContexts, F::kStops},
    {"BindMainContextResFile", BindMainContextResFile, F::kIgnored},
    {"InitRefObjLists", InitRefObjLists, F::kIgnored},
    {"ReadSaveBackSetting", ReadSaveBackSetting, F::kIgnored},
    {"InitFPProtocolGlobals", StepHook<&H::initFPProtocolGlobals>, F::kIgnored},
    {"ReadAppPreferences", NoResult<ReadAppPreferences>, F::kIgnored},
    {"InitLinker", StartLinker, F::kIgnored},
    {"InitExec", InitExec, F::kIgnored},
    {"InitTDTable", BuildTDTable, F::kStops},
    {"InitMeasureDataTypes", InitMeasureDataTypes, F::kStops},
    {"OMInitObjManagers", OMInitObjManagers, F::kAborts},
    {"InitAutomationRefnumJar", StepHook<&H::initAutomationRefnumJar>, F::kIgnored},
    {"InitFilePrimitives", StepHook<&H::initFilePrimitives>, F::kIgnored},
    {"ClearEmptyVariant", ClearEmptyVariant, F::kIgnored},
    {"InitDataConnBase", StepHook<&H::initDataConnBase>, F::kIgnored},
    {"InitMDTClasses", InitMDTClasses, F::kStops},
    {"ReadArchiveCacheSetting", ReadArchiveCacheSetting, F::kIgnored},
    {"InitAppInternals", NoResult<InitAppInternals>, F::kIgnored},
    {"SetUpCodeGenSettings", SetUpCodeGen, F::kStops},
    {"InitUnitsTable", StepHook<&H::initUnitsTable>, F::kIgnored},
    {"CheckCallbackTable", NoResult<CheckCallbackTable>, F::kIgnored},
    {"InitVisaManager", StepHook<&H::initVisaManager>, F::kIgnored},
    {"GPIBInit", StepHook<&H::gpibInit>, F::kIgnored},
    {"InitWebServer", StepHook<&H::initWebServer>, F::kIgnored},
    {"TraceToolInit", NoResult<TraceToolInit>, F::kIgnored},
    {"InitTCPServer", StepHook<&H::initTCPServer>, F::kIgnored},
    {"InitHostTarget", StepHook<&H::initHostTarget>, F::kStops},
    {"InitDataConnClient", StepHook<&H::initDataConnClient>, F::kIgnored},
    {"BindTavroEntryPoints", StepHook<&H::bindTavroEntryPoints>, F::kIgnored},
    {"CreateAsyncSocketJar", CreateAsyncSocketJar, F::kIgnored},
    {"LoadStartupLibraries", LoadStartupLibraries, F::kIgnored},
    {"OpenLoadTrace", OpenLoadTrace, F::kIgnored},
    {"ReadAllowMultipleInstances", [] { return ReadZBConfigToken(kAllowMultipleInstancesToken); }, F::kIgnored},
};

}  // namespace

std::span<InitAppStep const> InitAppSteps() {
    return kSteps;
}

bool InitStepReached(int32_t number) {
    // The range is checked first because bitset::test throws for a position beyond its size.
    // Numbers such as 0 or 44 simply answer false.
    return number >= 1 && number <= kStepCount && s_reached.test(static_cast<size_t>(number));
}

// InitApp only ever adds marks, so this is what clears those of an earlier run.
void ForgetInitSteps() {
    s_reached.reset();
}

MgErr InitApp() {
    bool skipVersion = false;
    for (int32_t number = 1; number <= kStepCount; ++number) {
        // If step 6, the opening of the resource files, fails, step 9 is neither run nor marked as
        // reached.
        if (number == kVersionCheckStep && skipVersion)
            continue;
        InitAppStep const& step = kSteps[number - 1];
        // Marked before the call, so a step that fails counts as reached as well and its partial
        // work is not overlooked at shutdown.
        s_reached.set(static_cast<size_t>(number));
        // A runner takes the place of the direct call and may decide whether to run the step; its
        // result is handled like the step's own.
        MgErr const err = s_runner ? s_runner(number, step) : step.run();
        if (err == mgNoErr)
            continue;
        switch (step.failure) {
        case F::kIgnored:
            break;
        case F::kSkipsVersion:
            skipVersion = true;
            break;
        case F::kAborts:
            // The text names the object managers because OMInitObjManagers is the one row with
            // this failure kind. Giving the kind to another row would need a different message.
            DebugStream(kModule, __LINE__, _rcsid_, kDAbort) << "Error occurred initializing object managers. err = "
                                                             << err;
            return err;
        case F::kStops:
            return err;
        }
    }
    return mgNoErr;
}

// Null for init makes InitApp call the steps directly again. The second runner is only kept here
// and handed out by UnInitAppRunner.
void SetStartupStepRunners(InitAppStepRunner init, UnInitAppStepRunner uninit) {
    s_runner = init;
    s_uninitRunner = uninit;
}

UnInitAppStepRunner UnInitAppRunner() {
    return s_uninitRunner;
}
