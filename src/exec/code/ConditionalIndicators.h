// The refresh of conditional indicators at the end of a run: the values of
// the front-panel data objects read back from their objects, then the
// values of list 3 moved from their slots home and, where asked, to their
// objects.
#pragma once

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

// The first error stops the pass: the VI element stops in stage 16 with the
// error stop of the DCO. 0 otherwise.
MgErr RefreshConditionalIndicators(DSHeader* ds);
