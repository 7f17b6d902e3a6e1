#include "diagram/format/FormatServices.h"

#include "diagram/format/FormatNodes.h"
#include "diagram/format/StringNodeSlots.h"
#include "diagram/format/TimeText.h"

MgErr InstallDiagramFormatServices() {
    if (MgErr err = InstallTimeTextGenCallbacks())
        return err;
    if (MgErr err = InstallStringNodeGenCallbacks())
        return err;
    return InstallFormatNodeGenCallbacks();
}
