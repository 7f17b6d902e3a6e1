/*
 * Replaces entries of the live main event service table with stubs that append their own name to
 * one shared list, and drives the shell's event procedure on top of them. The stubs are generated
 * from the table's member pointers, so each takes its signature from its slot and needs no state
 * passed in. The fixture brings up the window manager first, then binds the event procedure and
 * filter, installs the stubs and empties the list. Tests then either hand an event straight to the
 * procedure or run the main loop, and look up the recorded calls by name. Teardown clears the
 * shared state before the window manager goes down.
 */
#include "editor/ShellTestSupport.h"

#include "editor/base/AppInfo.h"
#include "editor/events/EventFilter.h"
#include "editor/events/MainEventProc.h"
#include "exec/sched/ExecSystemTables.h"

namespace {

// Each member pointer gives a separate instantiation with its own static name. Returning a
// reference lets Record set the name that Recorded later reads.
template <auto Member>
char const*& HookName() {
    static char const* s_name = "";
    return s_name;
}

// A plain function pointer carries no context, so the template argument identifies the service.
// R() gives 0, false or null, and is also valid when R is void.
template <auto Member, class R, class... A>
R Recorded(A...) {
    ServiceCalls().push_back(HookName<Member>());
    return R();
}

// R and A are deduced from the slot, so a stub follows its service's signature without being
// written out.
template <auto Member, class R, class... A>
void Record(R (*&slot)(A...), char const* name) {
    HookName<Member>() = name;
    slot = &Recorded<Member, R, A...>;
}

// Needs a local named s that refers to the table. The recorded name is the member's exact
// spelling, which is what CallsOf must be given.
#define ZB_RECORD_SERVICE(member) Record<&MainEventServices::member>(s.member, #member)

}  // namespace

std::vector<std::string>& ServiceCalls() {
    static std::vector<std::string> s_calls;
    return s_calls;
}

void RecordAllServices() {
    // A reference, so the assignments change the table that the shell itself uses.
    MainEventServices& s = GetMainEventServices();
    ZB_RECORD_SERVICE(appServerInit);
    ZB_RECORD_SERVICE(setUpCodeGenSettings);
    ZB_RECORD_SERVICE(finishTopLevelVIRun);
    ZB_RECORD_SERVICE(settleVIRunState);
    ZB_RECORD_SERVICE(reportVIErrorStop);
    ZB_RECORD_SERVICE(updateVIExecStateAfterRun);
    ZB_RECORD_SERVICE(recoverDeferredDeallocation);
    ZB_RECORD_SERVICE(execDoResetCommand);
    ZB_RECORD_SERVICE(disposeProfileRecords);
    ZB_RECORD_SERVICE(execResetVI);
    ZB_RECORD_SERVICE(linkObjBuckets);
    ZB_RECORD_SERVICE(isValidVI);
    ZB_RECORD_SERVICE(setPurgeability);
    ZB_RECORD_SERVICE(purgeVI);
    ZB_RECORD_SERVICE(closeVI);
    ZB_RECORD_SERVICE(closeVINoisilyProc);
    ZB_RECORD_SERVICE(openStartupVIs);
    ZB_RECORD_SERVICE(getContextForCommand);
    ZB_RECORD_SERVICE(openInstrument);
    ZB_RECORD_SERVICE(locateVIFile);
    ZB_RECORD_SERVICE(loadUnderWay);
    ZB_RECORD_SERVICE(buildVIHierarchy);
    ZB_RECORD_SERVICE(processUpdateQueue);
    ZB_RECORD_SERVICE(flushDCOUpdateBatch);
    ZB_RECORD_SERVICE(hasBoundResourceFile);
    ZB_RECORD_SERVICE(archiveListDir);
    ZB_RECORD_SERVICE(fileInArchive);
    ZB_RECORD_SERVICE(debugNodeStopNotify);
    ZB_RECORD_SERVICE(debugVIStopNotify);
    ZB_RECORD_SERVICE(fppFindDialogConnection);
    ZB_RECORD_SERVICE(fppSuspendForDialog);
    ZB_RECORD_SERVICE(viHasRemotePanelObserver);
    ZB_RECORD_SERVICE(fppResumeFromDialog);
    ZB_RECORD_SERVICE(resolveConnectionID);
    ZB_RECORD_SERVICE(fppReadPendingMsgs);
    ZB_RECORD_SERVICE(fppWritePendingMsges);
    ZB_RECORD_SERVICE(handleRemoteVIEvent);
    ZB_RECORD_SERVICE(fppTimerTask);
    ZB_RECORD_SERVICE(cleanUPFPPConnections);
    ZB_RECORD_SERVICE(fppBackground);
    ZB_RECORD_SERVICE(rdFindVIConnection);
    ZB_RECORD_SERVICE(fpServerSendDebugOp);
    ZB_RECORD_SERVICE(rtNotifyVISuspended);
    ZB_RECORD_SERVICE(rtNotifyVIResumed);
    ZB_RECORD_SERVICE(rtSendVIRunNotice);
    ZB_RECORD_SERVICE(isValidRTProtocol);
    ZB_RECORD_SERVICE(rzbReadPendingMsges);
    ZB_RECORD_SERVICE(rtProtocolDisconnect);
    ZB_RECORD_SERVICE(rzbFinishWriteToFifoQue);
    ZB_RECORD_SERVICE(rzbScheduleRead);
    ZB_RECORD_SERVICE(rtEmbDeferredCommandAction);
    ZB_RECORD_SERVICE(rtSendVIStepNotice);
    ZB_RECORD_SERVICE(rdNotifyVIStep);
    ZB_RECORD_SERVICE(rtPrepareProcessPaths);
    ZB_RECORD_SERVICE(rdAttachLaunchedVIs);
    ZB_RECORD_SERVICE(rtEmbLaunchDone);
    ZB_RECORD_SERVICE(rtDisconnectContext);
    ZB_RECORD_SERVICE(rtEmbShutdown);
    ZB_RECORD_SERVICE(rtProtocolBackground);
    ZB_RECORD_SERVICE(rtLastActivity);
    ZB_RECORD_SERVICE(viRefDestroyMessage);
    ZB_RECORD_SERVICE(stopTCPServer);
    ZB_RECORD_SERVICE(stopWebServer);
    ZB_RECORD_SERVICE(viRefsInUse);
    ZB_RECORD_SERVICE(tcpServerHasConnections);
    ZB_RECORD_SERVICE(oneButtonAlert);
    ZB_RECORD_SERVICE(handleDZBSysCommand);
    ZB_RECORD_SERVICE(markContextQuitting);
}

