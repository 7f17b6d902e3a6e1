#include "manager/app/WindowManager.h"

#include <cstddef>
#include <cstring>

#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/memory/MGAppInterface.h"
#include "manager/memory/MemoryFullInfo.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/ThMutex.h"
#include "manager/text/ZbString.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThEvent.h"
#include "manager/threads/ThreadManager.h"
#include "manager/time/TimeManager.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformSemaphores.h"
#include "platform/PlatformSystemInfo.h"
#include "platform/PlatformTasks.h"

static const char _rcsid_[] = "";

WMgrCore gWM;

std::atomic<int32_t> gNestingLevel{0};
std::atomic<int32_t> gExitNow{0};
std::atomic<int32_t> gBGAppTasksPending{0};
int32_t gTrackLevel = 0;
Wind_t** gTrackWind = nullptr;
int32_t gProxyRootLoop = 0;
int32_t gStayInLoop = 1;
int32_t gCPUHog = 0;
Wind_t** gCurWind = nullptr;
int32_t gMainThreadGroupIndex = 0;

namespace {

constexpr char kModule[] = "manager/window";
constexpr uint32_t kChainTag = 0x48574348;  // "HWCH"
constexpr int32_t kBackgroundFlag = 0x10;
constexpr int32_t kWindowManagerLoop = 7;
constexpr int32_t kIdleTicks = 100;
constexpr int32_t kBusyTicks = 5;

// Timers: entries in descending order of fire time, so the soonest is last.
struct WTimer {
    Wind_t** window;
    uint32_t fireTime;
    int32_t id;
    int32_t loopKind;
};
struct WTimerQRec {
    int32_t count;
    WTimer entries[1];
};
constexpr int32_t kTimerStep = 4;

UHandle gWTimerQ = nullptr;
Occurrence gWTimerOccurrence = 0;
ThMutex gWTimerMutex = nullptr;
OccHandler gWTimerOH = 0;
void* gPortRgn = nullptr;
// The thread slot whose group WMgrInit told to wake the loop.
int32_t gWakeSlot = -1;

// "accurateTimer": the variable keeps its value when the key is not set.
void ReadAccurateTimer(int32_t* value) {
    CfgGetDefault(kCfgBoolean, reinterpret_cast<unsigned char const*>("\x0d" "accurateTimer"), value);
}

ZBMGAppInterface* App() {
    return GetMGApp();
}

uint32_t TimerBytes(int32_t entries) {
    return static_cast<uint32_t>(offsetof(WTimerQRec, entries) + static_cast<size_t>(entries) * sizeof(WTimer));
}

WTimerQRec* Timers() {
    return reinterpret_cast<WTimerQRec*>(*gWTimerQ);
}

Wind_t** AsWind(intptr_t word) {
    return reinterpret_cast<Wind_t**>(word);
}

intptr_t AsWord(Wind_t** window) {
    return reinterpret_cast<intptr_t>(window);
}

// A nesting level raised for the scope of one pass, exceptions included.
class NestingScope {
public:
    NestingScope() { ++gNestingLevel; }
    ~NestingScope() { --gNestingLevel; }
    NestingScope(NestingScope const&) = delete;
    NestingScope& operator=(NestingScope const&) = delete;
};

// What cuts the loop's idle wait short. Posts and wakes may come from any
// thread at any time, so it is made once and kept for the process.
SEM_ID LoopWake() {
    static SEM_ID const s_wake = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    return s_wake;
}

void WakeGroupProc(uintptr_t) {
    WTriggerBGAppTasks();
}

void IdleSleep(int32_t loop) {
    if (loop == 0)
        return;
    ZBMGAppInterface* app = App();
    int32_t ticks = WIdleSleepTicks(app ? app->WBackgroundImportant() : 0);
    if (ticks > 0)
        WIdleWait(ticks);
}

// Dispatches the events available when it begins.
void DispatchAvailable(bool memFullCheck) {
    for (int32_t n = WCountAvailableEvents(); n > 0; --n) {
        WEvent e;
        if (!WGetNextEvent(&e))
            break;
        WDispatchEvent(&e);
        uint32_t pending = 0;
        if (memFullCheck && MMGetMemFullInfo(&pending))
            MMShowMemFullAlert(0);
    }
}

void OnePass(bool background, bool dispatch) {
    if (dispatch)
        DispatchAvailable(true);
    OccurProcessGroup(gMainThreadGroupIndex);
    ZBMGAppInterface* app = App();
    if (app)
        app->RZBProcessPendingMsgs();
    if (background && app)
        app->WBackground((gWM.m_flags & kBackgroundFlag) ? 1 : 0);
    gBGAppTasksPending.store(0);
    // Marked, not woken: work that stays held back must not keep the loop from its wait.
    if (WCountAvailableEvents() > 0 || OccurGroupHasWork(gMainThreadGroupIndex) ||
        (app && (app->WBackgroundImportant() == 2 || app->RZBAnyContextHasPendingMsgs())))
        gBGAppTasksPending.store(1);
}

void ReportNoText(int line) {
    DebugStream(kModule, line, _rcsid_, kDWarn);
}

void DisposeInternals(Wind_t** w) {
    if (w == gCurWind || (*w)->setupCount != 0) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "Destroying internals on setup window." << DbgFmtWind(AsWord(w));
        return;
    }
    for (void* region : (*w)->regions)
        if (region)
            DDestroyRgn(region);
    WKillAllTimers(w);
    std::memset(*w, 0, sizeof(Wind_t));
    DSDisposeHandle(reinterpret_cast<UHandle>(w));
}

