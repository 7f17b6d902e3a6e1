// MD5 message digests (RFC 1321), computed by the engine's own code with
// explicit little-endian decoding, so the result is the same on every machine.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

// One digest computation.
struct MD5Context {
    uint32_t state[4];  // A, B, C, D
    uint32_t count[2];  // message bits modulo 2^64, low word first
    uint8_t block[64];  // the partial input block
};

void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, void const* bytes, uint32_t length);
// Writes the 16 digest bytes; the context needs MD5Init before it is used again.
void MD5Final(uint8_t* digest, MD5Context* context);

// The 16-byte digest of length bytes.
void ComputeMD5(void const* bytes, uint32_t length, uint8_t* digest);

// A 16-byte digest in the byte order of the digest output.
class MD5Digest {
public:
    static constexpr int kSize = 16;

    // 16 zero bytes.
    constexpr MD5Digest() : m_bytes{} {}
    // Copies 16 bytes.
    constexpr explicit MD5Digest(unsigned char const* bytes) : m_bytes{} { Set(bytes); }
    // The digest of a long string's text; a null handle gives that of no bytes.
    explicit MD5Digest(LStr const* const* text);
    // The digest of length bytes; a null address gives that of no bytes.
    MD5Digest(void const* bytes, uint32_t length);

    constexpr void Set(unsigned char const* bytes) {
        for (int i = 0; i < kSize; ++i)
            m_bytes[i] = bytes[i];
    }
    void Get(unsigned char* out) const;
    void Clear();

    bool operator==(MD5Digest const& other) const;
    bool operator!=(MD5Digest const& other) const;
    // Compares the first differing byte as unsigned.
    bool operator>(MD5Digest const& other) const;

private:
    unsigned char m_bytes[kSize];
};

static_assert(sizeof(MD5Digest) == MD5Digest::kSize);

// The digest of the empty text: no password. Constant from the start.
extern MD5Digest const kDefaultPassword;

