// The application methods over settings: 2040 exchanges the ping delay and
// time-out that new connections start with (configuration tokens 336 and
// 337); 2083 and 2108 read and write a key of the context's configuration,
// 2109 and 2110 one of its target application's, as long strings.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class AppMethodParams;
class AppRefCore;
class PropMethOptions;

// P1 and P3 the new delay and time-out (absent: unchanged; 0 is stored as
// 1), P2 and P4 (out) the old ones.
MgErr AppExchangePingSettings(AppMethodParams const& p);

// P1 the key (non-empty, at most 255 bytes, else 1). Reading: P2 (out) the
// value, 20 for a missing key. Writing: P2 the value (else 1), P3 true keeps
// it in memory only.
MgErr AppConfigMethod(AppRefCore* app, int32_t selector, AppMethodParams const& p, PropMethOptions const& options);
