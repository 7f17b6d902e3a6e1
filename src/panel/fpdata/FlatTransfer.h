// The fast paths of flat values (no handles inside, or one handle of flat
// data), the reset of latched Booleans after the diagram read them, and the
// values of global VIs.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

namespace zb::fpdata {

MgErr WriteFlatTransferData(DSHeader* ds, uint32_t index, void* source, QElement* element, void* profile);
MgErr ReadFlatTransferData(DSHeader* ds, uint32_t index, void* destination, QElement* element, void* profile);
// size: below -1 the byte count without its top bit; 0 the source handle's
// size; -1 or above 0 the dimensions' count, at most size without its top
// bit. The transfer handle grows to the count; a source that does not hold
// it is refused (1).
MgErr WriteFlatHandleTransferData(DSHeader* ds, uint32_t index, void** source, QElement* element, void* profile,
                                  int32_t size);
MgErr ReadFlatHandleTransferData(DSHeader* ds, uint32_t index, void** destination, QElement* element, void* profile,
                                 int32_t size);
MgErr LatchedBoolTxDataHasBeenRead(DSHeader* ds, uint32_t index, DCOTransferRecord* record, uint8_t* data,
                                   int32_t element, int32_t ignored, int32_t byte, uint32_t states);
MgErr ReadZBGlobal(DSHeader* ds, int32_t index, void* destination, QElement* element, void* profile);
MgErr WriteZBGlobal(DSHeader* ds, int32_t index, void* source, QElement* element, void* profile);

}  // namespace zb::fpdata
