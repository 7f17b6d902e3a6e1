/*
 * Defines entry points that do nothing and, where they return a value, give mgNoErr or 0.
 */
#include "data/flatten/FpgaEntryPoints.h"

#define ZB_FPGA_DEFINE(name) \
    MgErr name(...) {        \
        return mgNoErr;      \
    }
ZB_FPGA_PORT_ENTRY_POINTS(ZB_FPGA_DEFINE)
#undef ZB_FPGA_DEFINE

void FpgaCancelCompile() {}

void FpgaGetCompileStatus() {}

int32_t FpgaCompileIsCancelled() {
    return 0;
}
