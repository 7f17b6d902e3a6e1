// Reading flattened data of a scalar kind at a version, and the native
// 16-bit word of an old Boolean datum.
#pragma once

#include <cstdint>
#include <cstring>

#include "manager/memory/InputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/support/FlatTestSupport.h"

// What one ReadData of count data of the type from the bytes gives.
struct ReadResult {
    int32_t consumed = 0;
    int32_t err = 0;
    uint32_t bytesRead = 0;
};

inline ReadResult ReadAtVersion(TDR const& td, Bytes const& in, uint32_t version, int32_t count, void* data) {
    MemInputBuf buf(in.data(), static_cast<uint32_t>(in.size()));
    TDDataReader reader(&buf, version, kBigEndianizer);
    ReadResult r;
    r.consumed = td.ReadData(&reader, data, count, &r.err);
    r.bytesRead = buf.GetBytesRead();
    return r;
}

inline uint16_t Word(void const* p) {
    uint16_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

inline void PutWord(void* p, uint16_t w) {
    std::memcpy(p, &w, sizeof w);
}
