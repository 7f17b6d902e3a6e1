// The fix-up that compiled code calls around a primitive on Float64
// waveforms: the check that the inputs' sample intervals agree, or the copy
// of the second input's waveforms into the output.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

enum : int32_t { kFixupFirstArray = 0x1, kFixupSecondArray = 0x2, kFixupCheck = 0x4 };
enum : MgErr { kDtMismatchErr = -1802 };

// NaN never equal; infinities of one sign; else within 1e-6 near zero or a
// millionth of the larger magnitude.
bool DTNearlyEqual(double x, double y);

extern "C" MgErr PrimitiveDDTFixup(void* first, void* second, void* output, int32_t flags);
