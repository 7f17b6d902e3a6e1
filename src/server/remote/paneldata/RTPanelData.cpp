/*
 * Packs one DCO's value with its chart histories into a packet, and in the other direction writes
 * a user's new value into the data space and refreshes the panel. Building measures first, grows
 * the packet once, then writes value and histories in one pass, filling the entry table as the
 * lengths become known. The chart records stay locked from measuring to writing, so once measuring
 * has begun every way out has to release them. Both directions find the value through the same
 * type and address lookups. Clearing a history only sends notices.
 */
#include "server/remote/paneldata/RTPanelData.h"

#include <vector>

#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "data/arrays/ChartHistoryServices.h"
#include "data/flatten/FlattenEntryPoints.h"
#include "exec/dataspace/DataSpace.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "panel/fpdata/FPDCOView.h"
#include "panel/fpdata/TransferData.h"
#include "server/remote/paneldata/RTBlocks.h"
#include "server/remote/paneldata/RTChartHistory.h"
#include "server/remote/paneldata/RTPanelTables.h"
#include "server/remote/paneldata/RTVISenders.h"
#include "typedesc/container/TDArrayHandles.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtpaneldata";

DebugStream Report(int line, _DebugOutputLevel level) {
    return DebugStream(kSource, line, _rcsid_, level);
}

// The chart requests of the DCO's display objects; false when the DCO has
// no chart entry.
bool ChartRequests(DSHeader* ds, int32_t dco, uint32_t* prevX, int32_t prevXCount,
                   std::vector<ChartHistoryRequest>* out) {
    int32_t n = 0;
    ExtraDDORecord* const records = FindExtraDCOInfo(ds, dco, &n);
    if (!records)
        return false;
    DSTM const* const map = DataSpaceOf(ds)->TypeMap();
    for (int32_t j = 0; j < n; ++j) {
        ChartHistoryRequest req;
        req.record = ChartHistoryRecordAt(ds, records[j].recordOffset);
        req.eltType = TDRArrayBase(ArrayTDRFromHistoryTMI(map, records[j].typeIndex).GetTDImpPtr(), 1).GetEltTD();
        req.historyType = DSTypeMapEntry(ds, records[j].typeIndex);
        // The request keeps the address of the caller's slot, so the array must outlive it. With 3
        // records and prevXCount 2 the third request gets null.
        req.prevX = prevX && j < prevXCount ? reinterpret_cast<int32_t*>(prevX + j) : nullptr;
        out->push_back(req);
    }
    return true;
}

// Gives back the locks of a size pass that no write pass will follow; call it once per pass, and
// only for charts that were measured.
void ReleaseCharts(std::vector<ChartHistoryRequest> const& charts) {
    for (ChartHistoryRequest const& req : charts)
        GetStripChartHistory(req, nullptr, 0, nullptr, nullptr, false);
}

}  // namespace

MgErr BuildUpdateDCODisplayCore(DSHeader* ds, int32_t dco, UHandle packet, int32_t dataOffset, TDR const& dcoType,
                                bool withCharts, int32_t headerSize, uint32_t* prevX, int32_t prevXCount,
                                DCODisplayUpdate* out) {
    *out = DCODisplayUpdate{};
    // These cases return 0 like a success; packetSize still 0 is how the caller tells that nothing
    // was built.
    if (!ds || !packet || dataOffset == 0 || dcoType.IsEmpty() || headerSize < 0)
        return mgNoErr;
    TDR const valueType = DCOValueTypeOf(dcoType, "FinishUserUpdateDCODisplayCore: Bad flat TDR");
    void* const value = DCOValueAt(ds, dataOffset, valueType, valueType.DataSizeCore(0));
    if (!value)
        return mgNoErr;
    DataSpace* const space = DataSpaceOf(ds);
    int32_t const v = TransferFlatSizeTDR(valueType, value, kFlatFlagDisplayUpdate, space);
    std::vector<ChartHistoryRequest> charts;
    std::vector<int32_t> sizes;
    int64_t h = 0;
    if (withCharts) {
        // Collecting the requests takes no lock, so a return here leaves none behind.
        if (!ChartRequests(ds, dco, prevX, prevXCount, &charts)) {
            Report(__LINE__, kDWarn) << "index exceeds nExtraDCOInfoEntries";
            return mgNoErr;
        }
        for (ChartHistoryRequest const& req : charts) {
            // The chart's lock is held from here on, which keeps the measured size true until the
            // write.
            sizes.push_back(GetStripChartHistory(req, nullptr, 0, nullptr, nullptr, true));
            h += sizes.back();
        }
    }
    auto const n = static_cast<int32_t>(charts.size());
    int64_t const t = int64_t{kDDOEntrySize} * n;
    if (withCharts && (h <= 0 || n <= 0))
        Report(__LINE__, kDWarn) << "Building packet for chart but couldn't find any? nDDOs= " << n
                                 << ", ddoInfoTableSize= " << static_cast<int32_t>(t)
                                 << ", ddoInfoDataSize= " << static_cast<int32_t>(h);
    if (v < 1)
        Report(__LINE__, kDWarn) << "Building packet for kOpScheduleUpdateDCODisplay, but flat data size = 0?";
    // Summed in 64 bits so that the limit test below sees the true value. Header 40, one chart,
    // value 8 and history 100 give 40 + 12 + 8 + 100 = 160.
    int64_t const total = int64_t{headerSize} + t + (v > 0 ? v : 0) + h;
    int32_t size = 0;
    MgErr err = total > INT32_MAX ? mFullErr : EnsureHandleSize(packet, static_cast<int32_t>(total), &size);
    if (err) {
        ReleaseCharts(charts);
        return err;
    }
    uint8_t* const base = *packet;
    uint8_t* const end = base + total;
    // Skips the entry table, which is filled later: with header 40 and 2 charts the value starts
    // at byte 64.
    uint8_t* at = base + headerSize + t;
    at = TransferFlattenDataTDR(at, static_cast<uint32_t>(end - at), valueType, value, kFlatFlagDisplayUpdate, space,
                                &err);
    // Runs after a flattening error too: the null destination then writes no history but still
    // releases each chart's lock.
    for (int32_t j = 0; j < n; ++j) {
        int32_t points = 0;
        int32_t columns = 0;
        int32_t const room = static_cast<int32_t>(end - at);
        int32_t const written = GetStripChartHistory(charts[j], err ? nullptr : at, room, &points, &columns, false);
        uint8_t* const entry = base + headerSize + kDDOEntrySize * j;
        SetALong(entry, written);
        SetALong(entry + 4, points);
        SetALong(entry + 8, columns);
        at += written;
    }
    if (err)
        return err;
    // Taken from the bytes really written, so it can be below the size reserved.
    out->packetSize = static_cast<int32_t>(at - base);
    out->nDDOs = n;
    out->valueSize = v;
    out->payloadSize = out->packetSize - headerSize;
    return mgNoErr;
}

