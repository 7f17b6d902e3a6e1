#include "manager/format/BinDataWriter.h"

#include <cstring>

#include "manager/path/FlatPathRecord.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"

static const char _rcsid_[] = "";

BinDataWriter::BinDataWriter(OutputBuf* buffer, Endianizer const& endianizer)
    : m_endianizer(endianizer), m_buffer(buffer) {}

BinDataWriter::~BinDataWriter() {
    if (m_error)
        DebugStream("manager/BinDataWriter", __LINE__, _rcsid_, kDPrintf)
            << "BinDataWriter finished with " << m_error << " error";
}

uint8_t* BinDataWriter::Request(uint32_t n) {
    if (m_error)
        return nullptr;
    if (!m_buffer) {
        m_error = mgArgErr;
        return nullptr;
    }
    return m_buffer->GetDataPointer(n, m_error);
}

template <typename T>
uint32_t BinDataWriter::WriteFixed(T v) {
    uint8_t* const p = Request(sizeof(T));
    if (m_error)
        return 0;
    if (p) {
        if constexpr (sizeof(T) == 2)
            m_endianizer.Write2ByteVal(&v, p);
        else if constexpr (sizeof(T) == 4)
            m_endianizer.Write4ByteVal(&v, p);
        else
            m_endianizer.Write8ByteVal(&v, p);
    }
    return sizeof(T);
}

MgErr BinDataWriter::GetError() {
    if (!m_error)
        Request(0);
    return m_error;
}

OutputBuf* BinDataWriter::GetBuffer() { return m_buffer; }

OutputBuf* BinDataWriter::SetBuffer(OutputBuf* buffer) {
    OutputBuf* const previous = m_buffer;
    m_buffer = buffer;
    return previous;
}

uint32_t BinDataWriter::Align(uint32_t n) {
    if (n == 0 || m_error || !m_buffer)
        return 0;
    uint32_t const p = m_buffer->GetBytesWritten() % n;
    if (p == 0)
        return 0;
    uint32_t const pad = n - p;
    uint8_t* const room = Request(pad);
    if (m_error)
        return 0;
    if (room)
        std::memset(room, 0, pad);
    return pad;
}

uint32_t BinDataWriter::WriteI8(int8_t v) { return WriteU8(uint8_t(v)); }

uint32_t BinDataWriter::WriteU8(uint8_t v) {
    uint8_t* const p = Request(1);
    if (m_error)
        return 0;
    if (p)
        *p = v;
    return 1;
}

uint32_t BinDataWriter::WriteI16(int16_t v) { return WriteFixed(v); }

uint32_t BinDataWriter::WriteU16(uint16_t v) { return WriteFixed(v); }

uint32_t BinDataWriter::WriteI32(int32_t v) { return WriteFixed(v); }

uint32_t BinDataWriter::WriteU32(uint32_t v) { return WriteFixed(v); }

uint32_t BinDataWriter::WriteI64(int64_t v) { return WriteFixed(v); }

uint32_t BinDataWriter::WriteU64(uint64_t v) { return WriteFixed(v); }

uint32_t BinDataWriter::Write4Char(int32_t code) {
    uint8_t* const p = Request(4);
    if (m_error)
        return 0;
    if (p)
        SetALong(p, code);
    return 4;
}

uint32_t BinDataWriter::WritePoint(Point const* p) {
    Point const v = p ? *p : Point{};
    return WriteI16(v.v) + WriteI16(v.h);
}

uint32_t BinDataWriter::WriteRect(Rect const* r) {
    Rect const v = r ? *r : Rect{};
    return WriteI16(v.top) + WriteI16(v.left) + WriteI16(v.bottom) + WriteI16(v.right);
}

uint32_t BinDataWriter::WriteF32(float v) { return WriteFixed(v); }

uint32_t BinDataWriter::WriteF64(double v) { return WriteFixed(v); }

uint32_t BinDataWriter::WriteFX(double v) {
    uint32_t const size = m_endianizer.SizeOfExt();
    uint8_t* const p = Request(size);
    if (m_error)
        return 0;
    if (p)
        m_endianizer.WriteExtVal(&v, p);
    return size;
}

uint32_t BinDataWriter::WriteBool(uint8_t v) { return WriteU8(v); }

uint32_t BinDataWriter::WritePath(Path_t** p) {
    if (m_error)
        return 0;
    if (!m_buffer) {
        m_error = mgArgErr;
        return 0;
    }
    uint32_t const size = WriteFlatPath(p, m_buffer, &m_endianizer);
    // A record the buffer refused was not written.
    Request(0);
    return m_error ? 0 : size;
}

uint32_t BinDataWriter::WritePStr(unsigned char const* s, uint32_t align) {
    if (!s)
        return 0;
    uint32_t const size = s[0] + 1u;
    uint32_t const rest = align > 1 ? size % align : 0;
    uint32_t const total = size + (rest ? align - rest : 0);
    uint8_t* const p = Request(total);
    if (m_error)
        return 0;
    if (p) {
        std::memcpy(p, s, size);
        std::memset(p + size, 0, total - size);
    }
    return total;
}

uint32_t BinDataWriter::WriteLStr(LStr const* s) {
    int32_t const count = LStrLen(s);
    uint8_t* const p = Request(uint32_t(count) + 4);
    if (m_error)
        return 0;
    if (p) {
        m_endianizer.Write4ByteVal(&count, p);
        if (count)
            std::memcpy(p + 4, s->str, uint32_t(count));
    }
    return uint32_t(count) + 4;
}

// n bytes from src (null only for none) through one request, filled by store.
template <typename Store>
uint32_t BinDataWriter::WriteFrom(void const* src, uint64_t n, Store store) {
    if ((!src && n) || n > UINT32_MAX) {
        if (!m_error)
            m_error = mgArgErr;
        return 0;
    }
    uint8_t* const room = Request(uint32_t(n));
    if (m_error)
        return 0;
    if (room)
        store(room);
    return uint32_t(n);
}

uint32_t BinDataWriter::WriteBytes(void const* p, uint32_t n) {
    return WriteFrom(p, n, [&](uint8_t* room) { std::memcpy(room, p, n); });
}

uint32_t BinDataWriter::WriteVals(void const* values, uint32_t width, uint32_t count) {
    return WriteFrom(values, uint64_t(width) * count,
                     [&](uint8_t* room) { m_endianizer.WriteVals(values, room, width, count); });
}
