// The writer of the saved form of descriptors: typed values through an output
// buffer in the byte order of its converter, with a sticky error. Each write
// returns the bytes the value occupies (also when the buffer only counts), or
// 0 once the writer has an error.
#pragma once

#include <cstdint>

#include "manager/ByteOrder.h"
#include "manager/MgErr.h"
#include "manager/OutputBuf.h"
#include "manager/zbstring.h"

class TDDataWriter {
public:
    TDDataWriter(OutputBuf* buffer, uint32_t version, Endianizer const& order);
    TDDataWriter(TDDataWriter const&) = delete;
    TDDataWriter& operator=(TDDataWriter const&) = delete;

    // The first error of the writer or of its buffer.
    MgErr GetError();
    uint32_t GetVersion() const { return m_version; }

    int32_t WriteI8(int8_t v);
    int32_t WriteI16(int16_t v);
    int32_t WriteU16(uint16_t v);
    int32_t WriteI32(int32_t v);
    // The length byte and the text, then zero bytes up to a multiple of align;
    // nothing for null.
    int32_t WritePStr(ConstPStr s, uint32_t align);

private:
    // Room for n bytes: false with the writer's error set, true with a null
    // pointer when the buffer only counts.
    bool Room(uint32_t n, uint8_t** at);
    template <typename T>
    int32_t WriteValue(T v);

    OutputBuf* m_buffer;
    uint32_t m_version;
    Endianizer const& m_order;
    MgErr m_error = mgNoErr;
};