void PostDisposeEvent(Wind_t** target) {
    WEvent e{};
    e.what = kWEvDisposeInternals;
    e.who = AsWord(gWM.m_wmWindow);
    e.data[0] = AsWord(target);
    WQueueEvent(&e, 0, kWindowManagerLoop);
}

// Takes the events queued now; the -134 events of the window manager are
// handled, the others dropped. Re-posted ones wait, so this ends.
void TakeDisposeEvents(bool zeroSetups) {
    int32_t queued = 0, capacity = 0;
    WEventQueueSizes(&queued, &capacity);
    WEvent e;
    for (; queued > 0 && WGetNextEvent(&e); --queued) {
        if (e.what != kWEvDisposeInternals || !gWM.m_wmWindow || AsWind(e.who) != gWM.m_wmWindow)
            continue;
        if (zeroSetups && e.data[0])
            (*AsWind(e.data[0]))->setupCount = 0;
        WindowManagerProc(&e, AsWord(reinterpret_cast<Wind_t**>(&gWM)));
    }
}

void Unlink(Wind_t** w) {
    for (Wind_t*** link = &gWM.m_head; *link; link = &(**link)->next) {
        if (*link == w) {
            *link = (*w)->next;
            (*w)->next = nullptr;
            return;
        }
    }
}

void SetTimerOccurrence() {
    if (Timers()->count > 0)
        OccurAtTime(gWTimerOccurrence, Timers()->entries[Timers()->count - 1].fireTime);
}

void PostTimerEvent(WTimer const& t) {
    if (t.id >= 0) {
        WEvent e{};
        e.what = kWEvTimer;
        e.who = AsWord(t.window);
        e.flags = 1;
        e.data[0] = t.id;
        WQueueEvent(&e, 0, t.loopKind);
    } else if (t.id != -2) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "timerId= " << t.id;
    }
}

void TimerHandler(uintptr_t) {
    WCheckTimers();
}

}  // namespace

bool WMgrCore::IsValidWindow(Wind_t** window) const {
    for (Wind_t** w = FirstSubWindow(nullptr); w; w = (*w)->next)
        if (w == window)
            return true;
    return false;
}

Wind_t** WMgrCore::FirstSubWindow(Wind_t** parent) const {
    if (!parent)
        return m_head;
    DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
        << "WFirstSubWindow not implemented for non-null parent Wind.";
    return nullptr;
}

Wind_t** WAppWindow() {
    return gWM.m_appWindow;
}

int32_t WIdleSleepTicks(int32_t importance) {
    if (importance == 0)
        return kIdleTicks;
    if (importance == 1 && !gCPUHog)
        return kBusyTicks;
    return 0;
}

