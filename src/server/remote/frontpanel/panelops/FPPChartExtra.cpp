#include "server/remote/frontpanel/panelops/FPPChartExtra.h"

#include <cstring>
#include <mutex>

#include "manager/report/DebugStream.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/panelops/FPPVIQueries.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/FPProtocol";
// An entry's head: int16 chart id, int16 word count.
constexpr size_t kEntryHead = 4;

int16_t Int16At(uint8_t const* p) {
    int16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The chart's entry in the table of count entries (size bytes): its words
// and their number, or null.
uint8_t* FindChartEntry(uint8_t* table, size_t size, int32_t count, int32_t chartId, int16_t* words) {
    size_t at = 0;
    for (int32_t e = 0; e < count && at + kEntryHead <= size; ++e) {
        *words = Int16At(table + at + 2);
        if (*words < 0)
            return nullptr;
        size_t const body = static_cast<size_t>(*words) * sizeof(int32_t);
        if (at + kEntryHead + body > size)
            return nullptr;
        if (Int16At(table + at) == chartId)
            return table + at + kEntryHead;
        at += kEntryHead + body;
    }
    return nullptr;
}

}  // namespace

void FPServerConnection::ClearChartExtraInfo(int32_t chartId, int32_t index, int32_t recordIndex) {
    FPVIRefRec const* const rec = VIRefRecAt(recordIndex);
    if (!rec || index < 0)
        return;
    int16_t words = 0;
    uint8_t* const entry = rec->extra ? FindChartEntry(*rec->extra, static_cast<size_t>(DSGetHandleSize(rec->extra)),
                                                       rec->extraCount, chartId, &words)
                                      : nullptr;
    if (!entry)
        return;
    if (index >= words) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
            << "FPServerConnection::ClearChartExtraInfo: couldn't find chart in ExtraDCOInfoTable.";
        return;
    }
    uint8_t* const word = entry + static_cast<size_t>(index) * sizeof(int32_t);
    std::memset(word, 0, sizeof(int32_t));
}

void FPPClearChartExtraInfo(VirtualInstrument* vi, int32_t chartId, int32_t index) {
    if (chartId < 0 || index < 0 || !VIIsServedLocally(vi))
        return;
    std::lock_guard<std::recursive_mutex> hold(ObserversListRights());
    for (FPObserver* o = vi->GetLocalObserver(); o; o = o->next) {
        auto* const conn = dynamic_cast<FPServerConnection*>(o->GetConnection());
        if (!conn || !o->IsRemotePanelObserver())
            continue;
        int32_t const record = conn->FindVIRefRecListEntryIdx(static_cast<VIReference_t>(o->GetVIRefS()));
        if (record >= 0)
            conn->ClearChartExtraInfo(chartId, index, record);
    }
}
