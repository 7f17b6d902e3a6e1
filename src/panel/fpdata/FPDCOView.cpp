#include "panel/fpdata/FPDCOView.h"

#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "typedesc/container/TDClusterHandles.h"
#include "vi/VirtualInstrument.h"

namespace zb::fpdata {

uint8_t DCOView::Byte(int offset) const {
    return DCOByte(entry, offset);
}

int32_t DCOView::Word(int offset) const {
    return DCOWord(entry, offset);
}

TDR DCOView::ValueType() const {
    return DCOValueType(ds, entry);
}

bool ViewDCO(DSHeader* ds, int64_t index, DCOView* view, int32_t slotSize) {
    if (!ds || index < 0 || index > INT32_MAX)
        return false;
    DCORecord* const entry = DCOAt(ds, static_cast<int32_t>(index));
    if (!entry)
        return false;
    int32_t const size = slotSize > 0 ? slotSize : DCOWord(entry, kEntValueSize);
    auto* const record =
        static_cast<DCOTransferRecord*>(DSAddress(ds, entry->dataOffset, sizeof(DCOTransferRecord)));
    auto* const panel = static_cast<uint8_t*>(DSAddress(ds, entry->valueOffset, size));
    auto* const transfer = static_cast<uint8_t*>(DSAddress(ds, DCOWord(entry, kEntTransferValue), size));
    if (size <= 0 || !record || !panel || !transfer)
        return false;
    *view = DCOView{ds, entry, record, panel, transfer, size};
    return true;
}

DataSpace* FindVIDataSpace(VirtualInstrument* vi, DataSpace* ds) {
    if (!vi || !ds)
        return nullptr;
    for (DataSpace* d = vi->GetDataBlock(); d && d->Header();
         d = static_cast<DataSpace*>(d->Header()->nextDataSpace))
        if (d == ds)
            return d;
    return nullptr;
}

bool PanelShown(DSHeader const* ds) {
    return ds->frontPanel && ds->panelNotify;
}

bool WantsPanelUpdates(DSHeader const* ds) {
    return ds->panelActivity[0] != 0;
}

}  // namespace zb::fpdata
