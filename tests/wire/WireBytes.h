// Big-endian bytes, written and read one by one. The reader never reads
// past its end: a read that does not fit fails the reader (Ok() false) and
// answers zero or empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wire {

using Bytes = std::vector<uint8_t>;

class Writer {
public:
    Writer& U8(uint8_t v);
    Writer& U16(uint16_t v);
    Writer& U32(uint32_t v);
    Writer& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    Writer& F64(double v);
    Writer& Raw(Bytes const& b);
    // A length byte and the text.
    Writer& PStr(std::string const& s);
    // An int32 count and the bytes.
    Writer& LStr(std::string const& s);
    // Pads to an even length with one zero byte.
    Writer& Align2();

    Bytes const& bytes() const { return m_bytes; }
    std::size_t size() const { return m_bytes.size(); }
    // Stores v at pos (which must already be written), big-endian.
    void PatchU16(std::size_t pos, uint16_t v);

private:
    Bytes m_bytes;
};

class Reader {
public:
    explicit Reader(Bytes const& b) : m_bytes(b.data()), m_size(b.size()) {}
    Reader(uint8_t const* p, std::size_t n) : m_bytes(p), m_size(n) {}

    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    int32_t I32() { return static_cast<int32_t>(U32()); }
    double F64();
    Bytes Raw(std::size_t n);
    std::string PStr();
    std::string LStr();

    bool Ok() const { return m_ok; }
    std::size_t Pos() const { return m_pos; }
    std::size_t Left() const { return m_ok ? m_size - m_pos : 0; }
    bool AtEnd() const { return m_ok && m_pos == m_size; }

private:
    bool Take(std::size_t n);

    uint8_t const* m_bytes;
    std::size_t m_size;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

}  // namespace wire
