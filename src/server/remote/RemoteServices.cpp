#include "server/remote/RemoteServices.h"

#include <mutex>
#include <new>

#include "context/app/ContextServices.h"
#include "context/app/UnknownContext.h"
#include "context/app/ZBContext.h"
#include "context/execbehavior/ExecBehaviorServices.h"
#include "context/execbehavior/RTOpCodes.h"
#include "context/execbehavior/RTProtocol.h"
#include "diagram/calls/HiliteCommands.h"
#include "editor/StartupStepHooks.h"
#include "editor/appres/AppResFiles.h"
#include "editor/appres/PrefExchange.h"
#include "editor/base/MainEventServices.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/SingleStepQueue.h"
#include "panel/fpdata/FPDataHooks.h"
#include "linker/vihooks/VITestSet.h"
#include "project/aliases/DefaultMachineAliases.h"
#include "server/remote/RTDebugNotices.h"
#include "server/remote/RTHierReport.h"
#include "server/remote/RTProbeServices.h"
#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/remote/commands/RTAliases.h"
#include "server/remote/commands/RTCodeLibraries.h"
#include "server/remote/commands/RTCommandAction.h"
#include "server/remote/commands/RTCommandHooks.h"
#include "server/remote/commands/RTCommandRequests.h"
#include "server/remote/commands/RTDeferredCommand.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConfigKeys.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTEstablish.h"
#include "server/remote/connections/RTHostDebugsVI.h"
#include "server/remote/connections/RTListener.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "server/remote/connections/RTSingleStep.h"
#include "server/remote/download/RTDownload.h"
#include "server/remote/frontpanel/FrontPanelServices.h"
#include "server/remote/download/RTHostView.h"
#include "server/remote/download/RTRunEndNotices.h"
#include "server/remote/download/RTStateSenders.h"
#include "server/remote/download/RTVISignatures.h"
#include "server/remote/hostservices/RTCompileFolder.h"
#include "server/remote/hostservices/RTDependencyReports.h"
#include "server/remote/hostservices/RTErrorLog.h"
#include "server/remote/hostservices/RTExtCodeUnloading.h"
#include "server/remote/hostservices/RTHostRequests.h"
#include "server/remote/hostservices/RTObjRefRelease.h"
#include "server/remote/hostservices/RTTargetSettings.h"
#include "server/remote/hostservices/RTTargetStartup.h"
#include "server/remote/messages/RTBuildHooks.h"
#include "server/remote/paneldata/RTObserverNotices.h"
#include "server/remote/paneldata/RTPanelPack.h"
#include "server/remote/paneldata/RTPanelWaitNotices.h"
#include "server/remote/paneldata/RTVINotices.h"
#include "vi/VirtualInstrument.h"
#include "server/remote/paneldata/RemotePanelChartHistory.h"

namespace {

// Resume: the elements stopped by single-stepping go on.
void EmptySingleStepQueue(VirtualInstrument* vi) {
    DataSpace* const ds = vi ? vi->GetDataBlock() : nullptr;
    DSSingleStepEmptyIntoRunQ(ds ? ds->Header() : nullptr);
}

}  // namespace

