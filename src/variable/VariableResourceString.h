// The texts of the shared-variable unit, from the engine's own resource
// file.
#pragma once

#include <cstdint>

#include "platform/VRQText.h"

namespace ql::variable {

// An entry of string list 33200 (its index as the list counts).
enum VariableResourceStringIndex : int32_t {};

inline constexpr int32_t kVariableStringListId = 33200;

// The entry; empty when the file, the list or the entry is missing.
ql::vrq::NarrowString getResourceString(VariableResourceStringIndex index);

}  // namespace ql::variable
