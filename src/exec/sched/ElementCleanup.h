// The per-element cleanup table of a data space (header cleanupTable): one
// (procedure, argument) pair for each queue element, pair n - 1 for the
// element of index n, so (clone count + 2) pairs. External code registers its
// abort callback here while it runs; a reset calls the callbacks.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"
#include "objmgr/sessions/RTCleanupProcs.h"

// The element is being reset: its pair was cleared, nothing registered.
inline constexpr MgErr kElementAbortingErr = 41;

struct ElementCleanupPair {
    RTCleanupProc proc;
    uint32_t arg;
};

// Stores the element's pair under the data space's "dsRights" mutex,
// allocating the table (cleared) on the first registration of a procedure.
// 0 without a table for a null procedure; 41 (pair cleared) while the
// element's abort flag is 1; 2 without memory; 1 for a null element or one
// whose index is outside the data space's elements.
MgErr SetElementCleanupProc(QElement* element, RTCleanupProc proc, uint32_t arg);

// The element's pair, or {null, 0} when it has none.
ElementCleanupPair ElementCleanupPairOf(QElement const* element);

// Calls every non-null pair of the data space in index order (top element
// first) and clears each before it is called, so that a callback runs once
// however often the data space is reset. Takes "dsRights" to read and clear
// each pair and releases it around the call (the mutex is owner-recursive:
// a caller holding it keeps it). The number of procedures called.
int32_t CallElementCleanupProcs(DSHeader* ds);

// Frees the table (the data space is being freed).
void DisposeElementCleanupTable(DSHeader* ds);
