/*
 * Defines two global linker switches and the values they start with.
 */
#include "linker/core/LinkerSettings.h"

bool gReportMovingVIs = true;
bool gRelaxQualifiedNameMatching = false;