bool IsValidDataSpace(DSHeader* ds) {
    DataSpace* const space = DataSpaceOf(ds);
    auto const next = GetContextServices().nextVI;
    if (!space)
        return false;
    // Walks the VIs of every context, so the cost grows with their number; without the nextVI
    // service only each context's first VI is tested.
    for (ZBContext* context : ZBContextList().Items())
        for (VirtualInstrument* vi = context ? context->FirstVI() : nullptr; vi; vi = next ? next(vi) : nullptr)
            if (zb::fpdata::FindVIDataSpace(vi, space))
                return true;
    return false;
}

MgErr FinishUserUpdateDCODisplayCore(DSHeader* ds, UserUpdateWords const& words, UHandle body, int32_t bodySize,
                                     bool tellHost) {
    int64_t const skip = int64_t{kDDOEntrySize} * words.nDDOs;
    int32_t const have = body ? DSGetHandleSize(body) : 0;
    // Tested before the body is read: with 1 entry and valueLength 8 the body must hold 12 + 8 =
    // 20 bytes, and bodySize may not exceed the handle.
    if (words.nDDOs < 0 || words.valueLength < 0 || bodySize < 0 || bodySize > have ||
        skip + words.valueLength > bodySize) {
        Report(__LINE__, kDWarnInternal) << "FinishUserUpdateDCODisplayCore: lengths exceed the packet";
        return bogusError;
    }
    if (!IsValidDataSpace(ds))
        return mgNoErr;
    int32_t dataOffset = 0;
    TDR dcoType;
    if (FindFPDCOInfo(ds, words.dco, &dataOffset, &dcoType, nullptr))
        return mgNoErr;
    TDR const valueType = DCOValueTypeOf(dcoType, "FinishUserUpdateDCODisplayCore: Bad cluster");
    void* const value = DCOValueAt(ds, dataOffset, valueType, valueType.DataSizeCore(0));
    if (!value || valueType.IsEmpty())
        return bogusError;
    MgErr err = mgNoErr;
    UnFlattenDataTDR(*body, static_cast<int32_t>(skip), valueType, value, words.valueLength, 0,
                     DataSpaceOf(ds)->VI() ? DataSpaceOf(ds)->VI()->GetContext() : nullptr, kBigEndianizer, &err);
    // The entries are stepped over, not read; having some is reported but does not stop the
    // update.
    if (words.nDDOs != 0)
        Report(__LINE__, kDPrintf) << "FinishUserUpdateDCODisplay: unused DCO extra data?";
    if (err)
        return err;
    // Reached only when unflattening gave no error, so a failed one neither refreshes the panel
    // nor is sent to the host.
    zb::fpdata::UpdateDCOFromDS(ds, words.dco, 1);
    if (tellHost)
        RTSendDisplayUpdate(DataSpaceOf(ds)->VI(), words.dco);
    return mgNoErr;
}

bool HasFPObjectTable(DSHeader const* ds) {
    constexpr int32_t kFPTableOffset = 376;
    return ds && ds->dcoTableOffset >= kFPTableOffset;
}

void ClearChartHistoryOnHost(DSHeader* ds, int32_t dco, int32_t ddo) {
    if (DataSpace* const space = DataSpaceOf(ds))
        RTSendChartHistoryCleared(space->VI(), dco, ddo);
}

void ClearChartHistory(DSHeader* ds, int32_t dco, int32_t ddo) {
    ClearChartHistoryOnHost(ds, dco, ddo);
    auto const remotePanels = GetChartHistoryServices().fppChartHistoryCleared;
    if (DataSpace* const space = DataSpaceOf(ds); space && remotePanels)
        remotePanels(space->VI(), dco, ddo);
}
