// The host-target side's report of a bad built-application trailer. Until
// that side exists the errors it would put into the target's error log are
// kept here.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/report/MgErr.h"

enum : MgErr { kBoundFileUnreadableErr = 1079, kBoundFileBadTrailerErr = 1080 };

// With the start-up application enabled: result 1 records 1079, result 101
// records 1080; other results record nothing.
void RTReportBoundFileError(MgErr result);
// The errors recorded so far, oldest first.
std::vector<MgErr> RTBoundFileErrorLog();
void RTClearBoundFileErrorLog();
