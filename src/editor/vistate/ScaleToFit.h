// The scale-to-fit window tool, inert on this target: it only records which
// VI's window it would scale.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class VirtualInstrument;

struct ScaledWindow {
    int32_t active = 0;
    // The VI reference of the scaled window's VI.
    uint32_t viRef = 0;
    int32_t noRestore = 0;
};

extern ScaledWindow gScaledWindow;

// Refreshes the scaled window after the VI's state changed: nothing, 0.
int32_t ScaleToFitRefresh(VirtualInstrument* vi);
// Whether the scaled window must be checked: nothing, 0.
int32_t ScaleToFitCheckWindow();

extern "C" {

// Records the VI of the reference as the scaled one.
void ChangeCurrentScaleToFitVI(uint32_t viRef);
// The window closed: inactive and without a VI; the no-restore flag becomes
// the negation of *restore (of false for a null pointer).
void ScaleToFitWindowClosed(uint8_t const* restore);
// No printers here: 53.
MgErr ZBSetDefaultPrinter(void);
// No images are converted here: 0.
MgErr ZBImageToGIF(void);

}  // extern "C"
