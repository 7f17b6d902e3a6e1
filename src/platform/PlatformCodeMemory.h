#pragma once

// Memory for compiled code. A block is whole pages of its own, mapped
// read/write when allocated; it is switched between read/write (while code is
// copied in and bound) and read/execute (while it may run), never both. The
// access of every block is kept here, so that it can be asked for any address.
//
// Results are 0 or the host's error number (errno), which also goes into the
// calling task's error number (errnoGet).

#include <cstddef>

enum class PlatformCodeAccess { kNone, kReadWrite, kReadExecute };

// A cleared read/write block of at least size bytes (at least one page),
// page-aligned; EINVAL for size 0, ENOMEM when it cannot be mapped.
int PlatformCodeAlloc(std::size_t size, void** block);

// Switches a block to read/write or read/execute; EINVAL for an address that
// starts no block or for kNone. A failed switch leaves the block as it was.
int PlatformCodeProtect(void* block, PlatformCodeAccess access);

// The access of the block that holds the address; kNone outside every block.
PlatformCodeAccess PlatformCodeAccessOf(const void* address);

// The bytes mapped for a block (whole pages); 0 for an address that starts
// none.
std::size_t PlatformCodeSize(const void* block);

// Unmaps a block; EINVAL for an address that starts none.
int PlatformCodeFree(void* block);

// The page size of the code blocks.
std::size_t PlatformCodePageSize();
