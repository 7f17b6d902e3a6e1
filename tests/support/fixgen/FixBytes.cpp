#include "FixBytes.h"

#include <cstring>
#include <limits>

#include "manager/numeric/ByteOrder.h"

UHandle FixNewHandle(FixBytes const& bytes) {
    if (bytes.size() > std::numeric_limits<int32_t>::max())
        return nullptr;
    UHandle const h = DSNewHandle(uint32_t(bytes.size()));
    if (h && !bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

FixWriter& FixWriter::U8(uint32_t v) {
    m_bytes.push_back(uint8_t(v));
    return *this;
}

FixWriter& FixWriter::U16(uint32_t v) {
    uint8_t b[2];
    SetAWord(b, int32_t(v & 0xFFFF));
    return Raw(b, sizeof b);
}

FixWriter& FixWriter::U32(uint32_t v) {
    uint8_t b[4];
    SetALong(b, int32_t(v));
    return Raw(b, sizeof b);
}

FixWriter& FixWriter::Raw(void const* data, size_t size) {
    auto const* p = static_cast<uint8_t const*>(data);
    m_bytes.insert(m_bytes.end(), p, p + size);
    return *this;
}

FixWriter& FixWriter::PStr(std::string const& text) {
    size_t const n = text.size() < 255 ? text.size() : 255;
    U8(uint32_t(n));
    return Raw(text.data(), n);
}

FixWriter& FixWriter::Pad(size_t n) {
    while (m_bytes.size() % n)
        m_bytes.push_back(0);
    return *this;
}

void FixWriter::PutU32(size_t at, uint32_t v) {
    SetALong(m_bytes.data() + at, int32_t(v));
}

std::string FixCodeText(uint32_t code) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char const c = char((code >> shift) & 0xFF);
        s += (c >= 0x20 && c < 0x7F) ? c : '.';
    }
    return s;
}
