// The debug flag bytes of a data space's nodes (byte 3 of each entry of
// table A), which the kernel tests as a node runs.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"

// Node flag 1: the element stops at the node (a breakpoint or a pause).
inline constexpr uint8_t kNodeFlagStop = 0x01;

// SetDSNodeDebugFlags: flags set (set nonzero) or cleared on one node, or
// on every node (1 to the count - 1) for the index -1, under the data
// space's "dsRights". An index of 0 or below, one past the table or a data
// space without a table changes nothing. A change that starts at node 1
// recomputes the panel flags.
void SetDSNodeDebugFlags(DSHeader* ds, int32_t node, uint8_t flags, int32_t set);
