/*
 * Defines the settings with the values they hold until InitLinker runs.
 */
#include "linker/base/LinkerSettings.h"

bool gReportMovingVIs = true;
bool gRelaxQualifiedNameMatching = false;
