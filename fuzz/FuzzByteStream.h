// The byte stream behind the fuzz targets' fake sockets: reads take the
// input's bytes (66 once they end), writes collect what the engine sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "manager/net/TCPConnections.h"

struct FuzzByteStream {
    uint8_t const* in = nullptr;
    size_t left = 0;
    bool readsLater = false, writesLater = false, writesFail = false, closed = false;
    std::vector<uint8_t> out;

    // The stream after the input's first byte, whose bits 2, 4 and 8 say
    // whether reads and writes complete later and whether writes fail.
    void Feed(uint8_t const* data, size_t size) {
        in = data + 1;
        left = size - 1;
        readsLater = data[0] & 2;
        writesLater = data[0] & 4;
        writesFail = data[0] & 8;
    }
    // The bytes of a read of want: all of them, or 66 when the stream ends.
    MgErr Take(void* buffer, int32_t want, int32_t* count) {
        if (closed)
            return ncConnClosedErr;
        size_t const n = static_cast<size_t>(want) < left ? static_cast<size_t>(want) : left;
        std::memcpy(buffer, in, n);
        in += n;
        left -= n;
        *count = static_cast<int32_t>(n);
        return n == static_cast<size_t>(want) ? MgErr{mgNoErr} : MgErr{ncConnClosedErr};
    }
    MgErr Put(void const* buffer, int32_t n) {
        if (writesFail || closed)
            return ncConnClosedErr;
        auto const* p = static_cast<uint8_t const*>(buffer);
        out.insert(out.end(), p, p + n);
        return mgNoErr;
    }
};
