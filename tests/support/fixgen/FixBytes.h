// Bytes of generated files and the big-endian writer that lays them out
// field by field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "manager/memory/MemoryManager.h"

using FixBytes = std::vector<uint8_t>;

// A new handle holding a copy of the bytes; null without memory or for more
// bytes than a handle holds.
UHandle FixNewHandle(FixBytes const& bytes);

class FixWriter {
public:
    FixWriter& U8(uint32_t v);
    FixWriter& U16(uint32_t v);
    FixWriter& U32(uint32_t v);
    FixWriter& Raw(void const* data, size_t size);
    FixWriter& Raw(FixBytes const& bytes) { return Raw(bytes.data(), bytes.size()); }
    // A Pascal string: length byte, then the text (at most 255 characters).
    FixWriter& PStr(std::string const& text);
    // Zero bytes up to a multiple of n from the start.
    FixWriter& Pad(size_t n);
    // Overwrites the 32-bit word at the offset.
    void PutU32(size_t at, uint32_t v);

    size_t Size() const { return m_bytes.size(); }
    FixBytes const& Bytes() const { return m_bytes; }
    FixBytes Take() { return std::move(m_bytes); }

private:
    FixBytes m_bytes;
};

// The four characters as the word whose high byte is the first.
constexpr uint32_t FixCode(char const (&c)[5]) {
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
           uint32_t(uint8_t(c[3]));
}
// The code as its four characters.
std::string FixCodeText(uint32_t code);