int32_t WIdleWait(int32_t ticks) {
    SEM_ID wake = LoopWake();
    if (!wake) {
        taskDelay(ticks);
        return 0;
    }
    return semTake(wake, ticks > 0 ? ticks : NO_WAIT) == OK ? 1 : 0;
}

DebugStream& DbgFmtWind::ToDebugStream(DebugStream& s) const {
    s << "[Wind ";
    if (m_window == wCURWIND)
        s << "wCURWIND ";
    else if (m_window == wAPPWIND)
        s << "wAPPWIND ";
    Wind_t** w = m_window == wCURWIND ? gCurWind : m_window == wAPPWIND ? gWM.m_appWindow : AsWind(m_window);
    if (!w)
        return s << "(NULL) hostPort=NULL \"\"]";
    return s << "(" << DbgFmtPtr(w) << ") hostPort=" << DbgFmtPtr((*w)->hostPort) << "]";
}

DebugStream& DbgFmtWEvent::ToDebugStream(DebugStream& s) const {
    if (m_event.what == 0)
        return s;
    return s << "[WEvent: who: " << DbgFmtWind(m_event.who) << ", what: " << static_cast<long>(m_event.what);
}

MgErr WInitTimers() {
    if (gWTimerQ || gWTimerOccurrence || gWTimerMutex || gWTimerOH) {
        ReportNoText(__LINE__);
        WUninitTimers();
    }
    gWTimerQ = DSNewHClr(TimerBytes(kTimerStep));
    if (!gWTimerQ)
        return mFullErr;
    gWTimerOccurrence = AllocOccur();
    if (!gWTimerOccurrence)
        return mFullErr;
    if (MgErr err = ThMutexCreate(&gWTimerMutex, "gWTimerMutex"))
        return err;
    gWTimerOH = AllocOccurHdlr(gWTimerOccurrence, TimerHandler, 0);
    if (!gWTimerOH)
        return mFullErr;
    return OnOccurrence(gWTimerOH, 0);
}

void WUninitTimers() {
    if (gWTimerOH) {
        CancelOnOccur(gWTimerOH);
        DeallocOccurHdlr(gWTimerOH);
        gWTimerOH = 0;
    }
    ThMutexDestroy(gWTimerMutex);
    gWTimerMutex = nullptr;
    if (gWTimerOccurrence) {
        DeallocOccur(gWTimerOccurrence);
        gWTimerOccurrence = 0;
    }
    DSDisposeHandle(gWTimerQ);
    gWTimerQ = nullptr;
}

MgErr WMgrInit(int32_t, char**) {
    gExitNow.store(0);
    ThEventSetMsgPump(ThMsgPump);
    gWakeSlot = ThThreadGetIndex(nullptr);
    gMainThreadGroupIndex = ThreadGroupOf(gWakeSlot);
    // Handlers of the loop's group that fire, socket completions and due timers among them, wake it.
    ThreadGroupSetProc(gWakeSlot, WakeGroupProc, 0);
    gPortRgn = DRectRgn(nullptr);
    static unsigned char const kNoTitle[] = {0};
    gWM.m_wmWindow = WCreate(kWStyleInternal, kNoTitle, WindowManagerProc, nullptr, 0, 0,
                             reinterpret_cast<intptr_t>(&gWM));
    gWM.m_appWindow = WCreate(kWStyleInternal, kNoTitle, nullptr, nullptr, 0, 0, 0);
    gCPUHog = 0;
    ReadAccurateTimer(&gCPUHog);
    return gWM.m_wmWindow && gWM.m_appWindow ? mgNoErr : mFullErr;
}

void WMgrCloseAppWindows() {
    if (gCurWind) {
        (*gCurWind)->setupCount = 0;
        gCurWind = nullptr;
    }
    while (Wind_t** w = gWM.m_head) {
        if ((*w)->style & (kWStyleInternal | kWStylePersistent))
            break;
        (*w)->setupCount = 0;
        WDestroy(w);
    }
    TakeDisposeEvents(false);
}

