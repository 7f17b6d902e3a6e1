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

// What reading variable arrays of the type allocates per byte of its
// flattened input at most: each element read gets its default data first,
// so for every variable array the room of one element over the 4 bytes
// that such an element takes flattened at least, summed over the arrays.
// Saturates, and is UINT64_MAX for a variable array of elements that take
// no memory (nothing bounds their count); 0 without variable arrays whose
// elements allocate.
uint64_t ElementRoomPerFlatByte(TDImp const* td);
