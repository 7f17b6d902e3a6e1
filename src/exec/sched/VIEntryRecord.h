// The VI-entry record of a data space and the elements a data space holds:
// its top element (index 1), the VI-entry element (index 2) and the clone
// elements (index 3 on).
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

// Creates the data-space mutex "dsRights" and either a cleared lock word
// (lockWord nonzero) or a five-level wait queue; the owner and the element
// cleared, the tag set. 2 when memory fails, with everything undone.
MgErr InitVIEntry(VIEntry* entry, int32_t lockWord);
// Destroys the mutex, frees the wait queue or lock word (the lockWord given
// at its creation) and clears owner and element.
void DisposeVIEntry(VIEntry* entry, int32_t lockWord);

// Index 0: null; 1 the top element; 2 the VI-entry element; 3 and on the
// clone element when index - 3 is below the clone count, else null. A found
// element with another index word is reported and returned.
QElement* QEFromIdx(DSHeader* ds, int32_t index);

// Its data space exists and is tagged, its index is in range and it lies
// where its index says.
bool QElementIsValid(QElement const* element);
