// A stream that keeps nothing and counts what is written to it.
#pragma once

#include "manager/files/ByteStream.h"

// Stands in for a real stream where only the length of the output matters. The position is the
// number of bytes counted so far, so it grows from zero and does not go back; negative moves are
// refused.
class CountingByteStream final : public ByteStream {
public:
    int32_t GetPos() override { return m_count; }
    bool IsValid() override { return true; }
    MgErr Move(int32_t delta) override;
    MgErr PeekCh(unsigned char& c) override;
    MgErr GetCh(unsigned char& c) override;
    MgErr ReadBytes(int32_t n, int32_t* got, unsigned char* dst) override;
    MgErr PutCh(unsigned char c) override;
    MgErr WriteBytes(unsigned char const* src, int32_t n) override;
    MgErr FillBytes(unsigned char c, int32_t n) override;
    int32_t Printf(unsigned char const* format, ...) override;
    unsigned char* MakeCharBuf(int32_t n) override;
    void KillCharBuf() override {}

private:
    MgErr Add(int32_t n);

    // Stays nonnegative, which the overflow test in Add relies on.
    int32_t m_count = 0;
};
