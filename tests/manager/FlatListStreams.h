// Minimal typed reader and writer with the operations the flat form of
// string lists uses: big-endian int32 counts and Pascal strings, with a
// sticky error.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "manager/InputBuf.h"
#include "manager/MgErr.h"

class FlatListReader {
public:
    explicit FlatListReader(InputBuf* buffer) : m_buffer(buffer) {}

    // Bytes 00 00 01 02 give 258. The result is 0 once an error has occurred, as ReadBytes then
    // clears the buffer.
    int32_t ReadI32() {
        uint8_t b[4] = {};
        ReadBytes(b, 4);
        return int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
    }
    // dst needs up to 256 bytes, and align must not be zero. With align 4 a length of 5 takes 6
    // bytes, so 2 more are skipped. After a failed length read dst[0] is 0 and no text is
    // requested.
    void ReadPStr(unsigned char* dst, unsigned align) {
        ReadBytes(dst, 1);
        ReadBytes(dst + 1, dst[0]);
        if (unsigned const pad = (dst[0] + 1u) % align)
            ReadBytes(nullptr, align - pad);
    }
    // With no error so far, a request for zero bytes lets the buffer report one of its own.
    MgErr GetError() {
        if (!m_error)
            m_buffer->GetDataPointer(0, m_error, nullptr, 0);
        return m_error;
    }
    int reads = 0;

private:
    void ReadBytes(void* dst, uint32_t n) {
        // Counts calls, including those for zero bytes and those skipped after an error.
        ++reads;
        uint8_t const* p = nullptr;
        if (!m_error && n)
            p = m_buffer->GetDataPointer(n, m_error, nullptr, 0);
        if (dst && n)
            p && !m_error ? std::memcpy(dst, p, n) : std::memset(dst, 0, n);
    }

    InputBuf* m_buffer;
    MgErr m_error = mgNoErr;
};

class FlatListWriter {
public:
    int WriteI32(int v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(uint8_t(uint32_t(v) >> shift));
        return 4;
    }
    // Returns the bytes added, padding included: "hello" with align 4 gives 6 + 2 = 8.
    int WritePStr(unsigned char const* s, unsigned align) {
        bytes.insert(bytes.end(), s, s + s[0] + 1);
        unsigned const pad = (s[0] + 1u) % align ? align - (s[0] + 1u) % align : 0;
        bytes.insert(bytes.end(), pad, 0);
        return int(s[0] + 1 + pad);
    }
    MgErr GetError() const { return error; }

    std::vector<uint8_t> bytes;
    // Set by the test; writes are still appended when it is not mgNoErr.
    MgErr error = mgNoErr;
};
