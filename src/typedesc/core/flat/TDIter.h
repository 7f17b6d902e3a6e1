// A position in a flat type descriptor, with the number of bytes that may be
// read or written from it. Every reader of flat descriptors stays inside them.
#pragma once

#include <cstdint>

class TDIter {
public:
    TDIter() = default;
    TDIter(uint8_t* p, uint32_t avail) : m_p(p), m_avail(p ? avail : 0) {}

    uint8_t* Ptr() const { return m_p; }
    uint32_t Avail() const { return m_avail; }
    bool IsNull() const { return m_p == nullptr; }
    explicit operator bool() const { return m_p != nullptr; }

    // The position offset bytes on, with what is left there; null when that
    // lies beyond the end.
    TDIter Advance(uint32_t offset) const {
        return m_p && offset <= m_avail ? TDIter(m_p + offset, m_avail - offset) : TDIter();
    }
    // The same position with at most n bytes.
    TDIter Limit(uint32_t n) const { return TDIter(m_p, n < m_avail ? n : m_avail); }

private:
    uint8_t* m_p = nullptr;
    uint32_t m_avail = 0;
};
