// Qualified names as texts: the segments of a name joined by ':'.
#pragma once

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/StringCPStr.h"

// Appends the ':'-delimited segments of the text to the list, in order; an
// empty or null text appends nothing. 0, or the append's error.
MgErr DelimitedNameToCPStrList(LStr const* text, CPStrList* list);
