// The host's commands on a data space's highlight list and parameter
// tables, each under the data space's "dsRights".
#pragma once

#include <cstdint>

class DataSpace;

// The element of the index (1 top, 2 VI entry, 3... clones) off the list.
void RemoveFromHiliteList(DataSpace* ds, int32_t qeIndex);
void DisposeHiliteList(DataSpace* ds);
void SetPTabCallFlags(DataSpace* ds, int32_t key, uint32_t flags);
