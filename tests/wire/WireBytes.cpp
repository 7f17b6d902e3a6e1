#include "wire/WireBytes.h"

#include <cstring>

namespace wire {

Writer& Writer::U8(uint8_t v) {
    m_bytes.push_back(v);
    return *this;
}

Writer& Writer::U16(uint16_t v) {
    return U8(static_cast<uint8_t>(v >> 8)).U8(static_cast<uint8_t>(v));
}

Writer& Writer::U32(uint32_t v) {
    return U16(static_cast<uint16_t>(v >> 16)).U16(static_cast<uint16_t>(v));
}

Writer& Writer::F64(double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return U32(static_cast<uint32_t>(bits >> 32)).U32(static_cast<uint32_t>(bits));
}

Writer& Writer::Raw(Bytes const& b) {
    m_bytes.insert(m_bytes.end(), b.begin(), b.end());
    return *this;
}

Writer& Writer::PStr(std::string const& s) {
    U8(static_cast<uint8_t>(s.size()));
    m_bytes.insert(m_bytes.end(), s.begin(), s.end());
    return *this;
}

Writer& Writer::LStr(std::string const& s) {
    U32(static_cast<uint32_t>(s.size()));
    m_bytes.insert(m_bytes.end(), s.begin(), s.end());
    return *this;
}

Writer& Writer::Align2() {
    return m_bytes.size() % 2 ? U8(0) : *this;
}

void Writer::PatchU16(std::size_t pos, uint16_t v) {
    m_bytes.at(pos) = static_cast<uint8_t>(v >> 8);
    m_bytes.at(pos + 1) = static_cast<uint8_t>(v);
}

bool Reader::Take(std::size_t n) {
    if (!m_ok || n > m_size - m_pos) {
        m_ok = false;
        return false;
    }
    return true;
}

uint8_t Reader::U8() {
    if (!Take(1))
        return 0;
    return m_bytes[m_pos++];
}

uint16_t Reader::U16() {
    if (!Take(2))
        return 0;
    auto const v = static_cast<uint16_t>((m_bytes[m_pos] << 8) | m_bytes[m_pos + 1]);
    m_pos += 2;
    return v;
}

uint32_t Reader::U32() {
    if (!Take(4))
        return 0;
    uint32_t const hi = U16();
    return (hi << 16) | U16();
}

double Reader::F64() {
    if (!Take(8))
        return 0;
    uint64_t const hi = U32();
    uint64_t const bits = (hi << 32) | U32();
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

Bytes Reader::Raw(std::size_t n) {
    if (!Take(n))
        return {};
    Bytes out(m_bytes + m_pos, m_bytes + m_pos + n);
    m_pos += n;
    return out;
}

std::string Reader::PStr() {
    std::size_t const n = U8();
    Bytes const b = Raw(n);
    return {b.begin(), b.end()};
}

std::string Reader::LStr() {
    int32_t const n = I32();
    if (n < 0) {
        m_ok = false;
        return {};
    }
    Bytes const b = Raw(static_cast<std::size_t>(n));
    return {b.begin(), b.end()};
}

}  // namespace wire