MgErr WMgrUninit() {
    ThEventSetMsgPump(nullptr);
    if (gWakeSlot >= 0) {
        ThreadGroupSetProc(gWakeSlot, nullptr, 0);
        gWakeSlot = -1;
    }
    while (Wind_t** w = gWM.m_head)
        WDestroy(w);
    TakeDisposeEvents(true);
    gWM.m_first = 0;
    gWM.m_appWindow = nullptr;
    gWM.m_wmWindow = nullptr;
    if (gPortRgn) {
        DDestroyRgn(gPortRgn);
        gPortRgn = nullptr;
    }
    return mgNoErr;
}

extern "C" {

void ThMsgPump(int32_t arg) {
    if (ThIsStartUpThread())
        WMainLoop(0, arg);
}

void WMainLoop(int32_t loop, int32_t mayIdle) {
    if (gExitNow.load() || !gStayInLoop) {
        gStayInLoop = 1;
        return;
    }
    for (;;) {
        if (mayIdle)
            IdleSleep(loop);
        if (gExitNow.load())
            break;
        {
            NestingScope nesting;
            OnePass(true, true);
        }
        if (loop == 0)
            gStayInLoop = 0;
        if (gExitNow.load() || !gStayInLoop)
            break;
    }
    gStayInLoop = 1;
}

bool WIsAtRootLevel(void) {
    return WGetLoopLevel() < 2;
}

int32_t WGetLoopLevel(void) {
    return gNestingLevel.load() + (gTrackLevel == 2 ? 1 : 0);
}

bool WEventAvail(void) {
    OccurProcessGroup(gMainThreadGroupIndex);
    ZBMGAppInterface* app = App();
    return WCountAvailableEvents() > 0 || (app && app->RZBAnyContextHasPendingMsgs()) || gTrackLevel != 0;
}

void WDispatchQueuedEvents(void) {
    DispatchAvailable(false);
}

void WProxyRootLoop(int32_t enter, int32_t* savedNesting, int32_t* savedTrack, int32_t, void* setupRecord) {
    if (enter) {
        *savedNesting = gNestingLevel.exchange(0);
        *savedTrack = gTrackLevel;
        gTrackLevel = 0;
        ++gProxyRootLoop;
        if (setupRecord)
            WSetup(nullptr, setupRecord);
        return;
    }
    if (setupRecord)
        WRestore(setupRecord);
    --gProxyRootLoop;
    gNestingLevel.store(*savedNesting);
    gTrackLevel = *savedTrack;
}

void WSetExitNow(int32_t flag) {
    gExitNow.store(flag);
}

void WTriggerBGAppTasks(void) {
    gBGAppTasksPending.store(1);
    if (SEM_ID wake = LoopWake())
        semGive(wake);
}

int32_t WSleep(int32_t ms) {
    PlatformTimeSpec t{ms / 1000, (ms % 1000) * 1000000};
    return PlatformNanoSleep(&t);
}

Wind_t** WRealWind(intptr_t code, int32_t mustExist) {
    Wind_t** w = code == wCURWIND ? gCurWind : code == wAPPWIND ? gWM.m_appWindow : AsWind(code);
    if (!w && mustExist) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "WRealWind(): NULL window";
        w = gWM.m_appWindow;
    }
    return w;
}

int32_t WSendEvent(WEvent* event) {
    Wind_t** w = WRealWind(event->who, 1);
    event->who = AsWord(w);
    if (w && (*w)->disposing) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
            << "WSendEvent to disposing window. event:" << DbgFmtWEvent(*event);
        return 0;
    }
    intptr_t what = event->what;
    if (gExitNow.load() && what != kWEvDestroyed && what != kWEvShutdown && what != kWEvDisposeInternals)
        return 0;
    if (what == kWEvProcCall) {
        auto proc = reinterpret_cast<WPostedProc>(event->data[0]);
        if (proc)
            proc(event->data[1], event->data[2], event->data[3], event->data[4]);
        return 0;
    }
    if (what == kWEvQuitNestedLoop) {
        if (gProxyRootLoop && gNestingLevel.load() == 1)
            WQuitNestedMainLoop();
        return 0;
    }
    if (!w)
        return 0;
    WEventProc proc = (*w)->eventProc;
    intptr_t refcon = (*w)->refcon;
    if (what > 0 && (*w)->hostPort) {
        unsigned char record[sizeof(void*) * 4] = {};
        WSetup(w, record);
        int32_t result = proc ? proc(event, refcon) : 0;
        WRestore(record);
        return result;
    }
    if (what == kWEvDeferred)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "WSetup not called for deferred events";
    return proc ? proc(event, refcon) : 0;
}

