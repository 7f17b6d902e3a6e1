// The ring buffer of a queue or notifier unit: elements of one type, every
// slot always holding a valid datum. Elements move in and out by exchanging
// bytes with the caller's datum.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

inline constexpr MgErr kMechBufferEmpty = 114;
inline constexpr MgErr kMechBufferFull = 115;

class MechBuffer {
public:
    MechBuffer() = default;
    MechBuffer(MechBuffer const&) = delete;
    MechBuffer& operator=(MechBuffer const&) = delete;

    // maximum below 1: unbounded.
    MgErr Init(int32_t initialSlots, int32_t maximum, TDR const& type, int32_t lossy);
    void Dispose();
    MgErr Insert(void* element, bool atBack);
    MgErr Remove(void* output, int32_t copy);
    // All elements into the array at *output (null: none wanted).
    MgErr GetAll(TDR const& arrayType, DSHandle* output, int32_t keep);
    // wanted below 0: automatic growth.
    MgErr Grow(int32_t wanted);
    MgErr InflateSlots(int32_t from);
    void DeflateSlots(int32_t from, int32_t to);
    void Clear() { m_tail = m_head = m_count = 0; }

    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return m_capacity; }
    int32_t Maximum() const { return m_maximum; }
    bool Lossy() const { return m_lossy != 0; }
    TDR const& Type() const { return m_type; }

private:
    uint8_t* Slot(int32_t i) const { return m_data + static_cast<size_t>(i) * static_cast<size_t>(m_size); }
    int32_t Forward(int32_t i) const { return i + 1 >= m_capacity ? 0 : i + 1; }
    int32_t Back(int32_t i) const { return i == 0 ? m_capacity - 1 : i - 1; }
    void Exchange(void* element, int32_t slot);
    MgErr Allocate(int32_t capacity);

    int32_t m_size = 0;
    TDR m_type;
    int32_t m_tail = 0;
    int32_t m_head = 0;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    int32_t m_maximum = -1;
    uint8_t* m_data = nullptr;
    int32_t m_lossy = 0;
};
