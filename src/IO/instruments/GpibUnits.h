// Exclusive use of a GPIB board: one unit record per board, shared by every
// VISA session on the board and by the board's own GPIB calls.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

inline constexpr int32_t kGpibBoardCount = 32;
inline constexpr int32_t kGpibUnitRecordSize = 464;

extern "C" {

// UnitAccess on the board's record, made on first use: *result 0 granted,
// 1 wait, 3 released or refused. 1 (result 3) for a board out of range, 2
// without memory.
MgErr GPIBUnitAccess(int32_t board, int32_t* result, QElement* element, int32_t fn);

}  // extern "C"

// Frees every board's record.
void DisposeGPIBUnits();
