#include "data/core/CopyData.h"
#include "diagram/calls/ProbeServices.h"
#include "diagram/calls/ProbeValues.h"
#include "exec/code/CodeProcMessages.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/VIExecState.h"
#include "manager/memory/MemoryFullInfo.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/dstm/DSTM.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "diagram/ProbeUpdate";
constexpr uint32_t kIdle = 1;
constexpr int32_t kConvertFlags = 4;
constexpr int32_t kMemFullAlert = 3;

// Element 1 of the cluster of the first panel object; empty, reported, when
// that is no cluster.
TDR FirstObjectType(DataSpace* own) {
    DSHeader* const h = own->Header();
    DCORecord const* const record = DCOAt(h, 0);
    DSTM const* const map = own->TypeMap();
    if (!record || !map || record->dataIndex < 0 || static_cast<uint32_t>(record->dataIndex) >= map->GetNumEntries())
        return TDR();
    if (!map->GetEntry(static_cast<uint32_t>(record->dataIndex)).GetTD().IsClust()) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "not a cluster type";
        return TDR();
    }
    return DCOValueType(h, record);
}

// The value converted into the first panel object's value (element size
// 4), then shown.
MgErr ShowConverted(DataSpace* own, DSHeader* probed, TDR const& type, void* value) {
    TDR const target = FirstObjectType(own);
    DCORecord const* const record = DCOAt(own->Header(), 0);
    void* const destination = record ? DCOSlotHome(own->Header(), record) : nullptr;
    if (target.IsEmpty() || !destination)
        return mgArgErr;
    MgErr err = mgNoErr;
    {
        ProbeSourceContext const source(probed);
        err = CopyDataConvertTDR(type, target, value, destination, kConvertFlags);
    }
    return err ? err : CallDCOCopyToOpProc(own, 0, destination);
}

MgErr Show(DataSpace* own, DSHeader* probed, TDR const& type, void* value, VirtualInstrument const* probe,
           bool useAfter) {
    if (!own)
        return mgArgErr;
    if (probe->GetVIFlags() & kProbeConvertPlain)
        return ShowConverted(own, probed, type, value);
    FullProbeValue const full(type, value, !useAfter);
    return full.Error() ? full.Error() : CallDCOCopyToOpProc(own, 0, full.Value());
}

}  // namespace

void UpdateProbe(int32_t index, VirtualInstrument* probe, DSHeader* ds, int32_t useAfter) {
    TDR type;
    void* const value = useAfter ? GetAfterProbeData(index, ds, &type) : GetProbePointData(index, ds, &type);
    if (!probe || !value || type.IsEmpty() || (probe->GetExecState() & kExecStateMask) != kIdle)
        return;
    if (probe->GetProbedDS() != ds) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "UpdateProbe: confused probe!";
        return;
    }
    MgErr const err = Show(probe->GetDataBlock(), ds, type, value, probe, useAfter != 0);
    if (err == mFullErr)
        MMShowMemFullAlert(kMemFullAlert);
    else if (err)
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Error in function UpdateProbe(); err=" << err
                                                      << " with probe [" << DbgFmtPStr(probe->Identity().GetQualifiedPName()) << "]";
}
