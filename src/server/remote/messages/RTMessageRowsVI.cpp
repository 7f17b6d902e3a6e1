// The builder rows that read the VI and its data space.
#include <cstddef>
#include <cstring>
#include <iterator>

#include "context/execbehavior/RTOpCodes.h"
#include "data/flatten/FlattenEntryPoints.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecAtomics.h"
#include "linker/vihooks/VILifeHooks.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "manager/report/ThMutex.h"
#include "panel/fpdata/ChartRecords.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/messages/RTBuildHooks.h"
#include "server/remote/messages/RTMessageRows.h"
#include "server/remote/paneldata/RTPanelData.h"
#include "server/remote/paneldata/RTPanelTables.h"
#include "typedesc/container/TDArrayHandles.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtbuildpacket";

// The data-space header bytes of kOpSetVIState (header 56 to 63) and of
// the VI state block (eight u16 at tail 18 to 32).
constexpr size_t kSetVIStateBytes[] = {
    offsetof(DSHeader, retryRequested), offsetof(DSHeader, callSiteFlagged), offsetof(DSHeader, callerHolds),
    offsetof(DSHeader, startedFromTop), offsetof(DSHeader, panelActivity),   offsetof(DSHeader, panelActivity) + 2,
    offsetof(DSHeader, resetMarker),    offsetof(DSHeader, resetState)};
constexpr size_t kVIStateBytes[] = {
    offsetof(DSHeader, retryRequested), offsetof(DSHeader, callSiteFlagged), offsetof(DSHeader, panelOptions),
    offsetof(DSHeader, panelTestPending), offsetof(DSHeader, callerHolds),   offsetof(DSHeader, initialized),
    offsetof(DSHeader, panelActivity) + 2, offsetof(DSHeader, debugFlags)};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(kSetVIStateBytes[0] == 26 && kSetVIStateBytes[3] == 32 && kSetVIStateBytes[5] == 35 &&
              kSetVIStateBytes[7] == 41 && kVIStateBytes[2] == 28 && kVIStateBytes[7] == 38);
#endif

// Read while the VI's execution thread may change it.
uint8_t HeaderByte(DSHeader const* ds, size_t offset) {
    return RelaxedLoad(reinterpret_cast<uint8_t const*>(ds)[offset]);
}

constexpr uint32_t kExecStateMask = 0xF;
constexpr uint32_t kExecStateBusy = 0x2 | 0x4 | 0x8;
constexpr uint32_t kInstrStateRunMark = 0x80000;
constexpr uint32_t kInstrStateRecords = 0x40 | 0x80;
constexpr int32_t kHiliteRecordWords = 3;

// VI state block offsets.
enum : size_t {
    kStateInstr = 0,
    kStateExec = 4,
    kStateReserved = 8,
    kStateRunCount = 12,
    kStateBytes = 18,
    kStateNewErrors = 35,
    kStateWord212 = 36,
    kStateName = 40,
    kStateHiliteCount = 296,
    kStateHilite = 300,
};

int32_t HiliteCount(DSHeader const* ds) {
    return ds->tableA && ds->tableACount > 0 ? ds->tableACount : 0;
}

// The 12-byte records of the data space's highlight table.
int32_t HiliteRecordCount(DSHeader const* ds) {
    return ds->highlightTable && ds->cloneCount >= 0 ? ds->cloneCount + 3 : 0;
}

uint32_t HostChannelOfDS(RTBuild const& b, uintptr_t dsWord) {
    auto const* const ds = reinterpret_cast<DSHeader const*>(dsWord);
    VirtualInstrument* const vi = ds ? static_cast<VirtualInstrument*>(ds->vi) : nullptr;
    auto const channel = GetRTChannelHooks().ezbChannel;
    void* const link = vi ? vi->GetLinkObj() : nullptr;
    ChanInfo const* const chan =
        link && channel && b.conn ? FindChannel(b.conn->m_zbCntxPtr, channel(link)) : nullptr;
    return chan ? chan->remoteChannelID : 0;
}

// The probe value of 1186 and 1218: the shape of an array, nothing for a
// substring, else the value flattened. 1 when nothing is built.
MgErr BuildProbeValue(RTBuild& b, void* data, TDR const& type, int32_t probe) {
    if (!data || type.IsEmpty() || probe <= 0 || type.IsSubStringOnly())
        return mgArgErr;
    MgErr err = mgNoErr;
    if (type.IsArrayBase()) {
        int32_t const dims = TDRArrayBase(type.GetTDImpPtr(), 1).GetNumDims();
        auto const h = *static_cast<DSHandle*>(data);
        if (type.IsSubArrayOnly() || !h || !*h || dims <= 0 || DSGetHandleSize(h) < 4 * dims)
            return mgArgErr;
        err = b.AllocTail(4 + 4 * dims);
        if (err)
            return err;
        b.SetT(0, static_cast<uint32_t>(dims));
        for (int32_t i = 0; i < dims; ++i)
            b.SetT(4 + 4 * static_cast<size_t>(i), static_cast<uint32_t>(reinterpret_cast<int32_t const*>(*h)[i]));
    } else {
        int32_t const size = FlatSizeTDR(type, data, 0);
        err = b.AllocTail(size);
        if (err)
            return err;
        FlattenDataTDR(b.Tail(), static_cast<uint32_t>(size), type, data, 0, &err);
        if (err)
            return err;
    }
    b.SetH(36, static_cast<uint32_t>(probe));
    b.SetH(40, static_cast<uint32_t>(b.tailSz));
    b.SetH(44, 0);
    return mgNoErr;
}

