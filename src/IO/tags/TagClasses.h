// The tag types of I/O name tag classes.
#pragma once

#include <cstdint>

#include "manager/text/ZbString.h"

// The tag type of the class name: "VISA" 4, "IVI" 3 and the rest of the
// table; 0 for null; 5 (the generic class), with a report, for a name the
// table does not hold.
int32_t GetTagType(ConstPStr tagClass);
