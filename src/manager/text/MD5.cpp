/*
 * Computes MD5 digests, either piece by piece through a context or in one call. A context must go
 * through Init, then any number of Update calls, then Final. Update collects bytes in the
 * context's 64-byte block and counts the message length in bits; each full block goes through
 * Transform, which folds it into the four-word state. Final pads the message, appends the length
 * and writes the state out as the digest. The internal routines are constexpr, so the same code
 * serves run-time calls and a digest built at compile time.
 */
#include "manager/text/MD5.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "manager/memory/MemoryManager.h"
#include "manager/text/SharedRoutines.h"
#include "manager/text/StringLStr.h"

namespace {

constexpr uint32_t kInitialState[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};

// The integer parts of 2^32 * |sin(i)|, i = 1 .. 64.
constexpr uint32_t kSine[64] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391};

// Left rotations of each round, repeating every four steps.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// The 0x80 byte and the zero bytes that pad the message.
constexpr uint8_t kPadding[64] = {0x80};

// Builds the word from single bytes, so neither the host's byte order nor the alignment of p
// matters: 01 02 03 04 gives 0x04030201.
constexpr uint32_t LoadLE(uint8_t const* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr void StoreLE(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// The auxiliary function of each round added to the rest of a step's sum,
// arranged so that the least work waits for b, the newest word.
template <int kRound>
constexpr uint32_t AddMix(uint32_t sum, uint32_t b, uint32_t c, uint32_t d) {
    // Where a bit of b is 1 the two xors with d cancel and leave c; where it is 0 only d remains.
    if constexpr (kRound == 0)
        return sum + (d ^ (b & (c ^ d)));  // (b & c) | (~b & d)
    else if constexpr (kRound == 1)
        return sum + (c & ~d) + (b & d);  // (b & d) | (c & ~d): the two parts share no bit
    else if constexpr (kRound == 2)
        return sum + (b ^ (c ^ d));
    else
        return sum + (c ^ (b | ~d));
}

// The message word that a step of each round takes.
template <int kRound>
constexpr int WordIndex(int i) {
    // Round 1 takes words 1, 6, 11, 0, 5 and so on. Every stride is odd, so each round uses all
    // sixteen words exactly once.
    constexpr int kStart[4] = {0, 1, 5, 0};
    constexpr int kStride[4] = {1, 5, 3, 7};
    return (kStart[kRound] + kStride[kRound] * i) % 16;
}

// Runs sixteen steps on the four working words, passed by reference so that the next round
// continues from them. The new word is computed before the others shift along, and the assignments
// run from a to b because each one reads a value that the next overwrites.
template <int kRound>
[[gnu::always_inline]] constexpr void Round(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, uint32_t const* x) {
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) {
        uint32_t const sum = AddMix<kRound>(a + kSine[16 * kRound + i] + x[WordIndex<kRound>(i)], b, c, d);
        uint32_t const next = b + std::rotl(sum, kShift[kRound][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
}

constexpr void Transform(uint32_t* state, uint8_t const* block) {
    uint32_t x[16] = {};
    for (int i = 0; i < 16; ++i)
        x[i] = LoadLE(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    Round<0>(a, b, c, d, x);
    Round<1>(a, b, c, d, x);
    Round<2>(a, b, c, d, x);
    Round<3>(a, b, c, d, x);
    // The block's result is added to the state it started from rather than replacing it, which
    // chains each block to those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

// The block buffer is left as it is: with a count of 0, Update writes its bytes before Transform
// reads them.
constexpr void Init(MD5Context& context) {
    std::copy_n(kInitialState, 4, context.state);
    context.count[0] = context.count[1] = 0;
}

constexpr void Update(MD5Context& context, uint8_t const* in, uint32_t length) {
    // The bytes already waiting in the block follow from the bit count, so this must be read
    // before the count advances.
    uint32_t have = (context.count[0] >> 3) & 63;
    uint32_t const low = context.count[0] + (length << 3);
    // A sum smaller than its start means the low word wrapped, and the carry goes to the high
    // word. The three bits lost by length << 3 are added below as length >> 29: a length of
    // 0x20000000 adds 0 to the low word and 1 to the high one.
    if (low < context.count[0])
        ++context.count[1];
    context.count[0] = low;
    context.count[1] += length >> 29;

    uint32_t done = 0;
    // With 10 bytes waiting and 100 arriving, 54 complete the block, and the other 46 are too few
    // for another and are stored at its start. Whole blocks in between are transformed straight
    // from the input.
    if (length >= 64 - have) {
        done = 64 - have;
        std::copy_n(in, done, context.block + have);
        Transform(context.state, context.block);
        for (; length - done >= 64; done += 64)
            Transform(context.state, in + done);
        have = 0;
    }
    std::copy_n(in + done, length - done, context.block + have);
}

constexpr void Final(uint8_t* digest, MD5Context& context) {
    uint8_t bits[8] = {};
    // The length is saved before padding, because the padding passes through Update and would be
    // counted too.
    StoreLE(bits, context.count[0]);
    StoreLE(bits + 4, context.count[1]);
    uint32_t const have = (context.count[0] >> 3) & 63;
    // Pads to 56 bytes modulo 64, leaving eight for the length, and always by at least one byte: 3
    // waiting bytes take 53, while 60 take 60 and spill into a further block.
    Update(context, kPadding, have < 56 ? 56 - have : 120 - have);
    Update(context, bits, 8);
    for (int i = 0; i < 4; ++i)
        StoreLE(digest + 4 * i, context.state[i]);
    // Wipes the state and buffered input; the context needs Init before it is used again.
    context = MD5Context{};
}

constexpr std::array<uint8_t, MD5Digest::kSize> DigestOf(uint8_t const* bytes, uint32_t length) {
    MD5Context context{};
    Init(context);
    Update(context, bytes, length);
    std::array<uint8_t, MD5Digest::kSize> digest{};
    Final(digest.data(), context);
    return digest;
}



}  // namespace

// The digest of an empty message. constinit requires it to be computed at compile time, so it is
// ready before any dynamic initializer runs.
constinit MD5Digest const kDefaultPassword(DigestOf(nullptr, 0).data());

void MD5Init(MD5Context* context) { Init(*context); }

void MD5Update(MD5Context* context, void const* bytes, uint32_t length) {
    if (bytes && length)
        Update(*context, static_cast<uint8_t const*>(bytes), length);
}

void MD5Final(uint8_t* digest, MD5Context* context) { Final(digest, *context); }

void ComputeMD5(void const* bytes, uint32_t length, uint8_t* digest) {
    MD5Context context;
    Init(context);
    // Null bytes count as an empty message whatever the length says.
    MD5Update(&context, bytes, bytes ? length : 0);
    Final(digest, context);
}

MD5Digest::MD5Digest(LStr const* const* text) {
    LStr const* const s = text ? *text : nullptr;
    // For a null string the length does not matter, since ComputeMD5 ignores it when the bytes are
    // null.
    ComputeMD5(s ? s->str : nullptr, uint32_t(LStrLen(s)), m_bytes);
}

MD5Digest::MD5Digest(void const* bytes, uint32_t length) { ComputeMD5(bytes, length, m_bytes); }

void MD5Digest::Get(unsigned char* out) const { std::memcpy(out, m_bytes, kSize); }

void MD5Digest::Clear() { std::memset(m_bytes, 0, kSize); }

bool MD5Digest::operator==(MD5Digest const& other) const { return std::memcmp(m_bytes, other.m_bytes, kSize) == 0; }

bool MD5Digest::operator!=(MD5Digest const& other) const { return !(*this == other); }

// Orders digests by their first differing byte, compared as unsigned: 0x80 ranks above 0x7F.
bool MD5Digest::operator>(MD5Digest const& other) const { return std::memcmp(m_bytes, other.m_bytes, kSize) > 0; }

