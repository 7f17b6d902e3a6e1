#include "editor/vistate/ScaleToFit.h"

int32_t ScaleToFitRefresh(VirtualInstrument*) {
    return 0;
}
