// Handles made and disposed one after another by the calling thread, as for
// the elements of one array: the checks every DSNewHandle and DSDisposeHandle
// make of the zone and of the thread's stock are made once for the run. What
// the stock cannot serve, and everything while a tracker, the memory debugger
// or injected failures are on, goes through DSNewHandle and DSDisposeHandle.
// The zone's counters take the run's new handles when it ends. A run lives
// on the stack of the thread that uses it.
#pragma once

#include <cstdint>

#include "manager/memory/MemZone.h"
#include "manager/memory/MemoryManager.h"

class HandleRun {
public:
    HandleRun() : m_zone(gMemZone), m_stock(m_zone ? m_zone->StockForRun() : nullptr) {}
    ~HandleRun() {
        if (m_made)
            m_zone->BumpRun(m_made);
    }
    HandleRun(HandleRun const&) = delete;
    HandleRun& operator=(HandleRun const&) = delete;

    // DSNewHandle(size).
    UHandle New(uint32_t size) {
        if (m_stock) {
            if (UHandle const h = MemZoneRec::NewFromStock(*m_stock, size, false)) {
                ++m_made;
                return h;
            }
        }
        return DSNewHandle(size);
    }

    // Disposes the handle h (not null) as DSDisposeHandle does; the size
    // DSGetHandleSize answered for it before.
    int32_t Release(UHandle h) {
        if (m_stock) {
            int64_t const size = m_zone->DisposeToStock(*m_stock, h);
            if (size >= 0)
                return static_cast<int32_t>(size);
        }
        int32_t const size = DSGetHandleSize(h);
        DSDisposeHandle(h);
        return size;
    }

private:
    MemZoneRec* const m_zone;
    MemZoneRec::Stock* const m_stock;
    uint32_t m_made = 0;
};
