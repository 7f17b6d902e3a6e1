#include "server/remote/RTHostView.h"

#include <map>
#include <new>

#include "exec/dataspace/DataSpace.h"
#include "server/panel/EZBExtraDCOInfoList.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/RTCommandHooks.h"
#include "server/remote/RTConnection.h"
#include "server/remote/RTVISenders.h"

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

MgErr RTGiveEmbeddedObserver(RTEmbConnection* conn, VirtualInstrument* vi, int32_t status) {
    auto* const observer = new (std::nothrow) RZBEmbeddedFPObserver(conn, vi);
    if (!observer)
        return mFullErr;
    observer->SetFPObserverStatus(status);
    SetLocalFPObserver(vi, observer);
    return mgNoErr;
}

void InstallRTHostViewHooks() {
    RTCommandHooks& hooks = GetRTCommandHooks();
    hooks.setDataSpaceByte = [](DataSpace* ds, RTDSByte which, uint8_t value) {
        if (!ds)
            return;
        RTDSHostBytes& bytes = RTHostBytesOf(ds);
        switch (which) {
        case RTDSByte::windowOpen: ds->Life().hostWindowOpen = value; break;
        case RTDSByte::logging: bytes.logging = value; break;
        case RTDSByte::window: bytes.window = value; break;
        case RTDSByte::suspend: bytes.suspend = value; break;
        }
    };
    hooks.scheduleDCOUpdate = [](VirtualInstrument* vi, int32_t index) { RTSendRequestedDisplayUpdate(vi, index); };
    hooks.clearChartHistory = [](VirtualInstrument* vi, int32_t object, int32_t chart) {
        RTSendChartHistoryCleared(vi, object, chart);
    };
}