MgErr ProbeRow(RTBuild& b, int32_t probe, bool afterProbe) {
    if (!b.ds) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "RTEmbConnection::BuildPacket: kOpAutoProbeVal: dsp == NULL";
        probe = 0;
    }
    auto const find = GetRTBuildHooks().findProbeValue;
    void* data = nullptr;
    TDR type;
    // The acknowledgement of a host's request goes out without a value
    // rather than not at all, so that the host is not left waiting.
    MgErr const noValue = afterProbe ? mgNoErr : mgArgErr;
    if (!b.ds || !find)
        return noValue;
    ThMutex const rights = b.ds->viEntry.dsRights;
    if (rights)
        ThMutexAcquire(rights);
    MgErr const err = find(b.ds, probe, afterProbe, &data, &type) ? BuildProbeValue(b, data, type, probe) : noValue;
    if (rights)
        ThMutexRelease(rights);
    return err;
}

}  // namespace

MgErr BuildSetVIState(RTBuild& b) {
    if (!b.ds || !b.vi)
        return mgNoErr;
    b.SetH(36, b.vi->GetVIInstrState());
    b.SetH(40, b.vi->GetExecState() & kExecStateMask);
    for (size_t i = 0; i < std::size(kSetVIStateBytes); ++i)
        b.Header()[56 + i] = HeaderByte(b.ds, kSetVIStateBytes[i]);
    return mgNoErr;
}

MgErr BuildClearChartHistory(RTBuild& b) {
    if (!b.ds)
        return mgArgErr;
    auto const dco = static_cast<int32_t>(b.P(1));
    auto const ddo = static_cast<int32_t>(b.P(2));
    int32_t n = 0;
    ExtraDDORecord const* const records = FindExtraDCOInfo(b.ds, dco, &n);
    if (!records || ddo < 0 || ddo >= n)
        return mgArgErr;
    zb::fpdata::UpdateChartHistoryRecord(b.ds, dco);
    if (ProtectedStripChartRec* const rec = ChartHistoryRecordAt(b.ds, records[ddo].recordOffset)) {
        if (rec->mutex)
            ThMutexAcquire(rec->mutex);
        rec->history.total = rec->history.filled = rec->history.next = 0;
        if (rec->mutex)
            ThMutexRelease(rec->mutex);
    }
    b.conn->ResetPreviousXValue(DataSpaceOf(b.ds), dco, ddo);
    b.SetH(36, static_cast<uint32_t>(dco));
    b.SetH(40, static_cast<uint32_t>(ddo));
    return mgNoErr;
}

MgErr BuildDisplayUpdate(RTBuild& b) {
    auto const channel = GetRTChannelHooks().ezbChannel;
    if (!b.ds || !b.vi || !b.linkObj || !channel || !channel(b.linkObj))
        return mgArgErr;
    auto const dco = static_cast<int32_t>(b.P(1));
    int32_t dataOffset = 0;
    int32_t chartFlag = 0;
    TDR type;
    if (FindFPDCOInfo(b.ds, dco, &dataOffset, &type, &chartFlag))
        return mgArgErr;
    uint32_t* prevX = nullptr;
    int32_t prevXCount = 0;
    if (chartFlag && !b.conn->GetPreviousXValues(DataSpaceOf(b.ds), dco, &prevX) && prevX)
        FindExtraDCOInfo(b.ds, dco, &prevXCount);
    DCODisplayUpdate update;
    MgErr const err = BuildUpdateDCODisplayCore(b.ds, dco, b.packet, dataOffset, type, chartFlag != 0, 100, prevX,
                                                prevX ? prevXCount : 0, &update);
    if (err)
        return err;
    if (update.packetSize == 0)
        return mgArgErr;
    b.SetH(36, static_cast<uint32_t>(dco));
    b.SetH(40, static_cast<uint32_t>(update.valueSize));
    b.SetH(44, static_cast<uint32_t>(update.nDDOs));
    b.tailSz = update.payloadSize;
    return mgNoErr;
}

