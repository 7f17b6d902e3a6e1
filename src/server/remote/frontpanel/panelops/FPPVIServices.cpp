#include "server/remote/frontpanel/panelops/FPPVIServices.h"

#include <mutex>

#include "data/arrays/ChartHistoryServices.h"
#include "editor/vistate/VIStateNotices.h"
#include "execsupp/fileio/FileDialogs.h"
#include "exec/code/VIDebugHooks.h"
#include "exec/sched/ExecRunServices.h"
#include "exec/sched/VICodeVIServices.h"
#include "linker/vihooks/VILifeHooks.h"
#include "panel/fpdata/FPDataHooks.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/commands/RTCommandHooks.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/panelops/FPPDialogConnection.h"
#include "server/remote/frontpanel/panelops/FPPControl.h"
#include "server/remote/frontpanel/panelops/FPPVINotices.h"
#include "server/remote/frontpanel/panelops/FPPVIQueries.h"
#include "server/remote/paneldata/RTPanelTables.h"
#include "server/remote/paneldata/RTVINotices.h"

namespace {

// A chart record set up or released: both protocols told of it.
void ChartProtocolState(DSHeader* ds, uint32_t offset, int32_t create) {
    FPPNotifyStripChartRec(ds, offset, create);
    int32_t chart = 0;
    int32_t record = 0;
    if (FindChartRecordOwner(ds, offset, &chart, &record))
        RTNoticeInitDisposeStripChart(ds, chart, record, create);
}

bool DebuggedThroughConnection(Connection* conn) {
    auto* const fp = dynamic_cast<FPServerConnection*>(conn);
    return fp && fp->remoteDebug && !fp->IsClosing();
}

// A panel client controls the panel of the VI or of a caller, and no
// debugging client the VI: the client could not answer a file dialog.
bool FileDialogRefused(DSHeader* ds) {
    Connection* conn = nullptr;
    VirtualInstrument* shown = nullptr;
    if (!FPPFindDialogConnection(ds, &conn, &shown) || DebuggedThroughConnection(conn))
        return false;
    std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
    FPObserver* const controller = FPPFirstControllingObserver(static_cast<VirtualInstrument*>(ds->vi));
    return !controller || !DebuggedThroughConnection(controller->GetConnection());
}

}  // namespace

void InstallFPPVIOperations() {
    SetVINoticeSender(VINotice::kFPPNotifyVIStateChange,
                      [](VirtualInstrument* vi, intptr_t, intptr_t) { FPPNotifyVIStateChange(vi); });
    SetVINoticeSender(VINotice::kFPPNotifyVIIdle,
                      [](VirtualInstrument* vi, intptr_t old, intptr_t) { FPPNotifyVIIdle(vi, old); });
    SetVINoticeSender(VINotice::kFPPNotifyVIRunning,
                      [](VirtualInstrument* vi, intptr_t, intptr_t) { FPPNotifyVIRunning(vi); });
    SetVINoticeSender(VINotice::kFPPNotifyVIPaused,
                      [](VirtualInstrument* vi, intptr_t value, intptr_t) { FPPNotifyVIPaused(vi, value); });
    SetVINoticeSender(VINotice::kFPPSendVIStateMessage,
                      [](VirtualInstrument* vi, intptr_t, intptr_t) { FPPSendVIStateMessage(vi); });
    // A VI whose panel was open for running leaves debugging: its remote
    // panels learn its state.
    gExecDebugHooks.endPanelDebugging.store([](VirtualInstrument* vi) { FPPNotifyVIStateChange(vi); });
    GetRTCommandHooks().releaseControl = FPPReleaseControl;
    GetRTCommandHooks().panelsStateReset = [](VirtualInstrument* vi) { FPPNotifyVIStateReset(vi); };
    VILifeHooks& life = GetVILifeHooks();
    life.fppHasPanel.store([](VirtualInstrument* vi) -> int32_t { return FPPVIHasRemotePanel(vi) ? 1 : 0; });
    life.fppCloseRemotePanels.store([](VirtualInstrument* vi) { FPPCloseVIRemotePanels(vi); });
    gVICodeVIHooks.remotePanelClient.store(VIIsRemotePanelClient);
    gExecRunHooks.fppKeepsPanel.store(FPPVIHasRemotePanel);
    gFPDataHooks.fppSendActivity.store(FPPSendActivity);
    gFPDataHooks.chartProtocolState.store(ChartProtocolState);
    gFPDataHooks.fppObjectChanged.store([](DSHeader* ds, int32_t index) { FPPNotifyDCOChanged(ds, index); });
    gFPDataHooks.fppObjectUpdated.store([](DSHeader* ds, int32_t index) { FPPNotifyDCOUpdate(ds, index); });
    gRemotePanelFileDialogRefusal.store(FileDialogRefused);
    GetChartHistoryServices().fppChartHistoryCleared = [](VirtualInstrument* vi, int32_t object, int32_t chart) {
        FPPChartHistoryCleared(vi, object, chart);
    };
}
