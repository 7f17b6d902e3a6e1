#include "editor/shell/HistoryRing.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

std::unique_ptr<unsigned char[]> CopyName(ConstPStr name) {
    if (!name)
        return nullptr;
    std::unique_ptr<unsigned char[]> copy(new (std::nothrow) unsigned char[static_cast<size_t>(PStrLen(name)) + 1]);
    if (copy)
        std::memcpy(copy.get(), name, static_cast<size_t>(PStrLen(name)) + 1);
    return copy;
}

}  // namespace

HistoryRing::HistoryRing(int32_t capacity, bool unique)
    : m_capacity(capacity > 0 ? capacity : 0),
      m_unique(unique),
      m_values(static_cast<size_t>(m_capacity), kFreeSlot),
      m_names(static_cast<size_t>(m_capacity)) {}

int32_t HistoryRing::Slot(int32_t index) const {
    int32_t slot = m_first + index;
    if (slot >= m_capacity)
        slot -= m_capacity;
    return slot;
}

int32_t HistoryRing::Count() const {
    if (m_first < 0)
        return 0;
    return m_last >= m_first ? m_last - m_first + 1 : m_last + m_capacity - m_first + 1;
}

void HistoryRing::Add(uint32_t value, ConstPStr name) {
    if (m_capacity == 0 || value == kFreeSlot || (m_unique && value == kNoEntry))
        return;
    if (m_unique) {
        for (int32_t i = 0; i < Count();) {
            if (m_values[static_cast<size_t>(Slot(i))] == value)
                Remove(i);
            else
                ++i;
        }
    }
    if (m_first < 0) {
        m_first = m_last = 0;
    } else {
        m_last = (m_last + 1) % m_capacity;
        if (m_last == m_first) {
            m_names[static_cast<size_t>(m_first)].reset();
            m_first = (m_first + 1) % m_capacity;
        }
    }
    m_values[static_cast<size_t>(m_last)] = value;
    m_names[static_cast<size_t>(m_last)] = CopyName(name);
}

int32_t HistoryRing::Get(int32_t index, uint32_t* value, PStr name) const {
    // Past the newest entry the slot would wrap onto an entry again.
    if (m_first < 0 || index < 0 || index >= Count())
        return 0;
    int32_t const slot = Slot(index);
    if (slot >= m_capacity || m_values[static_cast<size_t>(slot)] == kFreeSlot)
        return 0;
    if (value)
        *value = m_values[static_cast<size_t>(slot)];
    if (name) {
        ConstPStr const stored = m_names[static_cast<size_t>(slot)].get();
        if (stored)
            std::memcpy(name, stored, static_cast<size_t>(PStrLen(stored)) + 1);
        else
            name[0] = 0;
    }
    return 1;
}

void HistoryRing::Remove(int32_t index) {
    int32_t const count = Count();
    if (index < 0 || index >= count)
        return;
    m_names[static_cast<size_t>(Slot(index))].reset();
    for (int32_t i = index; i + 1 < count; ++i) {
        size_t const to = static_cast<size_t>(Slot(i));
        size_t const from = static_cast<size_t>(Slot(i + 1));
        m_values[to] = m_values[from];
        m_names[to] = std::move(m_names[from]);
    }
    m_values[static_cast<size_t>(m_last)] = kFreeSlot;
    m_names[static_cast<size_t>(m_last)].reset();
    if (count == 1)
        m_first = m_last = -1;
    else
        m_last = m_last == 0 ? m_capacity - 1 : m_last - 1;
}
