/*
 * Hashes a buffer held in memory in a single call. Sha256 feeds the whole 64-byte blocks to
 * Compress straight from the input, then builds the remaining bytes, the end marker and the bit
 * length in a local tail of one or two blocks. Eight chaining words carry the result from block to
 * block, so the blocks must be compressed in order. Sha256Hex only spells out the digest; no state
 * outlives a call.
 */
#include "manager/text/Sha256.h"

#include <cstdio>

namespace {

constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

uint32_t Rotr(uint32_t x, int n) {
    // n must lie in 1 to 31, since a shift by 32 is undefined; the callers here use 2 to 25.
    return (x >> n) | (x << (32 - n));
}

void Compress(uint32_t h[8], uint8_t const* block) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t{block[4 * i]} << 24 | uint32_t{block[4 * i + 1]} << 16 | uint32_t{block[4 * i + 2]} << 8 |
               block[4 * i + 3];
    for (int i = 16; i < 64; ++i) {
        uint32_t const s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t const s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = h[i];
    for (int i = 0; i < 64; ++i) {
        uint32_t const s1 = Rotr(v[4], 6) ^ Rotr(v[4], 11) ^ Rotr(v[4], 25);
        uint32_t const ch = (v[4] & v[5]) ^ (~v[4] & v[6]);
        uint32_t const t1 = v[7] + s1 + ch + kRound[i] + w[i];
        uint32_t const s0 = Rotr(v[0], 2) ^ Rotr(v[0], 13) ^ Rotr(v[0], 22);
        uint32_t const maj = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
        // s0, maj and t1 need the old words, so they are computed before this shift. Afterwards
        // v[4] holds the former v[3], to which t1 is added.
        for (int j = 7; j > 0; --j)
            v[j] = v[j - 1];
        v[4] += t1;
        v[0] = t1 + s0 + maj;
    }
    for (int i = 0; i < 8; ++i)
        h[i] += v[i];
}

}  // namespace

Sha256Digest Sha256(uint8_t const* data, size_t size) {
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    size_t whole = size - size % 64;
    for (size_t i = 0; i < whole; i += 64)
        Compress(h, data + i);
    uint8_t tail[128] = {};
    size_t const rest = size - whole;
    for (size_t i = 0; i < rest; ++i)
        tail[i] = data[whole + i];
    tail[rest] = 0x80;
    // The marker and the length take 9 bytes: a rest of 55 still fits one block, a rest of 56
    // needs two.
    size_t const tailSize = rest + 9 <= 64 ? 64 : 128;
    uint64_t const bits = static_cast<uint64_t>(size) * 8;
    // The length goes in big-endian, lowest byte last: 3 input bytes give 24 bits, so the final
    // byte is 0x18.
    for (int i = 0; i < 8; ++i)
        tail[tailSize - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
    for (size_t i = 0; i < tailSize; i += 64)
        Compress(h, tail + i);
    Sha256Digest d;
    for (int i = 0; i < 32; ++i)
        d[i] = static_cast<uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
    return d;
}

std::string Sha256Hex(uint8_t const* data, size_t size) {
    std::string out;
    Sha256Digest const d = Sha256(data, size);
    char two[3];
    for (uint8_t b : d) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}
