// A reservation of an object heap's scratch fields for one reason, held for
// a scope.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"

class AutoScratchReserve {
public:
    explicit AutoScratchReserve(UHandle heap) : m_heap(heap) {}
    AutoScratchReserve(UHandle heap, int32_t reason) : m_heap(heap) { reserve(reason); }
    ~AutoScratchReserve() { release(); }
    AutoScratchReserve(AutoScratchReserve const&) = delete;
    AutoScratchReserve& operator=(AutoScratchReserve const&) = delete;

    // A second reservation while one is held is refused with a report.
    void reserve(int32_t reason);
    void release();
    int32_t reason() const { return m_reason; }

private:
    UHandle m_heap;
    int32_t m_reason = 0;
};
