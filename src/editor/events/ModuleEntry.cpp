#include "editor/events/ModuleEntry.h"

#include <cstring>

#include "context/app/ContextStartup.h"
#include "context/app/ZBContext.h"
#include "editor/base/AppInfo.h"
#include "editor/events/AppInterface.h"
#include "editor/events/EventFilter.h"
#include "editor/events/EventPosting.h"
#include "editor/events/MainEventProc.h"
#include "editor/events/QuitHandling.h"
#include "exec/dataspace/DataSpaceContext.h"
#include "manager/ManagerInit.h"
#include "manager/app/DeviceManager.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/app/WindowManager.h"
#include "manager/diag/ReportHandler.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "editor/entry";
// A context whose flags have this bit ignores the quit requests of its VIs.
constexpr uint32_t kContextIgnoresShutDown = 0x10;

void (*gStartedNotice)() = nullptr;

// The pseudo-window of the main event procedure.
Wind_t** AppWindowCode() {
    return reinterpret_cast<Wind_t**>(wAPPWIND);
}

}  // namespace

int32_t EmbeddedAppRun(char const* path) {
    return EmbeddedAppRunWith(path, EmbeddedAppRunOptions{});
}

int32_t EmbeddedAppRunWith(char const* path, EmbeddedAppRunOptions const& options) {
    SetDebugStreamHandler(options.reportHandler ? options.reportHandler : CallDbgInfo);
    if (path && strnlen(path, AppInfo::kAppFileNameSize) >= AppInfo::kAppFileNameSize) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "EmbeddedAppRun: the application file path is longer than " << int32_t{AppInfo::kAppFileNameSize - 1}
            << " bytes";
        return 1;
    }
    if (MGInitBase(ZBMGAppInterfaceGet()) != mgNoErr)
        return 1;
    AppInfoSetAppFileName(path);
    gStartedNotice = options.started;
    MgErr const err = MGMain(options.argc, options.argv);
    gStartedNotice = nullptr;
    return err != mgNoErr ? 1 : 0;
}

MgErr MGMain(int32_t argc, char** argv) {
    MGInitAppGlobals();
    MgErr err = MGInitManagers(argc, argv, nullptr, ZBMGAppInterfaceGet());
    if (err == mgNoErr) {
        err = AppSendStartEvent(1);
        if (err == mgNoErr) {
            if (gStartedNotice)
                gStartedNotice();
            WMainLoop(1, 1);
        }
    }
    // Nothing happens here unless the start event was handled.
    AppSendShutdownEvent();
    DisposeQuitNotifications();
    MGUninitManagers();
    gZBReady.store(0);
    return err;
}

void MGInitAppGlobals() {
    if (AppInfoGetAppFileName()[0] == 0)
        DebugStream(kModule, __LINE__, _rcsid_, kDAbort) << "Empty appFileName sent to MGInitAppGlobals.";
    WSetEventFilter(ZBDefaultEventFilterProc);
    AppInfoSetPrefName("");
    AppInfoSetDDEServiceName("");
}

MgErr AppSendStartEvent(int32_t synchronously) {
    if (gAppInitialized.load() == 1)
        return gAppInitializeErr.load();
    WSetEventProc(AppWindowCode(), ZBMainEventProc);
    WEvent event{};
    event.what = kWEvStart;
    event.who = wAPPWIND;
    if (!synchronously)
        return WPostEvent(&event, 1, 1);
    WSendEvent(&event);
    WPurgeEventType(kWEvStart);
    return gAppInitializeErr.load();
}

void AppSendShutdownEvent() {
    if (gAppInitialized.load() != 1)
        return;
    WEvent event{};
    event.what = kWEvShutdown;
    event.who = wAPPWIND;
    WSendEvent(&event);
    gAppInitialized.store(0);
}

void AppSetInitResult(MgErr err) {
    MgErr none = mgNoErr;
    if (err != mgNoErr && gAppInitializeErr.compare_exchange_strong(none, err))
        WQuit();
    gAppInitialized.store(1);
}

void WQuit() {
    GoOnlineAllZBContexts();
    WSetExitNow(1);
}

void ZBShutDown(DataSpace* caller) {
    if (caller) {
        ZBContext* context = DataSpaceContext(caller);
        if (context && (context->ConceptionFlags() & kContextIgnoresShutDown))
            return;
    }
    WEvent event{};
    event.what = kWEvQuitRequest;
    event.who = wAPPWIND;
    WPostEventNested(&event, 1, 7, 1);
    CDRegStore(0);
}

MgErr AppStartAsClient() {
    return mgNoErr;
}

MgErr InstallShellGenCallbacks() {
    static const GenCallbackSlot kSlots[] = {ZB_GEN_SLOT(626, ZBShutDown)};
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}
