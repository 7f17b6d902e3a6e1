// The text form of a library version, "%u.%u.%u.%u".
#pragma once

#include "linker/records/LibVersion.h"
#include "manager/text/StringLStr.h"

// Reads at most 255 bytes of the text; each field takes the low 16 bits of
// its number. A text that does not give all four numbers leaves the version
// as it was and answers 74.
MgErr ParseLibVersionText(LStrHandle text, LibVersion* version);
