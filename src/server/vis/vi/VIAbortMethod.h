// The Abort method (1004) of a VI reference: resets the data space that
// runs through it, or answers 1000 when nothing does.
#pragma once

#include "manager/report/MgErr.h"

struct VIRef;

MgErr AbortVIMethod(VIRef* ref);
