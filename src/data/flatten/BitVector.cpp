#include "data/flatten/BitVector.h"

#include <algorithm>
#include <new>

VAconstant::VAconstant(uint8_t* words, int32_t wordCount, int32_t bits)
    : m_words(words), m_wordCount(words && wordCount > 0 ? wordCount : 0), m_owns(false) {
    int64_t const room = static_cast<int64_t>(m_wordCount) * 32;
    m_bits = static_cast<int32_t>(std::clamp<int64_t>(bits, 0, room));
}

bool VAconstant::Resize(int32_t bits) {
    if (bits < 0)
        return false;
    if (bits <= m_bits || static_cast<int64_t>(bits) <= static_cast<int64_t>(m_wordCount) * 32) {
        m_bits = bits;
        return true;
    }
    if (!m_owns)
        return false;
    int32_t const words = bits / 32 + 1;
    try {
        m_owned.resize(static_cast<std::size_t>(words) * 4, 0);
    } catch (std::bad_alloc const&) {
        return false;
    }
    m_words = m_owned.data();
    m_wordCount = words;
    m_bits = bits;
    return true;
}

bool VAconstant::Holds(int32_t pos, int32_t n) const {
    return m_words && pos >= 0 && n >= 0 && static_cast<int64_t>(pos) + n <= m_bits;
}

bool VAconstant::GetBit(int32_t i) const {
    if (!Holds(i, 1))
        return false;
    return (m_words[i / 8] >> (7 - i % 8)) & 1;
}

void VAconstant::SetBit(int32_t i, bool on) {
    if (!Holds(i, 1))
        return;
    auto const mask = static_cast<uint8_t>(0x80u >> (i % 8));
    m_words[i / 8] = static_cast<uint8_t>(on ? m_words[i / 8] | mask : m_words[i / 8] & ~mask);
}

void VAconstant::PutValue(int32_t pos, int32_t n, uint64_t value) {
    if (n > 64 || !Holds(pos, n))
        return;
    for (int32_t k = 0; k < n; ++k)
        SetBit(pos + k, (value >> (n - 1 - k)) & 1);
}

uint64_t VAconstant::GetValue(int32_t pos, int32_t n) const {
    if (n > 64 || !Holds(pos, n))
        return 0;
    uint64_t value = 0;
    for (int32_t k = 0; k < n; ++k)
        value = (value << 1) | static_cast<uint64_t>(GetBit(pos + k));
    return value;
}

void VAconstant::PutBytes(int32_t pos, int32_t n, uint8_t const* src) {
    if (!src || !Holds(pos, n))
        return;
    for (int32_t k = 0; k < n; ++k)
        SetBit(pos + k, (src[k / 8] >> (7 - k % 8)) & 1);
}

void VAconstant::GetBytes(int32_t pos, int32_t n, uint8_t* dst) const {
    if (!dst || !Holds(pos, n))
        return;
    std::fill(dst, dst + (n + 7) / 8, uint8_t{0});
    for (int32_t k = 0; k < n; ++k)
        if (GetBit(pos + k))
            dst[k / 8] = static_cast<uint8_t>(dst[k / 8] | (0x80u >> (k % 8)));
}
