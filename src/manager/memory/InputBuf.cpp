/*
 * Hands out runs of bytes from a memory block or a long string, moving a read position forward as
 * they are consumed. Both buffers pass their own size, position and error to one shared routine,
 * so bounds and sticky errors work alike. The memory buffer's size is fixed at construction, while
 * the string's count is checked against its handle again on each request made without an error.
 */
#include "manager/memory/InputBuf.h"

#include <cstddef>
#include <limits>

#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr MgErr kPastEnd = 74;

// A request over size bytes of which position are consumed.
uint8_t const* Take(uint8_t const* data, uint32_t size, uint32_t& position, MgErr& error, uint32_t n,
                    MgErr& err, uint32_t* got, int32_t peek) {
    err = error;
    if (got)
        *got = 0;
    if (error || n == 0)
        return nullptr;
    uint32_t const remaining = size - position;
    // With size 10, position 8 and n 4, remaining is 2: a caller with got receives 2 bytes and no
    // error; one without gets null and error 74, and position stays 8.
    if (n > remaining) {
        if (!got) {
            error = err = kPastEnd;
            return nullptr;
        }
        n = remaining;
        if (n == 0)
            return nullptr;
    }
    uint8_t const* const result = data + position;
    if (!peek)
        position += n;
    if (got)
        *got = n;
    return result;
}

int32_t SizeOrUnknown(MgErr error, uint32_t size) {
    // The result is signed, so a size above 2147483647 would not fit and reads as unknown.
    if (error || size > uint32_t(std::numeric_limits<int32_t>::max()))
        return -1;
    return int32_t(size);
}

}  // namespace

MemInputBuf::MemInputBuf(void const* data, uint32_t size)
    : m_data(static_cast<uint8_t const*>(data)), m_size(data ? size : 0) {
    if (m_size == 0)
        m_data = nullptr;
}

MemInputBuf::~MemInputBuf() {
    if (m_error)
        DebugStream("manager/InputBuf", __LINE__, _rcsid_, kDPrintf)
            << "MemInputBuf finished with " << m_error << " error";
}

uint8_t const* MemInputBuf::GetDataPointer(uint32_t n, MgErr& err, uint32_t* got, int32_t peek) {
    return Take(m_data, m_size, m_position, m_error, n, err, got, peek);
}

int32_t MemInputBuf::GetSize() const { return SizeOrUnknown(m_error, m_size); }

LStrInputBuf::LStrInputBuf(LStrHandle* var) {
    if (var) {
        m_string = *var;
        *var = nullptr;
    }
    if (!m_string)
        m_error = mgArgErr;
}

LStrInputBuf::~LStrInputBuf() {
    if (m_error)
        DebugStream("manager/InputBuf", __LINE__, _rcsid_, kDPrintf)
            << "LStrInputBuf finished with " << m_error << " error";
    if (m_string)
        DSDisposeHandle(reinterpret_cast<DSHandle>(m_string));
}

int32_t LStrInputBuf::Count() const {
    if (!m_string || !*m_string)
        return -1;
    // A handle too small for the count field gives a negative room, and cnt is then not read.
    int32_t const room = DSGetHandleSize(reinterpret_cast<DSHandle>(m_string)) - int32_t(offsetof(LStr, str));
    if (room < 0)
        return -1;
    int32_t const count = (*m_string)->cnt;
    // A negative cnt passes this comparison and is returned unchanged, so callers test for below
    // 0, not for -1.
    return count <= room ? count : -1;
}

uint8_t const* LStrInputBuf::GetDataPointer(uint32_t n, MgErr& err, uint32_t* got, int32_t peek) {
    int32_t const count = m_error ? 0 : Count();
    if (count < 0) {
        // An impossible count: nothing can be read.
        err = m_error;
        // With got, an impossible count reads as zero bytes and sets no sticky error.
        if (got)
            *got = 0;
        if (!got && n)
            m_error = err = kPastEnd;
        return nullptr;
    }
    // After an error m_string may be null, so it is not dereferenced; Take returns on the error
    // before using data.
    uint8_t const* const data = m_error ? nullptr : (*m_string)->str;
    return Take(data, uint32_t(count), m_position, m_error, n, err, got, peek);
}

int32_t LStrInputBuf::GetSize() const {
    int32_t const count = m_error ? -1 : Count();
    return count < 0 ? -1 : count;
}

LStrHandle LStrInputBuf::DetachLStr() {
    LStrHandle const string = m_string;
    // Ownership leaves with the string: the null keeps the destructor from disposing of it.
    m_string = nullptr;
    m_error = mgArgErr;
    return string;
}
