/*
 * Stores and fetches bit fields of up to 64 bits, and longer byte runs, in a byte buffer where bit
 * 0 is the top bit of byte 0. The public calls check the range through Holds before PutBits or
 * GetBits walks the bytes. An empty vector holds no position, so Resize must come before the first
 * write.
 */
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
    // Within the present words only the count changes; bits given up by shrinking reappear
    // unchanged if the vector grows again.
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
    // Growing may move the vector's storage, so the pointer is taken again. Had the allocation
    // failed, the old words and count would still stand.
    m_words = m_owned.data();
    m_wordCount = words;
    m_bits = bits;
    return true;
}

bool VAconstant::Holds(int32_t pos, int32_t n) const {
    // The sum is formed in 64 bits so that a large position cannot wrap past the test.
    return m_words && pos >= 0 && n >= 0 && static_cast<int64_t>(pos) + n <= m_bits;
}

bool VAconstant::GetBit(int32_t i) const {
    if (!Holds(i, 1))
        return false;
    // Bit 10 lies in byte 1 and is shifted down by 5.
    return (m_words[i / 8] >> (7 - i % 8)) & 1;
}

void VAconstant::SetBit(int32_t i, bool on) {
    if (!Holds(i, 1))
        return;
    auto const mask = static_cast<uint8_t>(0x80u >> (i % 8));
    m_words[i / 8] = static_cast<uint8_t>(on ? m_words[i / 8] | mask : m_words[i / 8] & ~mask);
}

// Writing the 5-bit value 10110 at position 6 puts 10 into the low two bits of byte 0, then 110
// into the top three of byte 1. The mask keeps the neighbouring bits.
void VAconstant::PutBits(int32_t pos, int32_t n, uint64_t value) {
    while (n > 0) {
        int32_t const offset = pos % 8;
        int32_t const take = std::min(8 - offset, n);
        int32_t const shift = 8 - offset - take;
        uint32_t const low = (1u << take) - 1;
        auto const bits = static_cast<uint32_t>(value >> (n - take)) & low;
        uint8_t& byte = m_words[pos / 8];
        byte = static_cast<uint8_t>((byte & ~(low << shift)) | (bits << shift));
        pos += take;
        n -= take;
    }
}

uint64_t VAconstant::GetBits(int32_t pos, int32_t n) const {
    uint64_t value = 0;
    while (n > 0) {
        int32_t const offset = pos % 8;
        int32_t const take = std::min(8 - offset, n);
        uint32_t const bits = (m_words[pos / 8] >> (8 - offset - take)) & ((1u << take) - 1);
        value = (value << take) | bits;
        pos += take;
        n -= take;
    }
    return value;
}

void VAconstant::PutValue(int32_t pos, int32_t n, uint64_t value) {
    if (n > 64 || !Holds(pos, n))
        return;
    PutBits(pos, n, value);
}

uint64_t VAconstant::GetValue(int32_t pos, int32_t n) const {
    if (n > 64 || !Holds(pos, n))
        return 0;
    return GetBits(pos, n);
}

void VAconstant::PutBytes(int32_t pos, int32_t n, uint8_t const* src) {
    if (!src || !Holds(pos, n))
        return;
    for (int32_t k = 0; k < n; k += 8) {
        int32_t const take = std::min(8, n - k);
        // A last partial byte gives its top bits: for n = 12 the second byte is shifted down by 4.
        PutBits(pos + k, take, static_cast<uint64_t>(src[k / 8] >> (8 - take)));
    }
}

void VAconstant::GetBytes(int32_t pos, int32_t n, uint8_t* dst) const {
    if (!dst || !Holds(pos, n))
        return;
    // The destination needs room for whole bytes; 12 bits fill two, the low four bits of the
    // second being 0.
    std::fill(dst, dst + (n + 7) / 8, uint8_t{0});
    for (int32_t k = 0; k < n; k += 8) {
        int32_t const take = std::min(8, n - k);
        dst[k / 8] = static_cast<uint8_t>(GetBits(pos + k, take) << (8 - take));
    }
}
