// Application properties 8, 28 and 30: the qualified names of the VIs in
// memory of a context, sized by a first walk and filled by a second.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/text/StringSupport.h"

class ZBContext;

// 8: the exported VIs (viFlags2 bit 0x8) the VI server admits; 28: every
// exported VI; 30: the others. Only VIs of the listed kinds, no clones.
MgErr GetVINameList(ZBContext* context, uint32_t selector, LStrArrayHandle* var);
