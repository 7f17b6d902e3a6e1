// The queue elements a data space holds, made ready by its Init procedure:
// the VI element (index 2, one input awaited), the top element (index 1)
// and the clone elements (index 3 on).
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"

void InitEmbeddedElements(DSHeader* ds);
// count elements at header + offset, recorded in the header; each cleared,
// bound to the data space, one input awaited.
void InitCloneElements(DSHeader* ds, int32_t count, int32_t offset);
