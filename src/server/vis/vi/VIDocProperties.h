// VI properties of the VI's documentation: the description (502), the
// second text (532), the documentation path (533) and the Boolean (635),
// read from the VI's file on first use. A VI without a file path has none;
// a file that cannot be read gives the reader's error, and the next use
// tries again.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class VirtualInstrument;

MgErr GetDocProperty(VirtualInstrument* vi, uint32_t selector, void* data);
// 532: a copy of the text (null or empty removes it), marked modified when
// it changes; 533: a copy of a valid path, any other value removes it;
// 635: the Boolean.
MgErr SetDocProperty(VirtualInstrument* vi, uint32_t selector, void* data);
