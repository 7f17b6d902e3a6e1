// The reset of a context's active VIs, and the check of every VI of its
// list afterwards: a reservation no running or reserved caller accounts
// for, or a VI still running, is reported and the context's test set is
// cleaned up.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class VirtualInstrument;
class ZBContext;

// Running, paused, retrying or resuming, its data space active (a caller
// holds it), or idle but running continuously; false for null.
bool VIIsActive(VirtualInstrument const* vi);
// ZBContext::ResetActiveVIs: 0, or the clean-up's result after a report.
MgErr ResetContextActiveVIs(ZBContext* context, int32_t arg);
