// Windows and the user-interface loop of a target without a display: a list
// of window records, delivery of events to their event procedures, the loop
// that runs on the user-interface thread, window-manager timers and the
// nesting of loops.
#pragma once

#include <atomic>
#include <cstdint>

#include "manager/app/EventQueue.h"
#include "manager/report/DebugStream.h"
#include "manager/report/MgErr.h"

struct HWCH;
struct Rect;

// An event procedure, called with the event and the window's refcon.
typedef int32_t (*WEventProc)(WEvent* event, intptr_t refcon);

// Window styles the window manager looks at.
enum : int32_t {
    kWStyleUnlisted = 0x4000,  // exactly this style keeps a window out of the list
    kWStyleInternal = 0x2000,  // survives the first step of the teardown
    kWStylePersistent = 0x8000
};

// A window record, held in a handle (Wind_t**).
struct Wind_t {
    int32_t first;      // 0 at creation
    int32_t disposing;  // set by WDestroy: events to the window are refused
    int16_t setupCount;
    WEventProc eventProc;
    HWCH* chain;
    int32_t minusOne;  // -1 at creation
    Wind_t** next;     // in the window list
    int32_t style;
    intptr_t refcon;
    void* hostPort;  // the platform window; none on this target
    void* regions[2];
};

// A record of a window's chain, kept by the caller (usually on its stack).
struct HWCH {
    Wind_t** window;
    int32_t one;
    intptr_t value;
    uint32_t tag;  // "HWCH"
    HWCH* previous;
};

class WMServer {
public:
    virtual ~WMServer() = default;
    virtual bool IsValidWindow(Wind_t** window) const = 0;
};

class WMgrCore final : public WMServer {
public:
    bool IsValidWindow(Wind_t** window) const override;
    // The list head for a null parent; subwindows of a window do not exist here.
    Wind_t** FirstSubWindow(Wind_t** parent) const;

    int32_t m_first = 0;  // cleared at teardown
    Wind_t** m_head = nullptr;
    int32_t m_word = 0;
    int32_t m_flags = 0;  // bit 0x10 goes to the application's background work
    void* m_clientApp = nullptr;
    Wind_t** m_wmWindow = nullptr;
    Wind_t** m_appWindow = nullptr;
};

extern WMgrCore gWM;

// Loop state. Posts from any thread read the nesting level and mark
// background tasks pending, and the quit may come from any thread.
extern std::atomic<int32_t> gNestingLevel;
extern std::atomic<int32_t> gExitNow;
extern std::atomic<int32_t> gBGAppTasksPending;
extern int32_t gTrackLevel;  // 2 counts as one more loop level
extern Wind_t** gTrackWind;
extern int32_t gProxyRootLoop;
extern int32_t gStayInLoop;
extern int32_t gCPUHog;  // "accurateTimer"
extern Wind_t** gCurWind;
// The thread group whose occurrence handlers the loop runs: the group of the
// thread that initialised the window manager, the user-interface thread.
extern int32_t gMainThreadGroupIndex;

