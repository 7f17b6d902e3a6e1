// The key names the engine gives its configuration tokens, defined once in
// CfgTokenKeys.inc; string list 11400 of the engine's resource file is
// written from them.
#pragma once

#include <cstdint>
#include <span>

inline constexpr int32_t kCfgTokenKeyList = 11400;

struct CfgTokenKey {
    int32_t token;
    char const* key;
};

// By rising token number.
std::span<CfgTokenKey const> CfgTokenKeys();
