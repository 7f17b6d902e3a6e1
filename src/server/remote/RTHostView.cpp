#include "server/remote/RTHostView.h"

#include <map>
#include <memory>
#include <new>

#include "server/panel/EZBExtraDCOInfoList.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/RTConnection.h"

namespace {

std::map<DataSpace const*, RTDSHostBytes>& HostBytes() {
    static std::map<DataSpace const*, RTDSHostBytes> bytes;
    return bytes;
}

std::map<RTConnection*, std::unique_ptr<EZBExtraDCOInfoList>>& Lists() {
    static std::map<RTConnection*, std::unique_ptr<EZBExtraDCOInfoList>> lists;
    return lists;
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
    auto& lists = Lists();
    std::erase_if(lists, [](auto const& entry) { return !IsValidRTConnection(entry.first); });
    if (!IsValidRTConnection(conn))
        return nullptr;
    std::unique_ptr<EZBExtraDCOInfoList>& list = lists[conn];
    if (!list)
        list = std::make_unique<EZBExtraDCOInfoList>();
    return list.get();
}

MgErr RTGiveEmbeddedObserver(RTEmbConnection* conn, VirtualInstrument* vi, int32_t status) {
    auto* const observer = new (std::nothrow) RZBEmbeddedFPObserver(conn, vi);
    if (!observer)
        return mFullErr;
    observer->SetFPObserverStatus(status);
    SetLocalFPObserver(vi, observer);
    return mgNoErr;
}
