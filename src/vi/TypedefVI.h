// The VI that defines a typedef: the control VI loaded for the typedef
// wrapper of a flat descriptor.
#pragma once

#include "typedesc/core/flat/TDIter.h"

class VirtualInstrument;
class ZBContext;

// The loaded VI of the file of the wrapper's typedef in the context when it
// is a control VI; null for anything else, a typedef that is not loaded or a
// VI of another type.
VirtualInstrument* FindTypedefVI(TDIter wrapper, ZBContext* context);
