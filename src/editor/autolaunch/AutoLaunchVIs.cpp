/*
 * Loads the start-up VIs in two steps, the configured paths and then the start-up folder, and runs
 * them only after both. In between, the context's test set is searched for a top-level VI that
 * failed to load, and one such VI keeps all of them from running. Failed opens are also kept in a
 * list under a mutex, for callers to ask for later; that list does not decide whether the VIs run.
 */
#include "editor/autolaunch/AutoLaunchVIs.h"

#include <mutex>

#include "context/app/ZBContext.h"
#include "editor/autolaunch/ConfiguredVIs.h"
#include "editor/base/MainEventServices.h"
#include "exec/kernel/ExecContextCommands.h"
#include "linker/vihooks/VITestSet.h"
#include "linker/vilife/VIPostedOps.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "panel/load/VIOpenByPath.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "editor/autolaunch";
// The first byte is the length, 13. The literal is split because the "A" that follows would
// otherwise be read as part of the hex escape.
constexpr unsigned char kAutoLaunchVIsKey[] = "\x0d" "AutoLaunchVIs";
constexpr unsigned char kStartUpFolderKey[] = "\x11" "ZBRTStartUpFolder";
constexpr int32_t kAutoLaunchOpenFlags = kOpenRun | kOpenShowProgress;

bool IsTopLevel(VirtualInstrument const* vi) {
    return vi->Callers().Size() == 0;
}

// The state is in the low four bits; the code below takes 0 as failed to load and 1 as ready to
// run.
uint32_t ExecStateOf(VirtualInstrument const* vi) {
    return vi->GetExecState() & 0xF;
}

std::mutex s_failuresMutex;
std::vector<AutoLaunchFailure> s_failures;

// The configured VIs, last to first; each path is taken over by the open.
void OpenConfiguredVIs(ZBContext* context) {
    // Gathered locally so that the mutex is not held while VIs open. The swap at the end replaces
    // the previous run's failures even when there are none now.
    std::vector<AutoLaunchFailure> failures;
    CfgPathList vis(kAutoLaunchVIsKey);
    while (Path_t** path = vis.TakeLast()) {
        // The text is taken before the open, which destroys the path.
        std::string text = PathTextString(path);
        if (MgErr const err = OpenConfiguredVI(context, path, kAutoLaunchOpenFlags, kModule, "AutoLaunch VI "))
            failures.push_back({std::move(text), err});
    }
    std::lock_guard<std::mutex> hold(s_failuresMutex);
    s_failures = std::move(failures);
}

void LoadStartUpFolder(ZBContext* context) {
    AutoPath folder(FEmptyPath(nullptr));
    // Having no start-up folder is normal: an unreadable key or a value that is not a path ends
    // the step quietly.
    if (!folder.Get() || CfgGetDefault(kCfgPath, kStartUpFolderKey, folder.Var()) != mgNoErr || !FIsAPath(folder.Get()))
        return;
    if (auto const load = GetMainEventServices().loadStartUpFolder)
        load(context, folder.Get());
}

// The first top-level VI that failed to load, or null.
VirtualInstrument* FirstFailedTopLevel(ZBContext const* context) {
    for (VirtualInstrument* vi = TestSetHead(context); vi; vi = vi->NextInTestSet())
        if (IsTopLevel(vi) && ExecStateOf(vi) == 0)
            return vi;
    return nullptr;
}

void RunTopLevelVIs(ZBContext const* context) {
    VirtualInstrument* next = nullptr;
    for (VirtualInstrument* vi = TestSetHead(context); vi; vi = next) {
        // Fetched before the run command, so the walk does not depend on the VI's link afterwards.
        next = vi->NextInTestSet();
        if (IsTopLevel(vi) && (vi->GetVIFlags() & kVIRunWhenOpened) && ExecStateOf(vi) == 1)
            ExecDoRunCommand(vi, 0, 0, 0);
    }
}

}  // namespace

std::vector<AutoLaunchFailure> AutoLaunchFailures() {
    std::lock_guard<std::mutex> hold(s_failuresMutex);
    // Returns a copy, made while the lock is held.
    return s_failures;
}

void AutoLaunchVIs(ZBContext* context) {
    if (!context)
        return;
    OpenConfiguredVIs(context);
    LoadStartUpFolder(context);
    if (VirtualInstrument* const failed = FirstFailedTopLevel(context)) {
        unsigned char const* const qualified = failed->Identity().GetQualifiedPName();
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
            << "Error in Loading " << DbgFmtPStr(qualified ? qualified : failed->Identity().GetSimpleName());
        PostPurgeTestSet();
        return;
    }
    RunTopLevelVIs(context);
}
