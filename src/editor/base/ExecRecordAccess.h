// The records of the execution system as the application shell reads them:
// a data space's header and VI, a VI's data space, context, flag word and
// execution state, a queue element's data space, the run counter and
// panel-wait mark of a header and the entry flag of a context.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"

class DataSpace;
class VirtualInstrument;
class ZBContext;

DSHeader* DataSpaceHeader(DataSpace* ds);
VirtualInstrument* DataSpaceVI(DataSpace* ds);
DataSpace* VIDataSpace(VirtualInstrument* vi);
DataSpace* ElementDataSpace(QElement* element);
ZBContext* VIContext(VirtualInstrument* vi);
uint32_t VIFlags(VirtualInstrument* vi);
// The low four bits of the VI's execution state.
int32_t VIExecState(VirtualInstrument* vi);

uint32_t HeaderRunCounter(DSHeader const* header);
void SetPanelWaitMark(DSHeader* header, uint8_t mark);
uint8_t PanelWaitMark(DSHeader const* header);
int32_t EntryFlag(ExecContext const* context);
void SetEntryFlag(ExecContext* context, int32_t flag);

// The element the calling thread's context runs synchronously; null
// without a context or such a run.
QElement* CurrentSyncCallElement();
