// The conversions between OLE variants and engine data, all stubs on this
// system, and the routines compiled code reaches through the callback table.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class DSTM;
class ZBContext;

using OleErrorIOClust = ErrorIOClust;

// The error-cluster setter of the run-time primitives, a layer above: status,
// code, a source of the kind given, and the data space for the call chain.
using SetErrorIOClustProc = MgErr (*)(OleErrorIOClust* cluster, int32_t status, int32_t code, int32_t sourceKind,
                                      void const* source, DSHeader* ds);
// Installed by the run-time primitives; until then the forward gives 53.
void SetOleErrorIOClustSetter(SetErrorIOClustProc setter);

inline constexpr int32_t kOleErrorSourceKind = 52;

// The type codes that are no scalars in OLE terms.
bool OleVariantIsNonScalarType(int32_t typeCode);

extern "C" {

// Builds nothing (the flattened types come without their lengths): 53.
MgErr ConvertToZBData(ZBContext* context, void const* flatSrcType, void const* data, void* dstType,
                      int32_t dstOffset, int32_t flags);
// Looks up the entry's type: 1.
MgErr OleVariantCreateForAutoCall(ZBContext* context, DSTM const* map, int32_t index, int32_t a, int32_t b);

}  // extern "C"

// 664: 53.
MgErr DBConvertVarToData(void const* a, void const* b, void const* c, void const* d);
// 665: looks up the types of the named entries: 1.
MgErr ConvertToOLEVariant(ZBContext* context, DSTM const* map, int32_t index, void const* data, DSTM const* map2,
                          int32_t index2, int32_t flags);
// 666: looks up both entry types: 53.
MgErr ConvertToZBDataDSTM(ZBContext* context, DSTM const* map, void const* data, int32_t srcIndex, int32_t dstIndex,
                          void* dst);
// 667: the setter with (cluster, status, code, 52, no source, ds).
MgErr SetOLEVariantErrorIOClust(OleErrorIOClust* cluster, int32_t status, int32_t code, int32_t unused,
                                DSHeader* ds);

// Enters slots 664 to 668 in the callback table.
MgErr InstallOleGenCallbacks();
