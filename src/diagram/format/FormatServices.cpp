#include "diagram/format/FormatServices.h"

#include "diagram/format/TimeText.h"

MgErr InstallDiagramFormatServices() {
    return InstallTimeTextGenCallbacks();
}
