#include "exec/code/ProxyCallerProcs.h"

#include <cstring>

#include "exec/dataspace/CallParamTable.h"
#include "exec/sched/CodeProcBoundary.h"
#include "exec/code/CodeProcMessages.h"
#include "exec/dataspace/CopyRoutines.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/DataSpaceElements.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecMessages.h"
#include "exec/dataspace/PanelFlags.h"
#include "exec/sched/VICodeVIServices.h"
#include "exec/code/VIReset.h"
#include "typedesc/container/TDClusterHandles.h"

namespace {

constexpr uint32_t kTableEntry = 1;
constexpr uint32_t kValuesEntry = 2;

int64_t OffsetIn(DSHeader* h, void const* p) {
    return static_cast<int64_t>(reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(h));
}

// The callee's current value of terminal t copied into the value, with the
// callee DCO of that terminal.
MgErr CopyFromCallee(DataSpace* callee, int32_t t, void* value) {
    DSHeader* const ch = callee->Header();
    ParamTableTerminal const* const from = ParamTerminal(ch, t);
    DCORecord* const record = DCOAt(ch, DCOForTerminal(ch, t));
    if (!from || !from->value || !record)
        return mgNoErr;
    return CopyDCOValue(ch, record, from->value, value);
}

void ClassTerminals(ParamTable* table, ConnectorPane const& pane) {
    for (int32_t t = 0, n = pane.Count(); t < n; ++t) {
        ParamTableTerminal& terminal = *TableTerminal(table, t);
        uint16_t const flags = pane.Flags(t);
        if (flags & kConnInPlace) {
            int32_t const partner = flags & kConnPartnerMask;
            if (partner < n)
                terminal.value = TableTerminal(table, partner)->value;
        } else if (flags & kConnFlag200) {
            terminal.flags |= kTermGoesBack;
        } else if (!(flags & kConnFlag100)) {
            terminal.flags |= pane.NamedAsPartner(t) ? kTermGoesBack : kTermComesIn;
        }
    }
}

MgErr Init(DSHeader* h) {
    if (h->initialized)
        return mgNoErr;
    DataSpace* const ds = DataSpaceOf(h);
    DSTM const* const map = ds->TypeMap();
    if (!map || map->GetNumEntries() <= kValuesEntry)
        return bogusError;
    VirtualInstrument* const vi = ds->VI();
    ConnectorPane const pane(VICodeConPane(vi));
    int32_t const n = pane.Count();
    DSTMEntry const& tableEntry = map->GetEntry(kTableEntry);
    DSTMEntry const& valuesEntry = map->GetEntry(kValuesEntry);
    int64_t const tableSize = static_cast<int64_t>(ParamTableSize(n));
    auto* const table = static_cast<ParamTable*>(DSAddress(h, tableEntry.GetDataOffset(), tableSize));
    auto* const values = static_cast<uint8_t*>(
        DSAddress(h, valuesEntry.GetDataOffset(), valuesEntry.GetTD().DataSizeCore(0)));
    if (!table || !values || tableEntry.GetTD().DataSizeCore(0) < tableSize ||
        reinterpret_cast<uintptr_t>(table) % alignof(ParamTable))
        return bogusError;
    RelaxedStore(h->initialized, 1);
    h->dcoCount = 0;
    h->dcoTableOffset = 0;
    std::memset(table, 0, static_cast<size_t>(tableSize));
    table->tag = kParamTableTag;
    table->vi = vi;
    h->paramTable = table;
    TDRCluster const cluster(valuesEntry.GetTD().GetTDImpPtr());
    auto* const callee = static_cast<DataSpace*>(h->linkedDataSpace);
    MgErr err = mgNoErr;
    for (int32_t t = 0; t < n; ++t) {
        if (pane.OtherPartner(t) >= 0 || t >= cluster.GetNumElts())
            continue;
        auto const i = static_cast<uint32_t>(t);
        void* const value = cluster.GetEltTD(i).IsVoid() ? nullptr : values + cluster.GetEltOffset(i, 0);
        TableTerminal(table, t)->value = value;
        if (callee && callee->Header() && value)
            err = CopyFromCallee(callee, t, value);
    }
    ClassTerminals(table, pane);
    if (h->byteTable && h->byteTableCount > 0 && DSAddress(h, OffsetIn(h, h->byteTable), h->byteTableCount))
        std::memset(h->byteTable, 1, static_cast<size_t>(h->byteTableCount));
    h->panelService = 0;
    h->list1Used = 0;
    h->list3Used = 0;
    DSRecomputePanelFlags(ds);
    InitEmbeddedElements(h);
    h->cloneCount = 0;
    h->clones = nullptr;
    return err;
}

}  // namespace

extern "C" {

MgErr PxCallerInitProc(DSHeader* ds) {
    return CodeProcBoundary("PxCallerInitProc", bogusError, [&]() -> MgErr { return ds ? Init(ds) : mgArgErr; });
}

uintptr_t PxCallerResetProc(DSHeader* ds, QElement* element) {
    CodeProcBoundaryVoid("PxCallerResetProc", [&] {
        if (!ds)
            return;
        RemQEVIEntry(element, &ds->viEntry);
        if (auto* const callee = static_cast<DataSpace*>(ds->linkedDataSpace))
            CodeResetMsg(callee, &ds->topElement);
    });
    return 0;
}

MgErr PxCallerErrorStopProc(DSHeader* ds, int32_t node, MgErr err, VirtualInstrument* vi) {
    CodeProcBoundaryVoid("PxCallerErrorStopProc", [&] {
        if (ds)
            TopLevelErrorStop(ds, vi, node, err);
    });
    return mgNoErr;
}

}  // extern "C"
