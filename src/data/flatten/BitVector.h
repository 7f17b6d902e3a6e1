// A vector of bits packed from the most significant bit of each byte down,
// so that its words read as most-significant-byte-first 32-bit words on any
// build. It owns its words or borrows a caller's.
#pragma once

#include <cstdint>
#include <vector>

class VAconstant {
public:
    // Empty and owning.
    VAconstant() = default;
    // Borrows wordCount words at words; at most their bits are used.
    VAconstant(uint8_t* words, int32_t wordCount, int32_t bits);
    VAconstant(VAconstant const&) = delete;
    VAconstant& operator=(VAconstant const&) = delete;

    // Growing an owned vector allocates bits / 32 + 1 zeroed words; shrinking
    // only lowers the bit count. False when memory runs out or a borrowed
    // vector would pass its words.
    bool Resize(int32_t bits);
    int32_t BitCount() const { return m_bits; }
    int32_t WordsNeeded() const { return (m_bits + 31) / 32; }
    uint8_t const* Words() const { return m_words; }

    // The n low bits of value at pos, most significant first; nothing when
    // they would pass the bit count.
    void PutValue(int32_t pos, int32_t n, uint64_t value);
    // n bits at pos as a number; 0 when they would pass the bit count.
    uint64_t GetValue(int32_t pos, int32_t n) const;
    // n bits of the bytes at src, from the most significant bit of the first.
    void PutBytes(int32_t pos, int32_t n, uint8_t const* src);
    void GetBytes(int32_t pos, int32_t n, uint8_t* dst) const;
    // Past the bit count a bit reads 0 and is not written.
    bool GetBit(int32_t i) const;
    void SetBit(int32_t i, bool on);

private:
    bool Holds(int32_t pos, int32_t n) const;
    // Unchecked, a byte's share of the bits at a time; n at most 64.
    void PutBits(int32_t pos, int32_t n, uint64_t value);
    uint64_t GetBits(int32_t pos, int32_t n) const;

    std::vector<uint8_t> m_owned;
    uint8_t* m_words = nullptr;
    int32_t m_bits = 0;
    int32_t m_wordCount = 0;
    bool m_owns = true;
};
