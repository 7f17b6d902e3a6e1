// Finds an element of a cluster by its number in pre-order, where a nested
// cluster takes one number itself before its own elements.
#pragma once

#include <cstdint>

class TDR;

// The data offset (offset plus the element's offset in the cluster, with the
// align mode) of element *index, whose type goes to *elementType; -1 and the
// null type when the cluster holds fewer, *index then holding how many
// numbers remain.
int32_t TargetedNmxIndexToDSO(TDR const& cluster, int32_t* index, int32_t offset, TDR* elementType,
                              int32_t alignMode);
