// The reader of the saved form of descriptors: typed values from an input
// buffer in the byte order of its converter, with a sticky error. After an
// error every read gives 0 and destination bytes are zero-filled.
#pragma once

#include <cstdint>

#include "manager/ByteOrder.h"
#include "manager/InputBuf.h"
#include "manager/MgErr.h"
#include "manager/zbstring.h"

class TDDataReader {
public:
    TDDataReader(InputBuf* buffer, uint32_t version, Endianizer const& order);
    TDDataReader(TDDataReader const&) = delete;
    TDDataReader& operator=(TDDataReader const&) = delete;

    // The first error of the reader or of its buffer.
    MgErr GetError();
    // The version of the saved form being read.
    uint32_t GetVersion() const { return m_version; }

    int8_t ReadI8();
    uint8_t ReadU8();
    int16_t ReadI16();
    uint16_t ReadU16();
    int32_t ReadI32();
    // A length byte and the text into dst (room for 256 bytes), then the
    // padding up to a multiple of align.
    void ReadPStr(PStr dst, uint32_t align);
    // n bytes into dst, or consumed when dst is null.
    void ReadBytes(void* dst, uint32_t n);

private:
    uint8_t const* Take(uint32_t n);

    InputBuf* m_buffer;
    uint32_t m_version;
    Endianizer const& m_order;
    MgErr m_error = mgNoErr;
};
