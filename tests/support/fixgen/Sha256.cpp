/*
 * Computes the SHA-256 digest of a buffer held whole in memory. Sha256Hex passes each full 64-byte
 * block to Block, which folds it into eight running 32-bit words, then pads the rest into one or
 * two last blocks and prints the words as hexadecimal. Blocks must go through in order, as each
 * starts from the words the one before left. No state outlives a call.
 */
#include "Sha256.h"

#include <array>
#include <cstdio>

namespace {

constexpr std::array<uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie between 1 and 31, since a shift by 32 is undefined.
uint32_t Rot(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void Block(std::array<uint32_t, 8>& h, uint8_t const* p) {
    uint32_t w[64];
    // Words are read big-endian. The casts come before the shifts because a byte of 0x80 or more,
    // promoted to int, would overflow at << 24.
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 | uint32_t(p[4 * i + 2]) << 8 | p[4 * i + 3];
    for (int i = 16; i < 64; ++i) {
        uint32_t const s0 = Rot(w[i - 15], 7) ^ Rot(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t const s1 = Rot(w[i - 2], 17) ^ Rot(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::array<uint32_t, 8> v = h;
    for (int i = 0; i < 64; ++i) {
        uint32_t const t1 = v[7] + (Rot(v[4], 6) ^ Rot(v[4], 11) ^ Rot(v[4], 25)) + ((v[4] & v[5]) ^ (~v[4] & v[6])) +
                            kRound[size_t(i)] + w[i];
        uint32_t const t2 = (Rot(v[0], 2) ^ Rot(v[0], 13) ^ Rot(v[0], 22)) + ((v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]));
        // t1 and t2 are taken from the old words before this shift; afterwards v[4] holds the old
        // v[3], to which t1 is added.
        for (int k = 7; k > 0; --k)
            v[size_t(k)] = v[size_t(k - 1)];
        v[4] += t1;
        v[0] = t1 + t2;
    }
    for (size_t i = 0; i < 8; ++i)
        h[i] += v[i];
}

}  // namespace

std::string Sha256Hex(uint8_t const* data, size_t size) {
    std::array<uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    size_t done = 0;
    for (; size - done >= 64; done += 64)
        Block(h, data + done);
    uint8_t tail[128] = {};
    size_t const rest = size - done;
    for (size_t i = 0; i < rest; ++i)
        tail[i] = data[done + i];
    tail[rest] = 0x80;
    // The 0x80 byte and 8 length bytes must fit behind the rest: 55 + 1 + 8 = 64 fills one block,
    // while a rest of 56 needs a second.
    size_t const blocks = rest < 56 ? 1 : 2;
    uint64_t const bits = uint64_t(size) * 8;
    // The bit count ends the last block, big-endian: 3 bytes are 24 bits, so tail[63] becomes
    // 0x18.
    for (int i = 0; i < 8; ++i)
        tail[blocks * 64 - 1 - size_t(i)] = uint8_t(bits >> (8 * i));
    for (size_t b = 0; b < blocks; ++b)
        Block(h, tail + 64 * b);
    std::string out;
    char hex[9];
    for (uint32_t word : h) {
        std::snprintf(hex, sizeof hex, "%08x", word);
        out += hex;
    }
    return out;
}
