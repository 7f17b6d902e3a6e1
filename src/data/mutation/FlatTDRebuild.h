// Flat descriptors kept by older versions, rebuilt in the current form.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

// Builds a descriptor from the flat descriptor the handle holds, written by
// that version (the builder rewrites older forms), and replaces the
// handle's contents by its current flat form; a nonzero flag sets this
// thread's previous version to it meanwhile. 74 when no descriptor can be
// built, 2 when the current form cannot be made, else the resize's error.
MgErr RebuildFlatTDInHandle(UHandle* flat, int32_t flag, int32_t version, int32_t context);
