// The string resources of generated files: version resources, "STR#"
// lists, "STR " texts and extension lists, in their stored layouts.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "FixBytes.h"

// 'vers': the version word, the int16 language, the name as a Pascal string.
FixBytes FixVers(uint32_t word, int32_t language, std::string const& name);
// "STR#": int16 count, then Pascal strings.
FixBytes FixStrList(std::vector<std::string> const& items);
// "STR ": one Pascal string.
FixBytes FixStr(std::string const& text);
// 'EXTL': int32 count, then per entry an unused word, the file type and the
// extension, zero-terminated in 4 bytes.
FixBytes FixExtList(std::vector<std::pair<std::string, uint32_t>> const& entries);
