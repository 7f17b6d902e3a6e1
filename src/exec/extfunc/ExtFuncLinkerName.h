// The linker name of an external function: library ':' function ':' letter,
// the letter C or D for the calling convention 0 or 1, advanced by two (E, F)
// when the library is named without its platform's extension (wildcarded).
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

// Builds the name into out (256 bytes). 2 when it would exceed 255
// characters (out empty). A wildcarded library that does not have this host's
// extension is reported at level 0.
MgErr MakeExtFuncLinkerName(PStr out, ConstPStr library, ConstPStr function, bool wildcard, int32_t callConv);

// Splits the name; every output (256 bytes) may be null. The library of a
// wildcarded name takes this host's extension. A name whose first colon lies
// beyond length - 4 is reported and yields empty names, convention 0 and no
// wildcard. The result is the wildcard flag.
bool ParseExtFuncLinkerName(ConstPStr linkerName, PStr library, PStr function, int32_t* callConv);
