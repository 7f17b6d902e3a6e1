// File names: the name check and the matching of names against wildcard
// patterns ("*" any run of characters, "?" one character, a backslash making
// the next character literal, letters compared ignoring case).
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

extern "C" {

// Sets *out to 0; 2 for an empty (or null) name, else 0. The options are not
// looked at on this target.
MgErr FileNameChk(unsigned char const* name, int32_t options, uint8_t* out);
// 1 when the name fits the pattern; both are counted, not terminated.
int32_t FStrFitsPat(uint8_t const* pattern, uint8_t const* name, int32_t patternLength, int32_t nameLength);
// Moves *pos to the next "*", "?" or backslash of the pattern at or after it:
// 1, or 0 with *pos at length when there is none.
int32_t FFindMatchCh(uint8_t const* pattern, int32_t* pos, int32_t length);

}  // extern "C"
