// Exclusive use of a GPIB board: one unit record per board, shared by every
// VISA session on the board and by the board's own GPIB calls. Records are
// made on first use and live until the board is closed or GPIB shuts down.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

struct UnitAccessRec;

inline constexpr int32_t kGpibBoardCount = 1000;
inline constexpr int32_t kGpibUnitRecordSize = 464;

// A device the board addressed; no entries are made without a driver.
struct GpibDevice {
    uint16_t address = 0;
    int32_t descriptor = -1;
    int32_t state = 0;
};

struct GpibUnit {
    UnitAccessRec* access = nullptr;
    int32_t board = -1;
    int32_t handle = -1;  // none
    std::vector<GpibDevice> devices;
    int32_t settings[3] = {16, 1, 1};
};

extern "C" {

// UnitAccess on the board's record, made on first use: *result 0 granted,
// 1 wait, 3 released or refused. 2 (result 3) when the board has no record:
// out of 0 to 999, or without memory.
MgErr GPIBUnitAccess(int32_t board, int32_t* result, QElement* element, int32_t fn);
// Address 0xFFFF closes the board, any other the device of that address
// (39 for a board without a record).
MgErr GPIBCloseDevOrUnit(int32_t board, uint16_t address);

// The start-up and shutdown steps: "GPIBInit called twice?" when the table
// is set up already; the shutdown closes every board.
MgErr GPIBInit();
MgErr GPIBUninit();

}  // extern "C"

// Closes every board's record: the bitwise or of the results.
MgErr DisposeGPIBUnits();
