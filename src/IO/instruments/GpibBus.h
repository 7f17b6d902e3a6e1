// The traditional GPIB calls of compiled code on an engine without a GPIB
// driver: each answers the driver's result for an operation it cannot
// perform (error 11, status 0x8000) and clears its own outputs. A status
// Boolean handle, when given, receives the status word as 16 Booleans.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"

inline constexpr int32_t kGpibNoDriverErr = 11;
inline constexpr uint16_t kGpibNoDriverStatus = 0x8000;

extern "C" {

// *booleans made or sized to an int32 16 and 16 bytes, byte i 1 when bit i
// of the status is set; the memory error.
MgErr GPIBStatusToBooleans(uint16_t status, UHandle* booleans);

MgErr TradGPIBWrite(int32_t board, uint16_t address, LStrHandle data, int32_t mode, UHandle* booleans,
                    ZBGpibStatusBlock* status);
MgErr TradGPIBRead(int32_t board, uint16_t address, int32_t count, int32_t mode, LStrHandle* data,
                   UHandle* booleans, ZBGpibStatusBlock* status);
MgErr TradGPIBClr(int32_t board, uint16_t address, UHandle* booleans, ZBGpibStatusBlock* status);
MgErr TradGPIBTrg(int32_t board, uint16_t address, UHandle* booleans, ZBGpibStatusBlock* status);
MgErr TradGPIBWait(int32_t board, uint16_t address, uint16_t mask, uint16_t* state, UHandle* booleans,
                   ZBGpibStatusBlock* status);
MgErr TradGPIBStatus(int32_t board, uint16_t address, UHandle* booleans, ZBGpibStatusBlock* status);
MgErr TradGPIBSPoll(int32_t board, uint16_t address, uint16_t* pollByte, UHandle* booleans,
                    ZBGpibStatusBlock* status);
MgErr TradGPIBMisc(int32_t board, int32_t command, uint16_t address, int32_t value, char const* data,
                   int32_t length, LStrHandle* reply, UHandle* booleans, ZBGpibStatusBlock* status);
MgErr TradGPIBInit(int32_t board, void const* settings, ZBGpibStatusBlock* status);
MgErr GPIB4882(int32_t board, int32_t function, UHandle addresses, int32_t value, UHandle* booleans,
               ZBGpibStatusBlock* status);
MgErr GPIB4882WaitSRQ(int32_t board, UHandle* booleans, ZBGpibStatusBlock* status);

}  // extern "C"
