/*
 * Gives the shell short reads and writes of execution records. The functions for VIs, data spaces,
 * queue elements and the panel-wait mark accept null, and those that return a value then give null
 * or 0, so calls can be chained without checks between them. HeaderRunCounter and the two
 * entry-flag functions need a non-null argument.
 */
#include "editor/base/ExecRecordAccess.h"

#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/dataspace/ExecContexts.h"
#include "vi/VirtualInstrument.h"

DSHeader* DataSpaceHeader(DataSpace* ds) {
    return ds ? ds->Header() : nullptr;
}

VirtualInstrument* DataSpaceVI(DataSpace* ds) {
    return ds ? ds->VI() : nullptr;
}

DataSpace* VIDataSpace(VirtualInstrument* vi) {
    return vi ? vi->GetDataBlock() : nullptr;
}

DataSpace* ElementDataSpace(QElement* element) {
    return element && element->ds ? static_cast<DataSpace*>(element->ds->dataSpace) : nullptr;
}

ZBContext* VIContext(VirtualInstrument* vi) {
    return vi ? vi->Identity().GetContext() : nullptr;
}

uint32_t VIFlags(VirtualInstrument* vi) {
    return vi ? vi->GetVIFlags() : 0;
}

int32_t VIExecState(VirtualInstrument* vi) {
    // The mask drops the higher bits: a state of 0x13 reads as 3. A null VI cannot be told from
    // state 0.
    return vi ? static_cast<int32_t>(vi->GetExecState() & 0xF) : 0;
}

uint32_t HeaderRunCounter(DSHeader const* header) {
    return RelaxedLoad(header->runCounter);
}

// The reset state byte: set while the element waits for its panel.
void SetPanelWaitMark(DSHeader* header, uint8_t mark) {
    if (header)
        RelaxedStore(header->resetState, mark);
}

uint8_t PanelWaitMark(DSHeader const* header) {
    // 0 stands both for a cleared mark and for no header.
    return header ? RelaxedLoad(header->resetState) : 0;
}

// The context's word after the error word.
int32_t EntryFlag(ExecContext const* context) {
    return static_cast<int32_t>(RelaxedLoad(context->reserved80));
}

void SetEntryFlag(ExecContext* context, int32_t flag) {
    RelaxedStore(context->reserved80, flag);
}

QElement* CurrentSyncCallElement() {
    ExecContext* context = GetCurrentEC();
    return context ? context->syncTarget : nullptr;
}
