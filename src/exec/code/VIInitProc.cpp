#include <cstring>

#include "context/app/ContextVIQueries.h"
#include "exec/dataspace/CallParamTable.h"
#include "exec/sched/CodeProcBoundary.h"
#include "exec/dataspace/CopyRoutines.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DSInfoResolve.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/DataSpaceElements.h"
#include "exec/dataspace/DataSpaceTracing.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecPanelData.h"
#include "exec/sched/ExecProbeSupport.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/dataspace/PanelFlags.h"
#include "exec/code/VICodeProcs.h"
#include "exec/sched/VICodeVIServices.h"
#include "manager/report/DebugStream.h"
#include "typedesc/container/TDClusterHandles.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "exec/VIInitProc";
constexpr uint8_t kFilled = 1;
constexpr int32_t kRemoteCustomCopy = 15;

template <class T>
T* At(DSHeader* h, int32_t offset) {
    return offset ? reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(h) + offset) : nullptr;
}

void InitTables(DSHeader* h, DSInfo& info, ResolvedDSInfo const& r, VirtualInstrument* vi) {
    h->tableACount = r.tableA.count;
    h->tableA = At<uint32_t>(h, r.tableA.offset);
    if (r.tableA.count) {
        info.tableAOffset = r.tableA.offset;
        std::memset(h->tableA, 0, 4 * static_cast<size_t>(r.tableA.count));
    }
    h->afterProbes = nullptr;
    h->afterProbeData = nullptr;
    h->tableBCount = r.tableB.count;
    h->tableB = At<uint32_t>(h, r.tableB.offset);
    if (r.tableB.count)
        info.tableBOffset = r.tableB.offset;
    h->tableDCount = r.tableD.count;
    h->tableD = At<uint32_t>(h, r.tableD.offset);
    if (info.tableDOffset)
        info.tableDOffset = r.tableD.offset;
    h->byteTableCount = r.byteTable.count;
    h->byteTable = At<uint8_t>(h, r.byteTable.offset);
    if (r.byteTable.count) {
        info.byteTableOffset = r.byteTable.offset;
        std::memset(h->byteTable, kFilled, static_cast<size_t>(r.byteTable.count));
    }
    if (info.dcoIndex >= 0 && r.dcos.count)
        info.dcoOffset = r.dcos.offset;
    h->dcoTableOffset = r.dcos.offset;
    if (VICodeAfterProbesWanted(vi) && h->tableD && EnableAfterProbes(vi))
        VICodeDropAfterProbes(vi);
}

// Each DCO's datum, its set-up and its default value.
void InitDCOs(DSHeader* h, ResolvedDSInfo const& r, VirtualInstrument* vi) {
    bool const remote = VICodeRemotePanelClient(vi);
    DSTM const* const map = DataSpaceOf(h)->TypeMap();
    for (int32_t i = 0; i < r.dcos.count && DCOAt(h, i); ++i) {
        DCORecord* const record = DCOAt(h, i);
        record->dataOffset = r.datumOffsets[static_cast<size_t>(i)];
        uint8_t* const datum = DCODatum(h, record);
        if (remote) {
            if (record->copyRoutine == kRemoteCustomCopy)
                record->copyRoutine = 0;
            record->pointerSlot = 0;
            datum[kDatumRemote] = 1;
        }
        SetUpDCODatum(h, i);
        InitDisposeDCODatumMutex(datum, 1);
        TDRCluster const cluster(map->GetEntry(static_cast<uint32_t>(record->dataIndex)).GetTD().GetTDImpPtr());
        NormalVIDCOCopyProc(h, record, DCODefault(h, record), datum + cluster.GetEltOffset(1, 0));
    }
}

// The DCO behind terminal t: the one wired to it, or the one of its in-place
// partner.
DCORecord* TerminalDCO(DSHeader* h, int32_t t) {
    DCORecord* record = DCOAt(h, DCOForTerminal(h, t));
    if (record && DCOOtherPartner(record) >= 0)
        record = DCOAt(h, DCOForTerminal(h, DCOOtherPartner(record)));
    return record;
}

