// Settings of the host-target protocol read by key from the configuration,
// and the name of the target's configuration file.
#pragma once

#include <string>

#include "manager/report/MgErr.h"

// The key's Boolean; the fallback when it is missing or unreadable.
bool RTCfgBoolean(char const* key, bool fallback);
// The key's text; the fallback when it is missing or unreadable.
std::string RTCfgText(char const* key, char const* fallback = "");

// EZBCfgInit: the target configuration file, "/c/" and "ql-rt.ini", into
// an empty preference-path buffer (1023 characters and the null); a path
// already there (the launcher's "-pref") is kept. 1 without a buffer.
MgErr RTCfgInit(char* prefPath);
