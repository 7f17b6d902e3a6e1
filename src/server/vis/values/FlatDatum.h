// A datum built in its flattened form (big-endian) and read back into a
// caller's variable with the datum's type: for the answers whose layout in
// memory is the type's, not the builder's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "manager/report/MgErr.h"

class TDR;

class FlatDatum {
public:
    void Word(int32_t v) { Put(v, 2); }
    void Long(int32_t v) { Put(v, 4); }
    void Bytes(uint8_t const* p, std::size_t n) { m_bytes.insert(m_bytes.end(), p, p + n); }
    // A string: its length, then its bytes.
    void String(uint8_t const* p, std::size_t n) {
        Long(static_cast<int32_t>(n));
        Bytes(p, n);
    }
    // The descriptor as a one-dimensional array of 16-bit integers: its
    // bytes in pairs, the size element first (none for an empty type).
    void TypeArray(TDR const& type);
    std::vector<uint8_t> const& Get() const { return m_bytes; }
    // Unflattened into the datum of the type; the reader's error.
    MgErr ReadInto(TDR const& type, void* data) const;

private:
    void Put(int32_t v, int n) {
        for (int i = n - 1; i >= 0; --i)
            m_bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    }
    std::vector<uint8_t> m_bytes;
};