MgErr BuildVIState(RTBuild& b) {
    // The host waits for its attach answer: without a VI it is the header alone.
    if (b.msg->opCode == kOpAttachAck && !b.vi)
        return mgNoErr;
    if (!b.ds || !b.vi)
        return mgArgErr;
    int32_t const n = HiliteCount(b.ds);
    bool const records = b.msg->opCode == kOpAttachAck && (b.vi->GetVIInstrState() & kInstrStateRecords);
    ThMutex const rights = b.ds->viEntry.dsRights;
    if (records && rights)
        ThMutexAcquire(rights);
    int32_t const m = records ? HiliteRecordCount(b.ds) : 0;
    MgErr err = b.AllocTail(kStateHilite + n + 4 + 4 * kHiliteRecordWords * m);
    if (!err) {
        uint32_t const exec = b.vi->GetExecState();
        uint32_t instr = b.vi->GetVIInstrState();
        if (exec & kExecStateBusy)
            instr &= ~kInstrStateRunMark;
        b.SetT(kStateInstr, instr);
        b.SetT(kStateExec, exec & kExecStateMask);
        b.SetT(kStateReserved, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(b.vi->GetReserveCount()))));
        b.SetT(kStateRunCount, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(RelaxedLoad(b.ds->runCounter)))));
        for (size_t i = 0; i < std::size(kVIStateBytes); ++i)
            SetAWord(b.Tail() + kStateBytes + 2 * i, HeaderByte(b.ds, kVIStateBytes[i]));
        auto const logged = GetRTBuildHooks().ezbHasLoggedErrors;
        b.Tail()[kStateNewErrors] = logged && logged() > 0 ? 1 : 0;
        b.SetT(kStateWord212, b.ds->reserved212);
        unsigned char const* const name = b.vi->Identity().GetQualifiedPName();
        if (name)
            std::memcpy(b.Tail() + kStateName, name, static_cast<size_t>(name[0]) + 1);
        b.SetT(kStateHiliteCount, static_cast<uint32_t>(n));
        auto const* const flags = static_cast<uint32_t const*>(b.ds->tableA);
        for (int32_t i = 0; i < n; ++i)
            b.Tail()[kStateHilite + i] = static_cast<uint8_t>(flags[i]);
        b.SetT(kStateHilite + static_cast<size_t>(n), static_cast<uint32_t>(m));
        for (int32_t i = 0; i < kHiliteRecordWords * m; ++i)
            b.SetT(kStateHilite + static_cast<size_t>(n) + 4 + 4 * static_cast<size_t>(i), b.ds->highlightTable[i]);
    }
    if (records && rights)
        ThMutexRelease(rights);
    return err;
}

MgErr BuildCallerChannels(RTBuild& b) {
    b.SetH(36, HostChannelOfDS(b, b.P(1)));
    b.SetH(40, HostChannelOfDS(b, b.P(2)));
    b.SetH(44, static_cast<uint32_t>(b.P(3)));
    return mgNoErr;
}

MgErr BuildIncDecReservedCount(RTBuild& b) {
    if (!b.ds)
        return mgArgErr;
    SetAWord(b.Header() + 52, b.P(1) ? 1 : -1);
    return mgNoErr;
}

MgErr BuildAutoProbeValue(RTBuild& b) {
    return ProbeRow(b, static_cast<int32_t>(b.P(1)), false);
}

MgErr BuildAfterProbeValue(RTBuild& b) {
    return ProbeRow(b, static_cast<int32_t>(b.msg->result), true);
}

MgErr BuildHiliteFlags(RTBuild& b) {
    int32_t const n = b.ds ? HiliteCount(b.ds) : 0;
    MgErr const err = b.AllocTail(4 * n);
    auto const* const flags = n ? static_cast<uint32_t const*>(b.ds->tableA) : nullptr;
    for (int32_t i = 0; !err && i < n; ++i)
        b.SetT(4 * static_cast<size_t>(i), flags[i]);
    return err;
}

MgErr BuildVIHasReferences(RTBuild& b) {
    int32_t const refs = b.ds && b.vi ? VIHasReferences(b.vi) : 0;
    b.SetH(24, refs > 0 ? static_cast<uint32_t>(refs) : 0);
    return mgNoErr;
}

MgErr BuildInsertSubPanelVI(RTBuild& b) {
    auto* const inserted = reinterpret_cast<VirtualInstrument*>(b.P(1));
    auto const object = static_cast<uint32_t>(b.P(2));
    LStr const* const name = inserted ? inserted->Identity().GetQualifiedName() : nullptr;
    if (!name)
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "InsertSubPanelVI: the VI has no qualified name";
    int32_t index = -1;
    int32_t const count = b.ds ? static_cast<int32_t>(b.ds->infoWord168) : 0;
    auto const* const table = count > 0 ? static_cast<uint32_t const*>(DSAddress(b.ds, b.ds->infoDataOffset,
                                                                                  int64_t{count} * 8))
                                        : nullptr;
    for (int32_t i = 0; table && i < count && index < 0; ++i)
        if (table[2 * i + 1] == object)
            index = i;
    if (index < 0)
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "This subpanel isn't in the special-DDO table";
    int32_t const length = name ? name->cnt : 0;
    MgErr const err = b.AllocTail(8 + length);
    if (err)
        return err;
    b.SetT(0, static_cast<uint32_t>(index));
    b.SetT(4, static_cast<uint32_t>(length));
    if (length > 0)
        std::memcpy(b.Tail() + 8, name->str, static_cast<size_t>(length));
    return mgNoErr;
}
