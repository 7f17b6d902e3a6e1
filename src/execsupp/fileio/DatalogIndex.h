// The record index of datalogs of variable-size records: a tree of nodes of
// kDatalogNodeSlots big-endian offsets. A leaf holds the offsets of 128
// records; a node above it those of 128 nodes of the level below; the
// header's root field is the top node. Every offset read from the file is
// checked to lie within it before it is followed; the walk from the root
// takes one step per level, so no index can make it loop.
#pragma once

#include <cstdint>

#include "execsupp/fileio/DatalogFormat.h"

inline constexpr int32_t kDatalogNodeSlots = 128;
inline constexpr int32_t kDatalogNodeSize = 4 * kDatalogNodeSlots;

// The levels below the top node of a tree that holds count records.
int32_t DatalogDepth(int64_t count);

// Where record `record` starts: 0 to the count; the count is the end of the
// file. 71 for an index entry outside the file.
MgErr DatalogRecordOffset(Datalog const& d, int32_t record, int64_t* offset);

// Appends n records of the flattened bytes, the size of each in sizes (null
// for fixed-size records), and rewrites the header after each batch; the
// file is flushed when the write started the file or ended in another leaf.
// On a failure the batches already written stay counted.
MgErr DatalogAppend(Datalog& d, uint8_t const* bytes, int32_t const* sizes, int32_t n);

// Cuts the datalog to its first count records (fewer than it holds).
MgErr DatalogTruncate(Datalog& d, int32_t count);
