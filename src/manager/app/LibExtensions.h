// Shared-library file extensions: one table for every platform the engine
// knows, in a fixed order (its indices are stable), this host's entry and the
// wildcard, and the rule that puts one of them on a library name.
#pragma once

#include <cstdint>

#include "manager/app/ExternalCode.h"
#include "manager/path/PathManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

// ".dll", ".so", ".framework", ".out", ".*", then null.
extern "C" char const* const gSharedLibExtensions[];

inline constexpr int32_t kLibExtCount = 5;
// This host's extension (".so"; the target's is ".out", index 3).
inline constexpr int32_t kLibExtPlatform = 1;
inline constexpr int32_t kLibExtTargetModule = 3;
// ".*": a library named without its platform's extension.
inline constexpr int32_t kLibExtWildcard = 4;

// The position of the dot of the name's known extension (above 0), or 0 with
// *index -1 when it has none. The tail from the last dot matches an entry
// when it begins with it, ignoring case; the first entry that matches counts.
int32_t FindLibExtension(char const* name, int32_t length, int32_t* index);

// Puts the extension of entry `to` in place of the name's known extension,
// also when it is that entry already; a name without one is left alone. 2
// when the result would reach 255 characters (the name unchanged).
MgErr ReplaceLibExtension(unsigned char* name, int32_t to);

// A known extension other than the wildcard (toWildcard) or this host's is
// replaced by it (2 when the result would reach 255 characters); then, with
// a path, the path's last component becomes the name. The Pascal name and the
// C-string name each have room for 256 bytes; the long string grows as needed.
MgErr SetLibExtension(unsigned char* name, Path_t** path, bool toWildcard);
MgErr SetLibExtension(char* name, Path_t** path, bool toWildcard);
MgErr SetLibExtension(LStrHandle name, Path_t** path, bool toWildcard);
