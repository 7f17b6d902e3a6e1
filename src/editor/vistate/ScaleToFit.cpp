/*
 * Keeps one global record of the scaled window, which the two window calls write; the remaining
 * functions return fixed results and touch no state.
 */
#include "editor/vistate/ScaleToFit.h"

ScaledWindow gScaledWindow;

int32_t ScaleToFitRefresh(VirtualInstrument*) {
    return 0;
}

int32_t ScaleToFitCheckWindow() {
    return 0;
}

extern "C" void ChangeCurrentScaleToFitVI(uint32_t viRef) {
    gScaledWindow.viRef = viRef;
}

extern "C" void ScaleToFitWindowClosed(uint8_t const* restore) {
    gScaledWindow.active = 0;
    gScaledWindow.viRef = 0;
    // A null pointer or a zero byte gives 1, a nonzero byte gives 0.
    gScaledWindow.noRestore = restore && *restore ? 0 : 1;
}

extern "C" MgErr ZBSetDefaultPrinter(void) {
    return mgNotSupported;
}

extern "C" MgErr ZBImageToGIF(void) {
    return mgNoErr;
}
