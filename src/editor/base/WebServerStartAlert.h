// The alert shown when the web server could not start: item 1 of string
// list 309 of the engine's resource file, with item 2 after it for a port
// already in use (error 60), then the error's text, which this target does
// not keep. The alert goes to the development host when one is attached.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

inline constexpr int32_t kWebServerAlertList = 309;

// Nothing for error 0.
void FailedToStartWebServerDialog(MgErr err);
