// Manager initialisation and teardown of the base layer.
#include "manager/ManagerInit.h"

#include <cstring>

#include "manager/BaseLayerHooks.h"
#include "manager/StringManagerInit.h"
#include "manager/app/DeviceManager.h"
#include "manager/app/EventQueue.h"
#include "manager/app/ExternalCode.h"
#include "manager/app/WindowManager.h"
#include "manager/config/ConfigAccess.h"
#include "manager/diag/ReportHandler.h"
#include "manager/files/SpecialFolders.h"
#include "manager/memory/MemoryFullInfo.h"
#include "manager/memory/MemoryManager.h"
#include "manager/net/TCPConnections.h"
#include "manager/numeric/FloatingPointSupport.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/text/ZbString.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThreadManager.h"
#include "manager/time/TimeManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "manager/mginit";
// The modifier flags of an argument opened as a template.
constexpr intptr_t kOpenArgModifier = 8;

MGInitRecord gMGInitInstance;

struct InitArgs {
    int32_t argc;
    char** argv;
};

// The managers in the order they start.
struct InitStep {
    char const* name;
    MgErr (*start)(InitArgs const& args);
    bool stopsOnError;
};

constexpr InitStep kInitSteps[] = {
    {"base settings",
     [](InitArgs const&) {
         std::memcpy(gMGConfigSettings, gMGConfigDefaults, sizeof gMGConfigSettings);
         return MgErr{mgNoErr};
     },
     false},
    {"configuration", [](InitArgs const& a) { return CfgInit(a.argc, a.argv); }, false},
    {"memory checking",
     [](InitArgs const&) {
         ReadCfgFlag(reinterpret_cast<unsigned char const*>("\x0ememoryChecking"), &gMemoryDebugger);
         return MgErr{mgNoErr};
     },
     false},
    {"time",
     [](InitArgs const&) {
         TimeMgrInitLocaleTime();
         return MgErr{mgNoErr};
     },
     false},
    {"debug tools", [](InitArgs const&) { return DbgInfoInit(); }, false},
    {"threads",
     [](InitArgs const&) {
         ThInit();
         ThInitStartUpThread();
         return MgErr{mgNoErr};
     },
     false},
    {"strings and support values", [](InitArgs const&) { return InitStringSupport(); }, true},
    {"resources", [](InitArgs const&) { return InitResourceManager(); }, false},
    {"files", [](InitArgs const&) { return FileManagerInit(); }, false},
    {"occurrences", [](InitArgs const&) { return InitOccurrences(); }, true},
    {"window timers", [](InitArgs const&) { return WInitTimers(); }, true},
    {"external code", [](InitArgs const&) { return ExtCodeInit(0); }, true},
    {"device manager", [](InitArgs const&) { return DevInit(); }, false},
    {"window manager", [](InitArgs const& a) { return WMgrInit(a.argc, a.argv); }, true},
    // The monitor thread starts on the first socket call.
    {"socket layer",
     [](InitArgs const&) {
         NCPreInit();
         return MgErr{mgNoErr};
     },
     false},
    {"start-up event",
     [](InitArgs const&) {
         WEvent event{};
         event.what = kWEvManagersUp;
         event.who = wAPPWIND;
         return WQueueEvent(&event, 0, 0);
     },
     false},
    {"high-water marks",
     [](InitArgs const&) {
         ReadCfgFlag(reinterpret_cast<unsigned char const*>("\x13" "CheckHighWaterMarks"), &gCheckHighWaterMarks);
         return MgErr{mgNoErr};
     },
     false},
};

// The managers in the order they stop, while the memory manager is up. Later
// managers take their places: the path manager's leak report after threads.
struct UninitStep {
    char const* name;
    void (*stop)();
};

constexpr UninitStep kUninitSteps[] = {
    {"window manager, first stage", [] { WMgrCloseAppWindows(); }},
    {"device manager", [] { DevUninit(); }},
    {"socket layer", [] { NCUninit(); }},
    {"resources", [] { UnInitResourceManager(); }},
    {"countdown thread", [] { CDMgrFinish(); }},
    {"window timers", [] { WUninitTimers(); }},
    {"occurrences", [] { EndOccurrences(); }},
    {"files", [] { FileManagerUninit(); }},
    {"strings and support values", [] { UninitStringSupport(); }},
    {"debug tools", [] { DbgInfoUninit(); }},
    {"window manager, second stage", [] { WMgrUninit(); }},
    {"window event queue", [] { WEventQueueInit(0); }},
    {"threads", [] { ThUninit(); }},
    {"configuration", [] { CfgUninit(); }},
    {"initialisation lock", [] { gMGInitInstance.DestroyLock(); }},
    {"thread, mutex and event leaks", [] { ThDumpLeaks(); }},
    {"memory", [] { MemManagerUninit(); }},
    {"memory-full lock", [] { MMUninitMemFullInfo(); }},
    {"initialised flag", [] { gMGInitInstance.SetInitialized(0); }},
};

}  // namespace

int32_t MGInitRecord::TakeClients() {
    Lock();
    int32_t old = m_clients.exchange(0);
    Unlock();
    return old;
}

MGInitRecord& MGInitInst() {
    return gMGInitInstance;
}

extern "C" {

MgErr MGInitBase(ZBMGAppInterface* app) {
    if (gMGInitInstance.IsInitialized())
        return mgNoErr;
    InstallBaseLayerHooks();
    SetMGApp(app);
    InitFloatingPointConstants();
    if (MgErr err = MMInitMemFullInfo())
        return err;
    if (MgErr err = MemManagerInit(MMSetMemFullInfo))
        return err;
    if (MgErr err = WEventQueueInit(1))
        return err;
    MgErr err = gMGInitInstance.CreateLock();
    gMGInitInstance.SetInitialized(1);
    return err;
}

MgErr MGInitManagers(int32_t argc, char** argv, int32_t* started, ZBMGAppInterface* app) {
    MGInitBase(app);
    if (started)
        *started = 1;
    InitArgs args{argc, argv};
    for (InitStep const& step : kInitSteps) {
        MgErr err = step.start(args);
        if (err && step.stopsOnError)
            return err;
    }
    return mgNoErr;
}

void MGUninitManagers(void) {
    if (!MemManagerIsInitialized())
        return;
    for (UninitStep const& step : kUninitSteps)
        step.stop();
}

int32_t IsNArgument(char const* arg) {
    return arg && (std::strcmp(arg, "-n") == 0 || std::strcmp(arg, "/n") == 0) ? 1 : 0;
}

int32_t IsLangArgument(char const* arg) {
    return arg && (StrCaseCmp(arg, "-lang") == 0 || StrCaseCmp(arg, "/lang") == 0) ? 1 : 0;
}

MgErr PostOpenArgAsPath(char const* arg, int32_t flag) {
    Path_t** path = nullptr;
    MgErr err = arg ? FTextToPath(arg, StrLen(arg), &path) : MgErr{mgArgErr};
    if (err) {
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
            << "couldn't convert arg \"" << (arg ? arg : "") << "\" to file path";
        FDestroyPath(&path);
        return err;
    }
    WEvent event{};
    event.what = kWEvOpenDocument;
    event.who = wAPPWIND;
    event.data[0] = reinterpret_cast<intptr_t>(path);
    event.data[1] = flag ? kOpenArgModifier : 0;
    err = WQueueEvent(&event, 0, 0);
    // The event owns the path once it is queued.
    if (err)
        FDestroyPath(&path);
    return err;
}

}  // extern "C"