int CallsOf(std::string const& name) {
    int n = 0;
    // Whole names are compared, so a call of closeVINoisilyProc does not count as one of closeVI.
    // Each match adds 1 through the bool.
    for (std::string const& call : ServiceCalls())
        n += call == name;
    return n;
}

void SetCallNesting(int32_t level) {
    GetExecSystemTables().internals[5] = level;
}

void ShellFixture::SetUp() {
    // The base comes first because the calls below need the window manager and its application
    // window.
    WindowFixture::SetUp();
    WSetEventProc(WAppWindow(), ZBMainEventProc);
    WSetEventFilter(ZBDefaultEventFilterProc);
    gAppInitialized.store(1);
    RecordAllServices();
    // The list outlives a test, so each one starts with it empty.
    ServiceCalls().clear();
    // What the base layer reported while it came up.
    m_reports.clear();
}

void ShellFixture::TearDown() {
    // Resets the whole table to its default entries, so no stub stays behind for tests outside
    // this fixture.
    GetMainEventServices() = {};
    ServiceCalls().clear();
    SetCallNesting(0);
    gAppInitialized.store(0);
    // SetUp does not touch this one; it is cleared in case a test left an error in it.
    gAppInitializeErr.store(0);
    WSetEventFilter(nullptr);
    WindowFixture::TearDown();
}

WEvent ShellFixture::Message(intptr_t number, std::initializer_list<intptr_t> args, intptr_t what) {
    // Zeroed first, so data entries without an argument read as 0. Message(5, {7, 8}) sets data[0]
    // to 5, data[1] to 7 and data[2] to 8; the caller keeps the arguments within the array.
    WEvent e{};
    e.what = what;
    e.who = wAPPWIND;
    e.data[0] = number;
    int i = 1;
    for (intptr_t a : args)
        e.data[i++] = a;
    return e;
}

void ShellFixture::Dispatch(WEvent event) {
    // Calls the procedure directly, past the queue and the filter; use Pump for events that should
    // go through the loop. The event is a copy, so changes made to it do not reach the caller.
    ZBMainEventProc(&event, 0);
}

int32_t ShellFixture::Queued() {
    int32_t count = 0, capacity = 0;
    // The call reports both sizes; the capacity is not used here.
    WEventQueueSizes(&count, &capacity);
    return count;
}

void ShellFixture::Pump(int passes) {
    for (int i = 0; i < passes; ++i)
        WMainLoop(0, 0);
}
