#include "editor/events/QuitHandling.h"

#include <vector>

#include "context/app/UnknownContext.h"
#include "context/app/ZBContext.h"
#include "editor/base/AppState.h"
#include "editor/base/ExecRecordAccess.h"
#include "editor/base/MainEventServices.h"
#include "editor/events/EventPosting.h"
#include "editor/events/ModuleEntry.h"
#include "exec/kernel/ExecKernel.h"
#include "linker/LinkerServices.h"
#include "manager/app/WindowManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/HObjList.h"

static const char _rcsid_[] = "";

ZBQuitState gAppExiting;

namespace {

constexpr char kModule[] = "editor/quit";
constexpr MgErr kNotListed = 42;

UHandle gQuitNotificationList = nullptr;
Occurrence gQuitAbortedOcc = 0;

MainEventServices const& S() {
    return GetMainEventServices();
}

// The quitting field is 1 only while an attempt runs: the attempt that set
// it puts it back however it ends.
class QuitAttempt {
public:
    QuitAttempt() : m_remembered(gAppExiting.quitting) {
        if (m_remembered != 1)
            Reset(1);
    }
    ~QuitAttempt() {
        if (gAppExiting.quitting != m_remembered)
            Reset(m_remembered);
    }
    QuitAttempt(QuitAttempt const&) = delete;
    QuitAttempt& operator=(QuitAttempt const&) = delete;

private:
    static void Reset(int32_t quitting) {
        gAppExiting.responseReported = 0;
        gAppExiting.response = 2;
        gAppExiting.quitting = quitting;
    }
    int32_t m_remembered;
};

bool FireQuitNotifications() {
    if (!gQuitNotificationList || HObjListData(gQuitNotificationList)->count == 0)
        return false;
    std::vector<Occurrence> listed;
    for (int32_t i = 0; i < HObjListData(gQuitNotificationList)->count; ++i)
        listed.push_back(static_cast<Occurrence>(reinterpret_cast<uintptr_t>(HObjListEntries(gQuitNotificationList)[i])));
    for (Occurrence occurrence : listed)
        Occur(occurrence);
    return true;
}

// Inside a synchronous VI call: its data space is reset and the quit waits
// until the call has returned.
void DeferBehindSyncCall() {
    QElement* element = CurrentSyncCallElement();
    if (!element)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "no syncCallQE but CallInstr nested";
    else if (S().execResetVI)
        S().execResetVI(ElementDataSpace(element), 0);
    PostQuitUserProc();
}

void StopServers() {
    if (S().stopTCPServer)
        S().stopTCPServer();
    if (S().cleanUPFPPConnections)
        S().cleanUPFPPConnections();
    if (S().stopWebServer)
        S().stopWebServer();
}

void HandToProxyRootLoop() {
    WEvent event{};
    event.what = kWEvQuitNestedLoop;
    event.who = wAPPWIND;
    WPostEvent(&event, 1, 1);
    WPostUserProc(QuitUserProc, 1, 0, 0, 0, 0, 0, 1, nullptr);
}

void CloseOrRefuse() {
    if (CleanUpTestSet(1, 0, nullptr) != mgNoErr) {
        if (gQuitAbortedOcc)
            Occur(gQuitAbortedOcc);
        return;
    }
    if (S().markContextQuitting)
        for (ZBContext* context : std::vector<ZBContext*>(ZBContextList().Items()))
            S().markContextQuitting(context);
    WQuit();
}

}  // namespace

ZBQuitState::~ZBQuitState() {
    quitting = 0;
    responseReported = 0;
    response = 2;
}

int32_t ZBQuitTimeUserResponseForRunningVIs(ZBQuitState* state, int32_t* response, int32_t set) {
    if (!response) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "userResponse parm can not be NULL When calling ZBQuitTimeUserResponseForRunningVIs";
        return 0;
    }
    if (!state)
        return 0;
    if (!set) {
        if (!state->quitting || !state->responseReported)
            return 0;
        *response = state->response;
        return 1;
    }
    if (!state->quitting) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "ZBQuitTimeUserResponseForRunningVIs should only be called when ZB is quitting";
        return 0;
    }
    if (state->responseReported)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "User's response about running VI is already reported once";
    state->responseReported = 1;
    state->response = *response;
    return 1;
}

void HandleQuitEvent() {
    if (WIsAtRootLevel() && gTrackLevel == 0 && CallInstrNesting() == 0)
        DoQuitExit(0, 0);
    else
        WPostQuitEvent();
}

void DoQuitExit(int32_t, int32_t) {
    QuitAttempt attempt;
    if (S().rtDisconnectContext && gUnknownZBContext && *gUnknownZBContext)
        S().rtDisconnectContext(*gUnknownZBContext);
    if (FireQuitNotifications())
        return;
    if (CallInstrNesting() > 0) {
        DeferBehindSyncCall();
        return;
    }
    StopServers();
    if (gProxyRootLoop) {
        HandToProxyRootLoop();
        return;
    }
    CloseOrRefuse();
}

int32_t QuitUserProc(intptr_t, intptr_t, intptr_t, intptr_t) {
    if (CurrentlyInExec())
        PostQuitUserProc();
    else
        DoQuitExit(0, 0);
    return 0;
}

void PostQuitUserProc() {
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "Posted Quit Message";
    WPostUserProc(QuitUserProc, 1, 1, 0, 0, 0, 0, 0, nullptr);
}

int32_t IsAppQuitting() {
    return gAppExiting.quitting;
}

MgErr InstallQuitNotification(Occurrence occurrence, int32_t install, Occurrence* abortedOut) {
    if (!gQuitAbortedOcc)
        gQuitAbortedOcc = AllocOccur();
    if (!gQuitNotificationList)
        gQuitNotificationList = DSNewHClr(kHObjListHeader);
    if (!gQuitNotificationList)
        return mFullErr;
    if (abortedOut)
        *abortedOut = gQuitAbortedOcc;
    void* const entry = reinterpret_cast<void*>(static_cast<uintptr_t>(occurrence));
    if (install)
        return HObjListInsert(gQuitNotificationList, entry, 0);
    return HObjListSearchDelete(gQuitNotificationList, entry) ? MgErr{mgNoErr} : kNotListed;
}

void DisposeQuitNotifications() {
    DSDisposeHandle(gQuitNotificationList);
    gQuitNotificationList = nullptr;
    if (gQuitAbortedOcc)
        DeallocOccur(gQuitAbortedOcc);
    gQuitAbortedOcc = 0;
}
