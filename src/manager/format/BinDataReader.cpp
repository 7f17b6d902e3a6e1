#include "manager/format/BinDataReader.h"

#include <cstddef>
#include <cstring>

#include "manager/memory/MemoryManager.h"
#include "manager/path/FlatPathRecord.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr MgErr kPastEnd = 74;

// Counts up to this size are allocated without asking how much the source holds.
constexpr int32_t kUncheckedLStrCount = 0x200000;

}  // namespace

BinDataReader::BinDataReader(InputBuf* buffer, Endianizer const& endianizer)
    : m_endianizer(endianizer), m_buffer(buffer) {}

BinDataReader::~BinDataReader() {
    if (m_error)
        DebugStream("manager/BinDataReader", __LINE__, _rcsid_, kDPrintf)
            << "BinDataReader finished with " << m_error << " error";
}

uint8_t const* BinDataReader::Request(uint32_t n) {
    if (m_error)
        return nullptr;
    if (!m_buffer) {
        m_error = mgArgErr;
        return nullptr;
    }
    MgErr err = mgNoErr;
    uint8_t const* const p = m_buffer->GetDataPointer(n, err, nullptr, 0);
    m_error = err;
    if (!p && n && !m_error)
        m_error = kPastEnd;
    return p;
}

template <typename T>
T BinDataReader::ReadFixed() {
    T v = 0;
    if (uint8_t const* const p = Request(sizeof(T))) {
        if constexpr (sizeof(T) == 4)
            m_endianizer.Read4ByteVal(p, &v);
        else
            m_endianizer.Read8ByteVal(p, &v);
    }
    return v;
}

InputBuf* BinDataReader::GetBuffer() { return m_buffer; }

MgErr BinDataReader::GetError() {
    if (!m_error) {
        if (m_buffer)
            m_buffer->GetDataPointer(0, m_error, nullptr, 0);
        else
            m_error = mgArgErr;
    }
    return m_error;
}

void BinDataReader::Align(uint32_t n) {
    if (n == 0 || m_error || !m_buffer)
        return;
    uint32_t const p = m_buffer->GetBytesRead() % n;
    if (p)
        Request(n - p);
}

int8_t BinDataReader::ReadI8() { return int8_t(ReadU8()); }

uint8_t BinDataReader::ReadU8() {
    uint8_t const* const p = Request(1);
    return p ? *p : 0;
}

int16_t BinDataReader::ReadI16() { return int16_t(ReadU16()); }

uint16_t BinDataReader::ReadU16() {
    uint8_t const* const p = Request(2);
    return p ? uint16_t(m_endianizer.ReadAWord(p)) : 0;
}

int32_t BinDataReader::ReadI32() {
    uint8_t const* const p = Request(4);
    return p ? m_endianizer.ReadALong(p) : 0;
}

uint32_t BinDataReader::ReadU32() { return uint32_t(ReadI32()); }

int64_t BinDataReader::ReadI64() { return ReadFixed<int64_t>(); }

uint64_t BinDataReader::ReadU64() { return ReadFixed<uint64_t>(); }

int32_t BinDataReader::Read4Char() {
    uint8_t const* const p = Request(4);
    return p ? GetALong(p) : 0;
}

void BinDataReader::ReadPoint(Point* p) {
    int16_t const v = ReadI16();
    int16_t const h = ReadI16();
    if (p)
        *p = {v, h};
}

void BinDataReader::ReadRect(Rect* r) {
    int16_t const top = ReadI16();
    int16_t const left = ReadI16();
    int16_t const bottom = ReadI16();
    int16_t const right = ReadI16();
    if (r)
        *r = {top, left, bottom, right};
}

float BinDataReader::ReadF32() { return ReadFixed<float>(); }

double BinDataReader::ReadF64() { return ReadFixed<double>(); }

double BinDataReader::ReadFX() {
    double v = 0;
    if (uint8_t const* const p = Request(m_endianizer.SizeOfExt()))
        m_endianizer.ReadExtVal(p, &v);
    return v;
}

uint8_t BinDataReader::ReadBool() { return ReadU8(); }

Path_t** BinDataReader::ReadPath() {
    if (m_error)
        return nullptr;
    if (!m_buffer) {
        m_error = mgArgErr;
        return nullptr;
    }
    Path_t** path = nullptr;
    m_error = ReadFlatPath(m_buffer, &path, &m_endianizer);
    if (m_error && path) {
        FDisposePath(path);
        path = nullptr;
    }
    return path;
}

void BinDataReader::ReadPStr(unsigned char* dst, uint32_t align) {
    unsigned char scratch[256];
    unsigned char* const s = dst ? dst : scratch;
    s[0] = ReadU8();
    ReadBytes(s + 1, s[0]);
    if (align > 1) {
        uint32_t const p = (s[0] + 1u) % align;
        if (p)
            Skip(align - p);
    }
}

LStrHandle BinDataReader::ReadLStr() {
    int32_t const count = ReadI32();
    if (!m_error && count > kUncheckedLStrCount) {
        int64_t const remaining = int64_t(m_buffer->GetSize()) - int64_t(m_buffer->GetBytesRead());
        if (remaining < count)
            m_error = kBadLStrCount;
    }
    if (!m_error && count < 0)
        m_error = kBadLStrCount;
    if (m_error || count == 0)
        return nullptr;
    auto const h = reinterpret_cast<LStrHandle>(DSNewHandle(uint32_t(count) + uint32_t(offsetof(LStr, str))));
    if (!h) {
        m_error = mFullErr;
        return nullptr;
    }
    (*h)->cnt = count;
    ReadBytes((*h)->str, uint32_t(count));
    return h;
}

void BinDataReader::ReadBytes(void* dst, uint32_t n) {
    uint8_t const* const p = Request(n);
    if (!dst || n == 0)
        return;
    if (p)
        std::memcpy(dst, p, n);
    else
        std::memset(dst, 0, n);
}

void BinDataReader::Skip(uint32_t n) { Request(n); }
