/*
 * Holds the one table of function pointers through which the shell reaches services of other
 * layers, and can list the entries still empty. Installers such as InstallVILifeServices and
 * InstallShellExecServices write into the table, and callers such as the timer handler and the
 * init steps read from it. Callers test an entry before using it where it may be empty.
 */
#include "editor/MainEventServices.h"

// Built on first use, so installers may call it at any time without caring about the order of
// static initialisation. The reference stays valid, and all callers share the same table.
MainEventServices& GetMainEventServices() {
    static MainEventServices s_services;
    return s_services;
}

// Reads the table as it is at the moment of the call, so it tells something useful only after the
// installers have run. The list is written by hand: a new member is reported only once it has a
// line here.
HookNames EmptyMainEventServices() {
    MainEventServices const& table = GetMainEventServices();
    HookCensus census("MainEventServices");
    // While this is empty, AppServerInit takes the server part as successful and still sets up the
    // internal commands.
    ZB_HOOK_ENTRY(census, table, appServerInit);
    // This entry and the next two are filled by InstallShellExecServices.
    ZB_HOOK_ENTRY(census, table, finishTopLevelVIRun);
    ZB_HOOK_ENTRY(census, table, settleVIRunState);
    ZB_HOOK_ENTRY(census, table, reportVIErrorStop);
    ZB_HOOK_ENTRY(census, table, updateVIExecStateAfterRun);
    ZB_HOOK_ENTRY(census, table, recoverDeferredDeallocation);
    ZB_HOOK_ENTRY(census, table, execDoResetCommand);
    ZB_HOOK_ENTRY(census, table, disposeProfileRecords);
    ZB_HOOK_ENTRY(census, table, execResetVI);
    // CloseContextVIs copes with an empty entry by passing null buckets on, and then closes
    // nothing.
    ZB_HOOK_ENTRY(census, table, linkObjBuckets);
    // From here to closeVINoisilyProc the entries come from InstallVILifeServices.
    ZB_HOOK_ENTRY(census, table, isValidVI);
    ZB_HOOK_ENTRY(census, table, setPurgeability);
    ZB_HOOK_ENTRY(census, table, purgeVI);
    ZB_HOOK_ENTRY(census, table, closeVI);
    ZB_HOOK_ENTRY(census, table, closeVINoisilyProc);
    ZB_HOOK_ENTRY(census, table, openStartupVIs);
    ZB_HOOK_ENTRY(census, table, getContextForCommand);
    ZB_HOOK_ENTRY(census, table, openInstrument);
    ZB_HOOK_ENTRY(census, table, locateVIFile);
    ZB_HOOK_ENTRY(census, table, loadUnderWay);
    ZB_HOOK_ENTRY(census, table, buildVIHierarchy);
    ZB_HOOK_ENTRY(census, table, processUpdateQueue);
    ZB_HOOK_ENTRY(census, table, flushDCOUpdateBatch);
    ZB_HOOK_ENTRY(census, table, hasBoundResourceFile);
    ZB_HOOK_ENTRY(census, table, archiveListDir);
    ZB_HOOK_ENTRY(census, table, fileInArchive);
    ZB_HOOK_ENTRY(census, table, debugNodeStopNotify);
    ZB_HOOK_ENTRY(census, table, debugVIStopNotify);
    ZB_HOOK_ENTRY(census, table, fppFindDialogConnection);
    ZB_HOOK_ENTRY(census, table, fppSuspendForDialog);
    ZB_HOOK_ENTRY(census, table, viHasRemotePanelObserver);
    ZB_HOOK_ENTRY(census, table, fppResumeFromDialog);
    ZB_HOOK_ENTRY(census, table, resolveConnectionID);
    ZB_HOOK_ENTRY(census, table, fppReadPendingMsgs);
    ZB_HOOK_ENTRY(census, table, fppWritePendingMsges);
    ZB_HOOK_ENTRY(census, table, handleRemoteVIEvent);
    // Run by the kTimerFPPTask timer, which passes over an empty entry.
    ZB_HOOK_ENTRY(census, table, fppTimerTask);
    ZB_HOOK_ENTRY(census, table, cleanUPFPPConnections);
    ZB_HOOK_ENTRY(census, table, fppBackground);
    ZB_HOOK_ENTRY(census, table, rdFindVIConnection);
    ZB_HOOK_ENTRY(census, table, fpServerSendDebugOp);
    ZB_HOOK_ENTRY(census, table, rtNotifyVISuspended);
    ZB_HOOK_ENTRY(census, table, rtNotifyVIResumed);
    ZB_HOOK_ENTRY(census, table, rtSendVIRunNotice);
    ZB_HOOK_ENTRY(census, table, isValidRTProtocol);
    ZB_HOOK_ENTRY(census, table, rzbReadPendingMsges);
    ZB_HOOK_ENTRY(census, table, rtProtocolDisconnect);
    ZB_HOOK_ENTRY(census, table, rzbFinishWriteToFifoQue);
    ZB_HOOK_ENTRY(census, table, rzbScheduleRead);
    ZB_HOOK_ENTRY(census, table, rtEmbDeferredCommandAction);
    ZB_HOOK_ENTRY(census, table, rtSendVIStepNotice);
    ZB_HOOK_ENTRY(census, table, rdNotifyVIStep);
    ZB_HOOK_ENTRY(census, table, rtPrepareProcessPaths);
    ZB_HOOK_ENTRY(census, table, rdAttachLaunchedVIs);
    ZB_HOOK_ENTRY(census, table, rtEmbLaunchDone);
    ZB_HOOK_ENTRY(census, table, rtDisconnectContext);
    ZB_HOOK_ENTRY(census, table, rtProtocolBackground);
    ZB_HOOK_ENTRY(census, table, rtLastActivity);
    ZB_HOOK_ENTRY(census, table, viRefDestroyMessage);
    ZB_HOOK_ENTRY(census, table, stopTCPServer);
    ZB_HOOK_ENTRY(census, table, stopWebServer);
    ZB_HOOK_ENTRY(census, table, viRefsInUse);
    ZB_HOOK_ENTRY(census, table, tcpServerHasConnections);
    ZB_HOOK_ENTRY(census, table, oneButtonAlert);
    ZB_HOOK_ENTRY(census, table, handleDZBSysCommand);
    ZB_HOOK_ENTRY(census, table, markContextQuitting);
    return census.Take();
}
