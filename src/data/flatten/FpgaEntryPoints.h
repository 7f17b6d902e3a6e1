// Entry points of programmable-logic targets: exported, and doing nothing on
// this target. The port and resource calls take any arguments.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

#define ZB_FPGA_PORT_ENTRY_POINTS(X)                                                                         \
    X(FpgaCreateToplevelPort) X(FpgaGetToplevelPortData) X(FpgaUpdateToplevelPortData) X(FpgaCreateVirtualRes) \
    X(FpgaGetVirtualResData) X(FpgaUpdateVirtualResData) X(FpgaCreateRes) X(FpgaGetResData)                     \
    X(FpgaUpdateResData) X(FpgaCreateResPort) X(FpgaGetPortData) X(FpgaUpdateResPortData)

extern "C" {

#define ZB_FPGA_DECLARE(name) MgErr name(...);
ZB_FPGA_PORT_ENTRY_POINTS(ZB_FPGA_DECLARE)
#undef ZB_FPGA_DECLARE

void FpgaCancelCompile();
void FpgaGetCompileStatus();
int32_t FpgaCompileIsCancelled();

}  // extern "C"