extern "C" {

// On the start-up thread, runs one nested pass of the user-interface loop
// (WMainLoop(0, arg)); elsewhere it does nothing.
void ThMsgPump(int32_t arg);

// loop 0: one pass; loop 1: until gExitNow is set. mayIdle: wait first (see
// WIdleWait) at most as long as the application's background work allows.
void WMainLoop(int32_t loop, int32_t mayIdle);
bool WIsAtRootLevel(void);
int32_t WGetLoopLevel(void);
bool WEventAvail(void);
void WDispatchQueuedEvents(void);
void WProxyRootLoop(int32_t enter, int32_t* savedNesting, int32_t* savedTrack, int32_t spare, void* setupRecord);
void WSetExitNow(int32_t flag);
// Marks background work pending and wakes the loop's idle wait; any thread.
void WTriggerBGAppTasks(void);
// Sleeps the calling thread; the sleep's result (-1 for a negative time).
int32_t WSleep(int32_t ms);

// Resolves wCURWIND and wAPPWIND; a null result with mustExist set is reported
// and gives the application window.
Wind_t** WRealWind(intptr_t code, int32_t mustExist);
// Delivers the event now, on the calling thread.
int32_t WSendEvent(WEvent* event);
int32_t WDispatchEvent(WEvent* event);
void WPostQuitEvent(void);
// The title, rectangle and the two words are not used on this target.
Wind_t** WCreate(int32_t style, unsigned char const* title, WEventProc proc, Rect const* rect, int32_t a,
                 int32_t b, intptr_t refcon);
void WDestroy(Wind_t** window);
Wind_t** WSetEventProc(Wind_t** window, WEventProc proc);
int32_t WGetStyle(Wind_t** window);
void* WGetHostPort(Wind_t** window);
int32_t WindowManagerProc(WEvent* event, intptr_t refcon);
WMgrCore* WMSetClientApp(void* object);
void WMClearClientApp(WMServer* wm);
void WChainRecordInit(HWCH* record, Wind_t** window, intptr_t value);

// One-shot timers that post a timer event (32) to their window.
bool WStartTimer(Wind_t** window, int32_t intervalMs, int32_t id);
// false when the window already runs a timer with that id.
bool WStartTimerForLoop(Wind_t** window, int32_t intervalMs, int32_t id, int32_t loopKind);
// Removes the soonest of the window's timers with that id (-1: any id).
bool WKillTimer(Wind_t** window, int32_t id);
void WKillAllTimers(Wind_t** window);
// Fires every due timer; how many came due.
int32_t WCheckTimers(void);

// Writes the Pascal string "VxWorks", which peers show; null gives null.
unsigned char* WGetOSName(unsigned char* name);
// Writes the operating system's version text as a Pascal string (cut to 255
// characters); null gives null.
unsigned char* WGetOSVersion(unsigned char* version);
// There is no browser here: 53.
MgErr WWWOpenURLInBrowser(char const* url);

// Drawing and set-up entry points of a system with a display; nothing to do here.
void WNativeDialogSetup(void* record);
void WNativeDialogRestore(void* record);
void WNativeNonUIDialogSetup(void* record);
void WNativeNonUIDialogRestore(void* record);
void WRegisterHook(void* hook);
void WUnregisterHook(void* hook);
void WDrawGrowIcon(Wind_t** window);
void WSetup(Wind_t** window, void* record);
void WRestore(void* record);
void WHide(Wind_t** window);
void* DRectRgn(Rect const* rect);
void DDestroyRgn(void* region);
void WQuitNestedMainLoop(void);

}  // extern "C"

// The application window, or null before the window manager starts.
Wind_t** WAppWindow();
// The longest the loop waits before a pass for the application's answer to WBackgroundImportant.
int32_t WIdleSleepTicks(int32_t importance);
// Waits at most ticks (0: not at all) for a wake: a post to the event queue, a
// handler of the loop's thread group firing (socket completions and due timers
// among them) or WTriggerBGAppTasks. A wake given while nobody waits ends the
// next wait at once. 1 when a wake came, 0 when the time ran out.
int32_t WIdleWait(int32_t ticks);

// Start and stop, called by the manager initialisation and teardown.
MgErr WInitTimers();
void WUninitTimers();
MgErr WMgrInit(int32_t argc, char** argv);
// First teardown step: the application's windows go.
void WMgrCloseAppWindows();
// Second teardown step: every window goes.
MgErr WMgrUninit();

// A window as reports write it, given the window or window code.
class DbgFmtWind final : public DbgFmtToDebugStream {
public:
    explicit DbgFmtWind(intptr_t window) : m_window(window) {}
    DebugStream& ToDebugStream(DebugStream& s) const override;

private:
    intptr_t m_window;
};

// An event as reports write it; nothing for code 0.
class DbgFmtWEvent final : public DbgFmtToDebugStream {
public:
    explicit DbgFmtWEvent(WEvent const& event) : m_event(event) {}
    DebugStream& ToDebugStream(DebugStream& s) const override;

private:
    WEvent const& m_event;
};
