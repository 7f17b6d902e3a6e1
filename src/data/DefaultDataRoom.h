// How much memory the default datum of a type allocates beyond its own
// size: the blocks of bounded and fixed strings and of fixed and bounded
// arrays (with what their elements allocate), through clusters, repeated
// blocks and measurement data. Readers of types from outside weigh it
// against the input before they make a datum.
#pragma once

#include <cstdint>

class TDImp;

// Saturates at UINT64_MAX; 0 for a null descriptor.
uint64_t DefaultDataRoom(TDImp const* td);
