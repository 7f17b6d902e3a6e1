// A fixed-size ring of numbered, named history entries, the oldest dropped
// when a new one does not fit; in a unique ring a value occurs once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "manager/text/ZbString.h"

class HistoryRing {
public:
    static constexpr uint32_t kFreeSlot = 0x1000002;
    // A unique ring takes no entry of this value.
    static constexpr uint32_t kNoEntry = 0x1000000;

    HistoryRing(int32_t capacity, bool unique);
    HistoryRing(HistoryRing const&) = delete;
    HistoryRing& operator=(HistoryRing const&) = delete;

    void Add(uint32_t value, ConstPStr name);
    // 1 with entry index (0 the oldest): its value and its name copied into
    // a buffer of 256 bytes (empty for none); 0 for an empty ring, a slot
    // beyond the arrays or a free slot.
    int32_t Get(int32_t index, uint32_t* value, PStr name) const;
    // Entry index, below the number of entries; later ones move towards the oldest.
    void Remove(int32_t index);
    int32_t Count() const;

private:
    int32_t Slot(int32_t index) const;

    int32_t m_capacity;
    bool m_unique;
    int32_t m_first = -1;
    int32_t m_last = -1;
    std::vector<uint32_t> m_values;
    std::vector<std::unique_ptr<unsigned char[]>> m_names;  // null for no name
};
