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

// What reading variable arrays of the type from that many flattened bytes
// allocates per byte at most: the reader holds an element count against the
// least flattened size of an element and gives each element its memory and
// default data, so for every variable array that memory over that size,
// summed over the arrays. UINT64_MAX (saturating) for a variable array of
// elements that take no memory, or whose least size exceeds the bytes: the
// reader cannot hold their count against anything.
uint64_t ElementRoomPerFlatByte(TDImp const* td, int32_t bytes);

// Whether a datum of the type, read from `read` bytes of outside input
// (`given` bytes in all, descriptor included), allocates at most
// perByte × given + slack: its own size, its default data, and what the
// elements of its variable arrays take per byte read. False for a null
// descriptor.
bool DataRoomFitsInput(TDImp const* td, int64_t given, int64_t read, uint64_t perByte, uint64_t slack);
