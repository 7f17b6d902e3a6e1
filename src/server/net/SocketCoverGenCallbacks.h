// The generated-code callback slots of the TCP, UDP, IrDA and Bluetooth covers.
#pragma once

#include "manager/report/MgErr.h"

MgErr InstallSocketCoverGenCallbacks();
