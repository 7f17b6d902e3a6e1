/*
 * Measures output without storing it: the writing calls and forward moves all go through Add,
 * which keeps the running total. Reads yield no data, and Printf and MakeCharBuf refuse.
 */
#include "diagram/format/CountingByteStream.h"

#include <cstdint>
#include <limits>

MgErr CountingByteStream::Add(int32_t n) {
    if (n < 0)
        return mgArgErr;
    // Compared by subtraction, as adding first could overflow; a refused write leaves the count
    // unchanged.
    if (n > std::numeric_limits<int32_t>::max() - m_count)
        return mFullErr;
    m_count += n;
    return mgNoErr;
}

MgErr CountingByteStream::Move(int32_t delta) {
    return delta > 0 ? Add(delta) : (delta == 0 ? mgNoErr : mgArgErr);
}

MgErr CountingByteStream::PeekCh(unsigned char& c) {
    c = 0;
    return 4;
}

MgErr CountingByteStream::GetCh(unsigned char& c) {
    c = 0;
    return 4;
}

MgErr CountingByteStream::ReadBytes(int32_t, int32_t* got, unsigned char*) {
    if (got)
        *got = 0;
    return 4;
}

MgErr CountingByteStream::PutCh(unsigned char) { return Add(1); }

MgErr CountingByteStream::WriteBytes(unsigned char const*, int32_t n) { return Add(n); }

MgErr CountingByteStream::FillBytes(unsigned char, int32_t n) { return Add(n); }

int32_t CountingByteStream::Printf(unsigned char const*, ...) { return -1; }

unsigned char* CountingByteStream::MakeCharBuf(int32_t) { return nullptr; }