int32_t WDispatchEvent(WEvent* event) {
    Wind_t** w = WRealWind(event->who, 1);
    event->who = AsWord(w);
    if (w && (*w)->disposing)
        return 0;
    return WSendEvent(event);
}

void WPostQuitEvent(void) {
    WEvent e{};
    e.what = kWEvQuitRequest;
    e.who = wAPPWIND;
    WQueueEvent(&e, 1, kWindowManagerLoop);
}

Wind_t** WCreate(int32_t style, unsigned char const*, WEventProc proc, Rect const*, int32_t, int32_t,
                 intptr_t refcon) {
    auto w = reinterpret_cast<Wind_t**>(DSNewHClr(sizeof(Wind_t)));
    if (!w)
        return nullptr;
    (*w)->first = 0;
    (*w)->eventProc = proc;
    (*w)->refcon = refcon;
    (*w)->minusOne = -1;
    (*w)->style = style;
    if (style != kWStyleUnlisted) {
        (*w)->next = gWM.m_head;
        gWM.m_head = w;
    }
    return w;
}

void WDestroy(Wind_t** window) {
    // A second destroy would post a second disposal of the same record.
    if (!window || (*window)->disposing)
        return;
    if (gTrackLevel && window == gTrackWind)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "WDestroy called on tracking window.";
    if ((*window)->hostPort)
        WHide(window);
    WEvent e{};
    e.what = kWEvDestroyed;
    e.who = AsWord(window);
    WSendEvent(&e);
    PostDisposeEvent(window);
    (*window)->disposing = 1;
    (*window)->eventProc = nullptr;
    if ((*window)->style != kWStyleUnlisted)
        Unlink(window);
    (*window)->refcon = 0;
}

Wind_t** WSetEventProc(Wind_t** window, WEventProc proc) {
    Wind_t** w = WRealWind(AsWord(window), 1);
    if (w)
        (*w)->eventProc = proc;
    return w;
}

int32_t WGetStyle(Wind_t** window) {
    Wind_t** w = WRealWind(AsWord(window), 1);
    return w ? (*w)->style : 0;
}

void* WGetHostPort(Wind_t** window) {
    Wind_t** w = WRealWind(AsWord(window), 1);
    return w ? (*w)->hostPort : nullptr;
}

int32_t WindowManagerProc(WEvent* event, intptr_t) {
    if (event->what != kWEvDisposeInternals || !event->data[0])
        return 0;
    Wind_t** target = AsWind(event->data[0]);
    if ((*target)->setupCount < 1) {
        WPurgeWindowEvents(target);
        DisposeInternals(target);
    } else {
        PostDisposeEvent(target);
    }
    return 0;
}

WMgrCore* WMSetClientApp(void* object) {
    gWM.m_clientApp = object;
    return &gWM;
}

void WMClearClientApp(WMServer* wm) {
    if (wm != &gWM) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Bad Window Manager!";
        return;
    }
    gWM.m_clientApp = nullptr;
}

void WChainRecordInit(HWCH* record, Wind_t** window, intptr_t value) {
    record->window = window;
    record->one = 1;
    record->value = value;
    record->tag = kChainTag;
    record->previous = nullptr;
    if (window) {
        record->previous = (*window)->chain;
        (*window)->chain = record;
    }
}

bool WStartTimer(Wind_t** window, int32_t intervalMs, int32_t id) {
    return WStartTimerForLoop(window, intervalMs, id, 0);
}

