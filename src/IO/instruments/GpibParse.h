// GPIB address and command texts from VIs: "[board:]primary[+secondary]"
// addresses, the miscellaneous bus commands, and address words.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

// Address word: primary in the low byte, secondary + 96 in the high byte.
inline constexpr uint16_t kGpibNoAddress = 0xFFFF;
// 31 stands for "none" in primary and secondary arguments.
inline constexpr uint32_t kGpibNone = 31;
inline constexpr int32_t kGpibMaxBoard = 999;
inline constexpr int32_t kGpibMiscCount = 16;
// Errors of the parsers.
inline constexpr MgErr kGpibAddressErr = 30;
inline constexpr MgErr kGpibCommandErr = 38;
inline constexpr MgErr kGpibBoardErr = 39;

// "cac" to "sre", by command index; index 16 is none.
extern char const* const gMiscNames[kGpibMiscCount];

struct GpibAddressText {
    int32_t board = 0;
    uint16_t address = kGpibNoAddress;
    MgErr error = mgNoErr;
};

struct GpibCommandText {
    int32_t board = 0;
    int32_t command = kGpibMiscCount;
    uint16_t address = kGpibNoAddress;
    MgErr error = mgNoErr;
    int32_t value = 0;
    char const* data = nullptr;  // within the parsed text
    int32_t length = 0;
};

GpibAddressText ParseGpibAddress(char const* text, size_t length);
GpibCommandText ParseGpibCommand(char const* text, size_t length);

extern "C" {

MgErr ParseAddressString(LStrHandle text, int32_t* board, uint16_t* address, MgErr* error);
MgErr ParseMiscString(LStrHandle text, int32_t* board, int32_t* command, uint16_t* address, int32_t* value,
                      char const** data, int32_t* length, MgErr* error);
// 0 or 38.
MgErr MakeAddress(uint32_t primary, uint32_t secondary, uint16_t* address);

}  // extern "C"
