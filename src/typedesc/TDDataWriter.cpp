/*
 * Appends descriptor fields to an output buffer in the converter's byte order, the numbers through
 * one template. Each value or string first reserves its bytes through Room, so after the first
 * failure nothing more is written, and a caller can issue a run of writes and ask GetError once at
 * the end.
 */
#include "typedesc/TDDataWriter.h"

#include <cstring>

TDDataWriter::TDDataWriter(OutputBuf* buffer, uint32_t version, Endianizer const& order)
    : m_buffer(buffer), m_version(version), m_order(order) {
    // A null buffer becomes an error at once, which keeps GetError and Room from dereferencing it.
    if (!buffer)
        m_error = mgArgErr;
}

MgErr TDDataWriter::GetError() {
    if (m_error == mgNoErr)
        m_buffer->GetDataPointer(0, m_error);
    return m_error;
}

bool TDDataWriter::Room(uint32_t n, uint8_t** at) {
    if (m_error != mgNoErr)
        return false;
    *at = m_buffer->GetDataPointer(n, m_error);
    return m_error == mgNoErr;
}

template <typename T>
int32_t TDDataWriter::WriteValue(T v) {
    uint8_t* at = nullptr;
    if (!Room(sizeof v, &at))
        return 0;
    if (at) {
        if constexpr (sizeof v == 1)
            *at = static_cast<uint8_t>(v);
        else if constexpr (sizeof v == 2)
            m_order.Write2ByteVal(&v, at);
        else
            m_order.Write4ByteVal(&v, at);
    }
    return sizeof v;
}

int32_t TDDataWriter::WriteI8(int8_t v) {
    return WriteValue(v);
}

int32_t TDDataWriter::WriteI16(int16_t v) {
    return WriteValue(v);
}

int32_t TDDataWriter::WriteU16(uint16_t v) {
    return WriteValue(v);
}

int32_t TDDataWriter::WriteI32(int32_t v) {
    return WriteValue(v);
}

int32_t TDDataWriter::WritePStr(ConstPStr s, uint32_t align) {
    if (!s)
        return 0;
    // With align 4 and a 5-character string, size is 6, rest is 2 and total is 8: two zero bytes
    // follow the text.
    uint32_t const size = 1u + s[0];
    uint32_t const rest = align > 1 ? size % align : 0;
    uint32_t const total = size + (rest ? align - rest : 0);
    uint8_t* at = nullptr;
    if (!Room(total, &at))
        return 0;
    if (at) {
        std::memcpy(at, s, size);
        std::memset(at + size, 0, total - size);
    }
    return static_cast<int32_t>(total);
}
