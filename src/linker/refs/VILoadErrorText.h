// The text that explains why a VI cannot run.
#pragma once

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class VirtualInstrument;

// String list of the engine's resource file that holds the reasons.
inline constexpr int32_t kVILoadErrorStrings = 14200;

// Appends to *text (made when null) the reasons why the VI cannot run: a
// line for each unresolved subVI, custom control or external function
// (strings 4 to 7, formatted with the reference's and the VI's qualified
// names as long-string handles, %H), those of its loaded subVIs, or one general reason
// (strings 1 to 3). A line already in the text is not added again. Nothing
// for a VI that needs nothing; 42 for a VI without its link objects.
MgErr GetVILoadErrorStr(VirtualInstrument* vi, LStrHandle* text);
