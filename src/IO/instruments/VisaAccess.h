// Exclusive use of an instrument by one running call at a time: a GPIB
// resource shares its board's unit with every session on the board, any
// other resource has a unit of its own.
#pragma once

#include <cstdint>

#include "IO/instruments/VisaSessions.h"
#include "manager/app/ZBCodeABI.h"

// The GPIB board of the refnum's resource, -1 when it is not on GPIB; under
// the registry's lock. 0.
ViStatus VGetGPIBUnit(uint32_t refnum, VisaSessionRecord const* record, int32_t* board);

extern "C" {

// *result as UnitAccess answers (3 before anything else). noUnit: a
// resource that is not on GPIB needs no unit (result stays 3).
ViStatus VisaAccess(uint32_t const* refnum, int32_t* result, QElement* element, int32_t fn, int32_t noUnit);
// The board of a refnum or of a resource name (whose refnum is made and
// given back).
ViStatus VisaCallNeedsUnitAccess(uint32_t refnum, uint32_t* refnumOut, LStrHandle name, int32_t* board,
                                 DSTM const* map, int32_t entry);

}  // extern "C"
