// The type-definition name of a control VI's connector-pane type follows
// the VI's own name.
#pragma once

#include "manager/report/MgErr.h"

class VirtualInstrument;

// Only control VIs are handled; a name that differs only in letter case is
// kept. 2 when the renamed type cannot be made, else 0.
MgErr UpdateTypeDefNameInConnectorTM(VirtualInstrument* vi);