void InstallRemoteServices() {
    ExecBehaviorServices& eb = GetExecBehaviorServices();
    eb.protocolInit = RTProtocolLayerInit;
    eb.protocolUnInit = RTProtocolLayerUnInit;
    eb.protocolDestroy = RTProtocolLayerDestroy;
    eb.rtProtocolDisconnect = RTProtocolDisconnect;
    eb.isValidRTConnection = [](RTEmbConnection const* conn) { return IsValidRTConnection(conn); };
    eb.initFPProtoServer = InitFPProtoServer;
    eb.viDigestValue = VIDigestValue;
    RTCommandHooks& commands = GetRTCommandHooks();
    commands.releaseAppRes = ReleaseAppResFile;
    commands.removeFromHiliteList = RemoveFromHiliteList;
    commands.disposeHiliteList = DisposeHiliteList;
    commands.setPTabCallFlags = SetPTabCallFlags;
    commands.emptySSQ = EmptySingleStepQueue;
    gRTSingleStepHooks.deQSingleStepFirst.store(DSSingleStepTakeFirst);
    gRTSingleStepHooks.emptySSQIntoRunQ.store(EmptySingleStepQueue);
    gRTAliasHooks.setMachineAlias.store([](std::string const& name, std::string const& value) {
        return WithDefaultMachineAliases(gUnknownZBContext ? *gUnknownZBContext : nullptr, [&](MachineAliases& table) {
            table.SetAlias(name, value);
            return MgErr{mgNoErr};
        });
    });
    GetRTActionHooks().establishAction = FPProtoSrvrEstablishAction;
    GetRTActionHooks().commandAction = RTEmbCommandAction;
    GetRTActionHooks().resumeSyncEntry = RTResumeSyncEntry;
    GetRTActionHooks().contextVICount = [](ZBContext* context) {
        std::lock_guard<std::recursive_mutex> hold(TestSetMutex());
        return static_cast<uint32_t>(TestSetCount(context));
    };
    GetStartupStepHooks().initHostTarget = RTTargetStartup;
    GetRTBuildHooks().getPrefsToSend = [](RTConnection* conn, UHandle* block) {
        return conn->context ? BuildPrefsBlock(conn->context->Config(), block) : MgErr{mgNoErr};
    };
    GetContextServices().isValidRTProtocol = IsValidRTProtocol;
    MainEventServices& me = GetMainEventServices();
    me.isValidRTProtocol = [](RTProtocol* protocol) { return IsValidRTProtocol(protocol); };
    me.rzbReadPendingMsges = [](RTProtocol* protocol, int32_t) { return StartHeaderRead(protocol); };
    me.rtProtocolDisconnect = [](RTProtocol* protocol, int32_t a, int32_t b) { RTProtocolDisconnect(protocol, a, b); };
    me.rzbFinishWriteToFifoQue = RZBFinishWriteToFifoQue;
    me.rzbScheduleRead = [](RTProtocol* protocol, intptr_t err) { RTReadDone(protocol, static_cast<MgErr>(err)); };
    me.rtDisconnectContext = [](ZBContext* context) { RTDisconnectContext(context); };
    me.rtEmbShutdown = [](ZBContext* context) { RTProtocolShutdown(context); };
    me.rtEmbDeferredCommandAction = RTEmbDeferredCommandAction;
    me.rtProcessPendingWrites = RTProcessPendingWrites;
    me.rtAnyPendingWrite = RTAnyPendingWrite;
    // The protocol's background work in the main loop: what its connections
    // can write now.
    me.rtProtocolBackground = RTProcessPendingWrites;
    me.rtLastActivity = RTLastProtocolActivity;
    me.rtPrepareProcessPaths = SetAppSearchPath;
    gFPDataHooks.rtSynchronize.store(RTSynchronize);
    me.ezbCfgInit = RTCfgInit;
    // The remote VI events of the user-interface thread, as the deferred
    // requests are handled; they carry no protocol.
    me.handleRemoteVIEvent = [](intptr_t opCode, intptr_t vi, intptr_t value, intptr_t seq, intptr_t word1,
                                intptr_t word2, intptr_t restart) {
        RTEmbDeferredCommandAction(opCode, vi, value, seq, word1, word2, restart, 0);
    };
    me.rtNotifyVISuspended = [](DataSpace* ds, int32_t word, QElement* element, int32_t wait) {
        RTNoticeExecPanel(kOpExecOpenFP, ds, word, element, wait);
    };
    me.rtNotifyVIResumed = [](DataSpace* ds, int32_t word, QElement* element, int32_t wait) {
        RTNoticeExecPanel(kOpExecCloseFP, ds, word, element, wait);
    };
    InstallChartHistoryServices();
    InstallMessageBuildServices();
    InstallErrorLogServices();
    InstallCodeLibraryServices();
    InstallTargetSettingsServices();
    InstallHostRequestServices();
    InstallObjRefReleaseServices();
    InstallExtCodeUnloadingServices();
    InstallCompileFolderServices();
    InstallDependencyReportServices();
    InstallRTHostNotices();
    InstallRTObserverNotices();
    InstallRTChannelLinkHooks();
    InstallRTHostDebugsVI();
    InstallRTHostViewHooks();
    InstallRTCommandExecHooks();
    InstallRTCommandDCOHooks();
    InstallRTRunEndNotices();
    InstallRTProbeServices();
    InstallRTDebugNotices();
    InstallRTVINotices();
    InstallRTHierReport();
    InstallFrontPanelServices();
    // A download's panel data goes straight into the values of the data space.
    gRTDownloadHooks.unpackPanelData.store([](DataSpace* ds, uint8_t const* data, int32_t size) {
        UHandle block = nullptr;
        if (!ds || size <= 0)
            return MgErr{mgNoErr};
        if (MgErr const err = DSNewHandleFromPtr(data, &block, static_cast<uint32_t>(size)))
            return err;
        MgErr const err = UnpackPanelData(ds->Header(), block, size, true);
        DSDisposeHandle(block);
        return err;
    });
    GetRTTargetStartupHooks().ensureObjRefMapping = [](int) {
        std::lock_guard<std::mutex> const hold(EZBObjRefMappingLock());
        if (!gEZBObjRefMapping)
            gEZBObjRefMapping = new (std::nothrow) RZBObjectReferenceMapping();
        return gEZBObjRefMapping != nullptr;
    };
}
