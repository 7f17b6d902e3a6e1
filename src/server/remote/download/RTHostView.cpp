#include "server/remote/download/RTHostView.h"

#include <map>
#include <new>
#include <vector>

#include "exec/dataspace/DataSpace.h"
#include "server/panel/EZBExtraDCOInfoList.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/paneldata/RTPanelTables.h"

namespace {

std::map<DataSpace const*, RTDSHostBytes>& HostBytes() {
    static std::map<DataSpace const*, RTDSHostBytes> bytes;
    return bytes;
}

}  // namespace

RTDSHostBytes& RTHostBytesOf(DataSpace const* ds) {
    return HostBytes()[ds];
}

void RTForgetHostBytes(DataSpace const* ds) {
    HostBytes().erase(ds);
}

int32_t RTHostBytesCount() {
    return static_cast<int32_t>(HostBytes().size());
}

EZBExtraDCOInfoList* RTExtraDCOList(RTConnection* conn) {
    return IsValidRTConnection(conn) ? &conn->extraDCOInfo : nullptr;
}

MgErr RTRememberCharts(RTConnection* conn, DataSpace* ds) {
    EZBExtraDCOInfoList* const list = RTExtraDCOList(conn);
    if (!list || !ds)
        return mgNoErr;
    std::vector<ExtraDCOEntry> const charts = ExtraDCOEntries(ds->Header());
    return list->Add(ds, charts.data(), static_cast<int32_t>(charts.size()));
}

MgErr RTGiveEmbeddedObserver(RTEmbConnection* conn, VirtualInstrument* vi, int32_t status) {
    auto* const observer = new (std::nothrow) RZBEmbeddedFPObserver(conn, vi);
    if (!observer)
        return mFullErr;
    observer->SetFPObserverStatus(status);
    SetLocalFPObserver(vi, observer);
    return mgNoErr;
}