void BuildParamTable(DSHeader* h, DSInfo& info, ResolvedDSInfo const& r, VirtualInstrument* vi) {
    if (!r.paramTable) {
        h->paramTable = nullptr;
        return;
    }
    auto* const table = At<ParamTable>(h, r.paramOffset);
    info.paramOffset = r.paramOffset;
    table->vi = vi;
    table->nextNode = nullptr;
    table->tag = kParamTableTag;
    table->cell.mismatch = r.paramMismatch ? 1 : 0;
    h->paramTable = table;
    ConnectorPane const pane(VICodeConPane(vi));
    bool const indicatorConstants = VIIndicatorConstantsEnabled(vi) != 0;
    for (int32_t t = 0; t < r.paramTerminals; ++t) {
        ParamTableTerminal& terminal = *TableTerminal(table, t);
        DCORecord const* const record = TerminalDCO(h, t);
        if (!record)
            DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "WHY no dco with conNum #" << t << "??";
        terminal.value = record ? DCODefault(h, record) : nullptr;
        terminal.flags = pane.SizeFlags(t);
        if (record && indicatorConstants && record->refreshOnResume && DCOOwnPartner(record))
            terminal.flags |= kTermComesIn;
    }
}

void LayOutLists(DSHeader* h, DSInfo& info, ResolvedDSInfo const& r) {
    if (info.tableEOffset)
        info.tableEOffset = r.tableEOffset;
    h->list1Used = info.list1Count > 0 ? 1 : 0;
    h->list3Used = info.list3Count > 0 ? 1 : 0;
    int32_t* const offsets[6] = {&info.list1Offset, &info.list2Offset, &info.list3Offset,
                                 &info.list4Offset, &info.list5Offset, &info.list6Offset};
    for (int k = 0; k < 6; ++k)
        *offsets[k] = r.listOffset[k];
    info.cleared120 = 0;
    info.cleared124 = 0;
    if (info.callOffsetIndex >= 0)
        info.callOffsetOffset = r.callOffset;
}

MgErr Init(DSHeader* h) {
    if (h->initialized)
        return mgNoErr;
    DataSpace* const ds = DataSpaceOf(h);
    ResolvedDSInfo r;
    if (MgErr const err = ResolveDSInfo(ds, &r))
        return err;
    DSInfo& info = *DSInfoPtr(ds);
    VirtualInstrument* const vi = ds->VI();
    uint8_t const subroutineOnly = (ExecVIFlags(vi) & kVIFlagSubroutine) ? 1 : 0;
    RelaxedStore(h->initialized, 1);
    TraceToolAddDataSpace(h);
    if (!h->linkedDataSpace)
        RelaxedStore(h->callSiteFlagged, 1);
    InitTables(h, info, r, vi);
    h->lockWordOption = subroutineOnly;
    h->codeEntry = h->codeBase ? h->codeBase + static_cast<uint32_t>(info.codeOffset) : 0;
    h->dcoCount = r.dcos.count;
    InitDCOs(h, r, vi);
    h->infoWord168 = static_cast<uint32_t>(info.headerWord340);
    h->infoDataOffset = static_cast<uint32_t>(r.dataOffset172);
    info.dataOffset172 = r.dataOffset172;
    if (info.paramOffset)
        BuildParamTable(h, info, r, vi);
    LayOutLists(h, info, r);
    h->panelService = 0;
    DSRecomputePanelFlags(ds);
    InitEmbeddedElements(h);
    h->lockWordOption = subroutineOnly;
    InitCloneElements(h, r.clones.count, r.clones.offset);
    if (r.clones.count)
        info.cloneOffset = r.clones.offset;
    return mgNoErr;
}

}  // namespace

extern "C" MgErr NormalVIInitProc(DSHeader* ds) {
    return CodeProcBoundary("NormalVIInitProc", bogusError, [&]() -> MgErr { return ds ? Init(ds) : mgArgErr; });
}
