// Resource-name texts of VISA sessions: numbered duplicate names
// "name (n)", the remote prefix "visa://" and search patterns. Pure; any
// bytes are safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "manager/report/LStr.h"

// Whether text ends in " (n)" with n a decimal from 1 to 2^31 - 1 without
// leading zeros; then the length before the suffix and n.
bool VParseDuplicateName(char const* text, size_t length, size_t* baseLength, int32_t* number);
// Whether the resource name begins with "visa://" in any letter case.
bool VIsRemoteRsrcName(char const* text, size_t length);
// The C text of a search pattern: "?*" for none or an empty one; a pattern
// holding a NUL byte ends there.
std::string VisaPatternText(LStrHandle pattern);
// Two names equal but for letter case.
bool VSameName(char const* a, size_t aLength, char const* b, size_t bLength);
// The text of a long string ("" for none).
std::string VLStrText(LStrHandle h);
