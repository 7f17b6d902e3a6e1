// Counts the C-heap allocations (malloc, calloc, realloc, aligned_alloc,
// posix_memalign) that the program's own code makes on the calling thread
// while an AllocationCount lives on it: the engine's operator new and its
// memory zone take their blocks from there. The program is linked with these
// names wrapped (bench/CMakeLists.txt); every call goes on to the C library.
#pragma once

#include <cstdint>

class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(AllocationCount const&) = delete;
    AllocationCount& operator=(AllocationCount const&) = delete;

    // Allocations of this thread since the count began.
    uint64_t Count() const;
};
