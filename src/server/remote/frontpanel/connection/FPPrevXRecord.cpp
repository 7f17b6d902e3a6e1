// The prev-x record of a VI reference a client was given: for each chart of
// the VI's data space an int16 object id, an int16 count n and n uint32
// values, the points of each display object already sent to the client
// (native order; the record never goes on the wire). It hangs off the
// reference's record in the connection's list and changes under the
// observer-list lock.
#include <climits>
#include <cstring>
#include <mutex>
#include <span>
#include <vector>

#include "manager/report/DebugStream.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/frontpanel/connection/FPConnection.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/FPProtocol";
// An entry's head: int16 chart id, int16 count.
constexpr size_t kEntryHead = 4;

int16_t Int16At(uint8_t const* p) {
    int16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint32_t WordAt(uint8_t const* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void PutWord(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, sizeof v);
}

size_t EntrySize(ExtraDCOEntry const& c) {
    return kEntryHead + sizeof(uint32_t) * static_cast<size_t>(c.n > 0 ? c.n : 0);
}

// The record of the charts, every value 0, into out (cleared, sized for it).
void WriteRecord(uint8_t* out, std::span<ExtraDCOEntry const> charts) {
    for (ExtraDCOEntry const& c : charts) {
        int16_t const n = c.n > 0 ? c.n : 0;
        std::memcpy(out, &c.dco, sizeof c.dco);
        std::memcpy(out + 2, &n, sizeof n);
        out += EntrySize(c);
    }
}

// The values of the chart's entry in a record of count entries (size bytes)
// and their number; null when no entry lying inside it has the id.
uint8_t* EntryValues(uint8_t* record, size_t size, int32_t count, int32_t chartId, int16_t* n) {
    size_t at = 0;
    for (int32_t e = 0; record && e < count && at + kEntryHead <= size; ++e) {
        int16_t const words = Int16At(record + at + 2);
        if (words < 0)
            return nullptr;
        size_t const body = static_cast<size_t>(words) * sizeof(uint32_t);
        if (at + kEntryHead + body > size)
            return nullptr;
        if (Int16At(record + at) == chartId) {
            *n = words;
            return record + at + kEntryHead;
        }
        at += kEntryHead + body;
    }
    return nullptr;
}

// The values of the chart in the record and their number, or null.
uint8_t* ValuesOf(FPVIRefRec const* rec, int32_t chartId, int16_t* n) {
    return rec && rec->extra ? EntryValues(*rec->extra, static_cast<size_t>(DSGetHandleSize(rec->extra)),
                                           rec->extraCount, chartId, n)
                             : nullptr;
}

// The same for the record of the reference; reported when there is none.
uint8_t* ValuesOf(FPServerConnection& conn, VIReference_t ref, int32_t chartId, int16_t* n) {
    uint8_t* const values = ValuesOf(conn.VIRefRecAt(conn.FindVIRefRecListEntryIdx(ref)), chartId, n);
    if (!values)
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "FPGetPrevXValues: could not find the chart in the dco info table";
    return values;
}

}  // namespace

MgErr FPServerConnection::MakePrevXRecord(VIReference_t ref, std::span<ExtraDCOEntry const> charts) {
    if (charts.empty())
        return mgNoErr;
    size_t size = 0;
    for (ExtraDCOEntry const& c : charts)
        size += EntrySize(c);
    if (size > INT32_MAX)
        return mFullErr;
    std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
    FPVIRefRec* const rec = VIRefRecAt(FindVIRefRecListEntryIdx(ref));
    if (!rec || rec->extra)
        return mgNoErr;
    UHandle const h = DSNewHClr(static_cast<uint32_t>(size));
    if (!h)
        return mFullErr;
    WriteRecord(*h, charts);
    rec->extra = h;
    rec->extraCount = static_cast<int32_t>(charts.size());
    return mgNoErr;
}

bool FPServerConnection::GetPrevXValues(VIReference_t ref, int32_t chartId, std::vector<uint32_t>* values) {
    values->clear();
    std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
    int16_t n = 0;
    uint8_t const* const at = ValuesOf(*this, ref, chartId, &n);
    if (!at)
        return false;
    for (int16_t i = 0; i < n; ++i)
        values->push_back(WordAt(at + sizeof(uint32_t) * static_cast<size_t>(i)));
    return true;
}

void FPServerConnection::PutPrevXValues(VIReference_t ref, int32_t chartId, std::vector<uint32_t> const& taken,
                                        std::vector<uint32_t> const& sent) {
    std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
    int16_t n = 0;
    uint8_t* const at = ValuesOf(VIRefRecAt(FindVIRefRecListEntryIdx(ref)), chartId, &n);
    for (size_t i = 0; at && i < static_cast<size_t>(n) && i < taken.size() && i < sent.size(); ++i) {
        uint8_t* const word = at + sizeof(uint32_t) * i;
        if (WordAt(word) == taken[i])
            PutWord(word, sent[i]);
    }
}

void FPServerConnection::ResetPrevXValue(VIReference_t ref, int32_t chartId, int32_t index) {
    std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
    int16_t n = 0;
    uint8_t* const at = ValuesOf(*this, ref, chartId, &n);
    if (at && index >= 0 && index < n)
        PutWord(at + sizeof(uint32_t) * static_cast<size_t>(index), 0);
}

void FPServerConnection::ClearChartExtraInfo(int32_t chartId, int32_t index, int32_t recordIndex) {
    std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
    int16_t words = 0;
    uint8_t* const entry = index >= 0 ? ValuesOf(VIRefRecAt(recordIndex), chartId, &words) : nullptr;
    if (!entry)
        return;
    if (index >= words) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
            << "FPServerConnection::ClearChartExtraInfo: couldn't find chart in ExtraDCOInfoTable.";
        return;
    }
    PutWord(entry + sizeof(uint32_t) * static_cast<size_t>(index), 0);
}
