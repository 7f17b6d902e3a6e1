// The variant to and from VI flex data for external code and the support
// library's flexible data.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class ZbVariant;

extern "C" {

// The size bytes at block into the handle's variant (made when it holds
// none), which then holds the value as a nested variant: 1 for a null
// block, a zero size, a null handle or an inconsistent variant.
MgErr VRQFlexToZbVar(void const* block, uint32_t size, ZbVariant** handle);
// The variant as VI flex data in a new pointer block, which the caller owns
// and frees with DSDisposePtr; *size (when given) its length. 1 for a null
// or inconsistent variant or a null block output, 2 when no block was made;
// on failure *block is null.
MgErr ZbVarToVRQFlex(ZbVariant* variant, void** block, uint32_t* size);
// The handle's variant as VI flex data in *text; the string handle is
// handed over as written. On failure *text stays as it was.
void FlattenToVIFlexDataDLL(ZbVariant** handle, LStr*** text);

}  // extern "C"
