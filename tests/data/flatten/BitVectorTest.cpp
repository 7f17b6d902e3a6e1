// The bit vector's runs of bits beside the same bits set and read one at a
// time: the same words at every position and width, over old bits of both
// values, and nothing written or read past the bit count.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/flatten/BitVector.h"

namespace ZB_FILE_LOCAL {

constexpr int32_t kWords = 8;
constexpr int32_t kBits = kWords * 32;

// Words of a fixed pattern, so that both cleared and set bits are overwritten.
std::vector<uint8_t> Pattern(uint8_t seed) {
    std::vector<uint8_t> words(kWords * 4);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint8_t>(seed * (i + 1) ^ (i * 0x3B));
    return words;
}

uint64_t ValueFor(int32_t n, uint64_t seed) {
    uint64_t const v = seed * 0x9E3779B97F4A7C15ull;
    return n >= 64 ? v : v & ((uint64_t{1} << n) - 1);
}

TEST(BitVectorTest, ValuesMatchBitByBit) {
    for (uint8_t seed : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x5A}}) {
        for (int32_t pos = 0; pos < 20; ++pos) {
            for (int32_t n = 0; n <= 64; ++n) {
                std::vector<uint8_t> runWords = Pattern(seed);
                std::vector<uint8_t> bitWords = runWords;
                VAconstant run(runWords.data(), kWords, kBits);
                VAconstant bits(bitWords.data(), kWords, kBits);
                uint64_t const value = ValueFor(n, static_cast<uint64_t>(pos * 65 + n + seed));
                run.PutValue(pos, n, value);
                for (int32_t k = 0; k < n; ++k)
                    bits.SetBit(pos + k, (value >> (n - 1 - k)) & 1);
                ASSERT_EQ(runWords, bitWords) << "put " << n << " bits at " << pos;
                uint64_t read = 0;
                for (int32_t k = 0; k < n; ++k)
                    read = (read << 1) | (bits.GetBit(pos + k) ? 1u : 0u);
                ASSERT_EQ(run.GetValue(pos, n), read) << "got " << n << " bits at " << pos;
                ASSERT_EQ(read, value) << n << " bits at " << pos;
            }
        }
    }
}

TEST(BitVectorTest, BytesMatchBitByBit) {
    std::vector<uint8_t> src(24);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<uint8_t>(0xC3 ^ (i * 29));
    for (uint8_t seed : {uint8_t{0x00}, uint8_t{0xFF}}) {
        for (int32_t pos = 0; pos < 17; ++pos) {
            for (int32_t n = 0; n <= 130; ++n) {
                std::vector<uint8_t> runWords = Pattern(seed);
                std::vector<uint8_t> bitWords = runWords;
                VAconstant run(runWords.data(), kWords, kBits);
                VAconstant bits(bitWords.data(), kWords, kBits);
                run.PutBytes(pos, n, src.data());
                for (int32_t k = 0; k < n; ++k)
                    bits.SetBit(pos + k, (src[static_cast<size_t>(k / 8)] >> (7 - k % 8)) & 1);
                ASSERT_EQ(runWords, bitWords) << "put " << n << " bits at " << pos;
                std::vector<uint8_t> got(17, 0xEE);
                std::vector<uint8_t> want(17, 0xEE);
                run.GetBytes(pos, n, got.data());
                std::fill(want.begin(), want.begin() + (n + 7) / 8, uint8_t{0});
                for (int32_t k = 0; k < n; ++k)
                    if (bits.GetBit(pos + k))
                        want[static_cast<size_t>(k / 8)] |= static_cast<uint8_t>(0x80u >> (k % 8));
                ASSERT_EQ(got, want) << "got " << n << " bits at " << pos;
            }
        }
    }
}

TEST(BitVectorTest, NothingPastTheBitCount) {
    std::vector<uint8_t> words = Pattern(0x77);
    std::vector<uint8_t> const before = words;
    VAconstant v(words.data(), kWords, 40);
    v.PutValue(30, 11, ~uint64_t{0});
    v.PutValue(0, 65, 1);
    v.PutBytes(33, 8, before.data());
    EXPECT_EQ(words, before);
    EXPECT_EQ(v.GetValue(30, 11), 0u);
    std::vector<uint8_t> out(2, 0xEE);
    v.GetBytes(39, 2, out.data());
    EXPECT_EQ(out, std::vector<uint8_t>(2, 0xEE));
    // The last bits that fit are written.
    v.PutValue(30, 10, 0);
    EXPECT_EQ(v.GetValue(30, 10), 0u);
    EXPECT_EQ(v.GetValue(0, 30), VAconstant(std::vector<uint8_t>(before).data(), kWords, 40).GetValue(0, 30));
}

}  // namespace ZB_FILE_LOCAL
