// Settings of the host-target protocol read by key from the configuration.
#pragma once

#include <string>

// The key's Boolean; the fallback when it is missing or unreadable.
bool RTCfgBoolean(char const* key, bool fallback);
// The key's text; the fallback when it is missing or unreadable.
std::string RTCfgText(char const* key, char const* fallback = "");
