// The configuration keys the diagnostics read, as typed values of the global configuration
// accessor. Every caller presets its default and keeps it when the read fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Each returns false and leaves out unchanged when the key gives no value of its type.
bool DbgCfgGetBool(char const* key, int32_t* out);
bool DbgCfgGetLong(char const* key, int32_t* out);
bool DbgCfgGetStringList(char const* key, std::vector<std::string>* out);