bool WStartTimerForLoop(Wind_t** window, int32_t intervalMs, int32_t id, int32_t loopKind) {
    if (!window) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Passing NULL window is bad mojo!";
        return true;
    }
    if (!ThIsStartUpThread() && AsWord(window) != wAPPWIND)
        ReportNoText(__LINE__);
    ThMutexLock lock(gWTimerMutex);
    if (!gWTimerQ)
        return true;
    Wind_t** w = WRealWind(AsWord(window), 1);
    uint32_t fireTime = MilliSecs() + static_cast<uint32_t>(intervalMs);
    int32_t count = Timers()->count;
    for (int32_t i = 0; i < count; ++i)
        if (Timers()->entries[i].window == w && Timers()->entries[i].id == id)
            return false;
    int32_t at = count;
    while (at > 0 && MillisecCmp(Timers()->entries[at - 1].fireTime, fireTime) <= 0)
        --at;
    if (count % kTimerStep == 0 && DSSetHandleSize(gWTimerQ, TimerBytes(count + kTimerStep)) != mgNoErr) {
        ReportNoText(__LINE__);
        return true;
    }
    WTimerQRec* q = Timers();
    std::memmove(&q->entries[at + 1], &q->entries[at], static_cast<size_t>(count - at) * sizeof(WTimer));
    q->entries[at] = WTimer{w, fireTime, id, loopKind};
    ++q->count;
    if (at == q->count - 1)
        OccurAtTime(gWTimerOccurrence, fireTime);
    return true;
}

bool WKillTimer(Wind_t** window, int32_t id) {
    ThMutexLock lock(gWTimerMutex);
    if (!gWTimerQ)
        return false;
    Wind_t** w = WRealWind(AsWord(window), 1);
    WTimerQRec* q = Timers();
    for (int32_t i = q->count - 1; i >= 0; --i) {
        if (q->entries[i].window != w || (id != -1 && q->entries[i].id != id))
            continue;
        std::memmove(&q->entries[i], &q->entries[i + 1], static_cast<size_t>(q->count - i - 1) * sizeof(WTimer));
        --q->count;
        SetTimerOccurrence();
        return true;
    }
    return false;
}

void WKillAllTimers(Wind_t** window) {
    while (WKillTimer(window, -1)) {
    }
}

int32_t WCheckTimers(void) {
    // Re-arming the handler moves it to the caller's thread group.
    if (!ThIsStartUpThread()) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "WCheckTimers: refused off the user-interface thread";
        return 0;
    }
    int32_t fired = 0;
    {
        ThMutexLock lock(gWTimerMutex);
        if (!gWTimerQ)
            return 0;
        uint32_t now = MilliSecs();
        while (Timers()->count > 0) {
            WTimer due = Timers()->entries[Timers()->count - 1];
            if (MillisecCmp(due.fireTime, now) > 0)
                break;
            --Timers()->count;
            ++fired;
            ThMutexRelease(gWTimerMutex);
            PostTimerEvent(due);
            ThMutexAcquire(gWTimerMutex);
        }
    }
    OnOccurrence(gWTimerOH, 1);
    ThMutexLock lock(gWTimerMutex);
    if (gWTimerQ)
        SetTimerOccurrence();
    return fired;
}

unsigned char* WGetOSName(unsigned char* name) {
    static unsigned char const kName[] = "\x07VxWorks";
    if (name)
        std::memcpy(name, kName, sizeof kName - 1);
    return name;
}

unsigned char* WGetOSVersion(unsigned char* version) {
    if (version)
        CToPStr(getOSVersionString(), version);
    return version;
}

MgErr WWWOpenURLInBrowser(char const*) {
    return mgNotSupported;
}

void WNativeDialogSetup(void*) {}
void WNativeDialogRestore(void*) {}
void WNativeNonUIDialogSetup(void*) {}
void WNativeNonUIDialogRestore(void*) {}
void WRegisterHook(void*) {}
void WUnregisterHook(void*) {}
void WDrawGrowIcon(Wind_t**) {}

void WSetup(Wind_t**, void*) {}
void WRestore(void*) {}
void WHide(Wind_t**) {}
void* DRectRgn(Rect const*) {
    return nullptr;
}
void DDestroyRgn(void*) {}
void WQuitNestedMainLoop(void) {}

}  // extern "C"
