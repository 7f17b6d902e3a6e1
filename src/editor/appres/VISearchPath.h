// The VI search path: the default list of pseudo folders and the resource
// folder, and the configured list of token 3 with its "<foundvi>" entry.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

inline constexpr int32_t kVISearchPathToken = 3;

// A new list holding "<topvi>" "*", "<foundvi>", "<vilib>" "*", "<userlib>"
// "*", "<instrlib>" "*" and the resource folder; null without memory. An
// entry that cannot be made is reported and left out.
UHandle NewDefaultVISearchPath();
// A copy of the list and of each of its paths into *out (made when null).
MgErr CopyPathList(UHandle from, UHandle* out);

// Where "<foundvi>" (alone or with one further name) stands in the list,
// into gFoundVIPathIndex (-1 when absent), and whether "*" follows it, into
// gFoundVIStar.
void FindFoundVIEntry(UHandle list);
// The defaults record's list, then the settings record's from token 3 (a
// copy of the default when it does not read), with gFoundVIPathIndex and
// gFoundVIStar.
void InitVISearchPath();
