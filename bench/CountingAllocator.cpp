/*
 * Counts the heap allocations that a thread makes while an AllocationCount lives on it. The
 * linker's wrap option routes malloc and its relatives to the __wrap_ functions, which count and
 * then pass the call on to __real_ unchanged.
 */
#include "CountingAllocator.h"

#include <cstddef>

namespace {

thread_local bool tCounting = false;
thread_local uint64_t tAllocations = 0;

inline void Counted() {
    if (tCounting)
        ++tAllocations;
}

}  // namespace

extern "C" {

void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* p, size_t size);
void* __real_aligned_alloc(size_t align, size_t size);
int __real_posix_memalign(void** p, size_t align, size_t size);

void* __wrap_malloc(size_t size) {
    Counted();
    return __real_malloc(size);
}
void* __wrap_calloc(size_t count, size_t size) {
    Counted();
    return __real_calloc(count, size);
}
// Counts as one allocation even when the block grows in place.
void* __wrap_realloc(void* p, size_t size) {
    Counted();
    return __real_realloc(p, size);
}
void* __wrap_aligned_alloc(size_t align, size_t size) {
    Counted();
    return __real_aligned_alloc(align, size);
}
int __wrap_posix_memalign(void** p, size_t align, size_t size) {
    Counted();
    return __real_posix_memalign(p, align, size);
}

}  // extern "C"

// The count restarts here, so two of these must not overlap on one thread.
AllocationCount::AllocationCount() {
    tAllocations = 0;
    tCounting = true;
}
AllocationCount::~AllocationCount() { tCounting = false; }
uint64_t AllocationCount::Count() const { return tAllocations; }
