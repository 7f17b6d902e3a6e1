#include "typedesc/TDDataReader.h"

#include <cstring>

TDDataReader::TDDataReader(InputBuf* buffer, uint32_t version, Endianizer const& order)
    : m_buffer(buffer), m_version(version), m_order(order) {
    if (!buffer)
        m_error = mgArgErr;
}

MgErr TDDataReader::GetError() {
    if (m_error == mgNoErr)
        m_buffer->GetDataPointer(0, m_error, nullptr, 0);
    return m_error;
}

uint8_t const* TDDataReader::Take(uint32_t n) {
    if (m_error != mgNoErr || n == 0)
        return nullptr;
    uint8_t const* p = m_buffer->GetDataPointer(n, m_error, nullptr, 0);
    return m_error == mgNoErr ? p : nullptr;
}

int8_t TDDataReader::ReadI8() {
    return static_cast<int8_t>(ReadU8());
}

uint8_t TDDataReader::ReadU8() {
    uint8_t const* p = Take(1);
    return p ? *p : 0;
}

int16_t TDDataReader::ReadI16() {
    uint8_t const* p = Take(2);
    return p ? static_cast<int16_t>(m_order.ReadAWord(p)) : 0;
}

uint16_t TDDataReader::ReadU16() {
    return static_cast<uint16_t>(ReadI16());
}

int32_t TDDataReader::ReadI32() {
    uint8_t const* p = Take(4);
    return p ? m_order.ReadALong(p) : 0;
}

void TDDataReader::ReadBytes(void* dst, uint32_t n) {
    uint8_t const* p = Take(n);
    if (!dst || !n)
        return;
    if (p)
        std::memcpy(dst, p, n);
    else
        std::memset(dst, 0, n);
}

void TDDataReader::ReadPStr(PStr dst, uint32_t align) {
    dst[0] = ReadU8();
    ReadBytes(dst + 1, dst[0]);
    uint32_t const rest = align > 1 ? (dst[0] + 1u) % align : 0;
    if (rest)
        ReadBytes(nullptr, align - rest);
}
