// The slots of the string-node routines: strips, patterns, tokens,
// spreadsheet strings, external strings and regular expressions.
#pragma once

#include "manager/report/MgErr.h"

MgErr InstallStringNodeGenCallbacks();
