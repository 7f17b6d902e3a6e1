// The routines compiled code calls for instances of user-defined classes,
// which this target does not support: each reports the call (most of them)
// and returns at once with a fixed result.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class DSTM;

extern "C" {

MgErr UDClassInstCopy(uint8_t* from, uint8_t* to);
MgErr UDClassInstSeparateFromDefaultDefault(uint8_t* instance);
MgErr DataContainingUDClassInstSeparateFromDefaultDefault(DSTM const* map, int32_t index, uint8_t* data);
MgErr UDClassInstCompareDowncast(uint8_t* a, uint8_t* b);
void UDClassInstDeflate(DSTM const* map, int32_t index, uint8_t* data);
void UDClassInstResetForZeroIteration(uint8_t* a, uint8_t* b);
int32_t UDClassInstNotEqualTest(uint8_t* a, uint8_t* b);
void UDClassInstGetDispatchIndex(uint8_t* instance, unsigned char const* name, int32_t* index);
MgErr UDClassReserveIdx(uint8_t* instance, int32_t a, int32_t b, int32_t c);
MgErr UDClassInstGetDispatchReservedDSH(uint8_t* instance, int32_t index, uint8_t** data);

// The class histories: not supported here (53).
MgErr ZBClassGetListOfKnownHistories(void);
MgErr ZBClassAnyMutationHistoryToQanto(void);
MgErr ZBClassAnyMutationHistoryFromQanto(void);

}  // extern "C"

// Enters the routines above in their slots of the callback table.
MgErr InstallUDClassGenCallbacks();
