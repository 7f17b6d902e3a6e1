/*
 * Hands out write positions for binary output and settles the result at the end. A preflight
 * buffer only adds up sizes, so a caller can measure first and then write the same bytes into a
 * static block or a growing handle. In the storing buffers a write position moves forward only
 * when a request succeeds, and the stored error blocks all later requests. The growing kinds share
 * allocation, growth and trimming, and differ in the header space kept before the data. Their
 * result is taken through Finish, which trims the handle; whatever is still owned at destruction
 * is disposed.
 */
#include "manager/memory/OutputBuf.h"

#include <cstddef>
#include <limits>

#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr MgErr kPastEnd = 74;

// Handle sizes are int32 to the memory manager and long-string counts int32.
constexpr uint32_t kMaxHandleSize = uint32_t(std::numeric_limits<int32_t>::max());

constexpr uint32_t kLStrHeader = uint32_t(offsetof(LStr, str));

uint8_t* Data(DSHandle h) { return static_cast<uint8_t*>(static_cast<void*>(*h)); }

void ReportFinished(char const* name, MgErr error) {
    if (error)
        DebugStream("manager/OutputBuf", __LINE__, _rcsid_, kDPrintf) << name << " finished with " << error << " error";
}

}  // namespace

uint8_t* PreflightOutputBuf::GetDataPointer(uint32_t n, MgErr& err) {
    // Saturates: a total beyond 4 GB cannot be allocated by the second pass anyway.
    m_count = n > std::numeric_limits<uint32_t>::max() - m_count ? std::numeric_limits<uint32_t>::max() : m_count + n;
    err = mgNoErr;
    return nullptr;
}

// A null block counts as size 0, so the first nonzero request fails with 74 instead of writing
// through null.
StaticOutputBuf::StaticOutputBuf(void* block, uint32_t size)
    : m_block(static_cast<uint8_t*>(block)), m_size(block ? size : 0) {}

StaticOutputBuf::~StaticOutputBuf() { ReportFinished("StaticOutputBuf", m_error); }

uint8_t* StaticOutputBuf::GetDataPointer(uint32_t n, MgErr& err) {
    // The position never passes the size, so the subtraction cannot wrap as m_position + n could.
    // With size 10 and position 8, a request for 3 exceeds the 2 left and fails.
    if (!m_error && n > m_size - m_position)
        m_error = kPastEnd;
    err = m_error;
    if (m_error || n == 0)
        return nullptr;
    uint8_t* const result = m_block + m_position;
    m_position += n;
    return result;
}

GrowingOutputBuf::GrowingOutputBuf(char const* name, uint32_t headerSize) : m_name(name), m_headerSize(headerSize) {}

GrowingOutputBuf::~GrowingOutputBuf() {
    ReportFinished(m_name, m_error);
    if (m_handle)
        DSDisposeHandle(m_handle);
}

void GrowingOutputBuf::Fail(MgErr error) {
    if (!m_error)
        m_error = error;
}

void GrowingOutputBuf::Allocate(uint32_t capacity) {
    // The header is taken off the limit, not added to the capacity, so a huge capacity cannot wrap
    // to a small allocation.
    m_handle = capacity <= kMaxHandleSize - m_headerSize ? DSNewHandle(capacity + m_headerSize) : nullptr;
    if (m_handle) {
        m_capacity = capacity;
    } else {
        m_error = mFullErr;
        m_capacity = 0;
    }
}

// Ownership passes before the resize, so the destructor disposes the handle even when the resize
// fails. In that case the error stays set and the capacity is measured from the handle as it is.
void GrowingOutputBuf::Adopt(DSHandle handle, uint32_t capacity) {
    m_handle = handle;
    if (capacity) {
        m_error = capacity <= kMaxHandleSize - m_headerSize ? DSSetHandleSize(m_handle, capacity + m_headerSize)
                                                             : mFullErr;
        if (!m_error) {
            m_capacity = capacity;
            return;
        }
    }
    int32_t const size = DSGetHandleSize(m_handle);
    m_capacity = size > int32_t(m_headerSize) ? uint32_t(size) - m_headerSize : 0;
}

uint8_t* GrowingOutputBuf::GetDataPointer(uint32_t n, MgErr& err) {
    if (!m_error && n) {
        if (!m_handle)
            m_error = mgArgErr;
        else if (n > kMaxHandleSize - m_headerSize - kGrowth - m_position)
            m_error = mFullErr;
    }
    if (!m_error && n) {
        uint32_t const needed = m_position + n;
        // With capacity 100 and position 90, a request for 20 needs 110, so the capacity becomes
        // 4206.
        if (needed > m_capacity) {
            m_error = DSSetHandleSize(m_handle, needed + kGrowth + m_headerSize);
            if (!m_error)
                m_capacity = needed + kGrowth;
        }
    }
    err = m_error;
    if (m_error || n == 0)
        return nullptr;
    // Computed anew for each request, because a resize may move the data and leave earlier
    // pointers stale.
    uint8_t* const result = Data(m_handle) + m_headerSize + m_position;
    m_position += n;
    return result;
}

DSHandle GrowingOutputBuf::Finish(bool detach) {
    if (m_error)
        return nullptr;
    if (!m_handle) {
        m_error = mgArgErr;
        return nullptr;
    }
    m_error = DSSetHandleSize(m_handle, m_position + m_headerSize);
    if (m_error)
        return nullptr;
    // Without detach, writing may go on: the next nonzero request finds no spare room and grows
    // the handle again. After detach, such a request fails with mgArgErr.
    m_capacity = m_position;
    DSHandle const handle = m_handle;
    if (detach)
        m_handle = nullptr;
    return handle;
}

HandleOutputBuf::HandleOutputBuf(uint32_t initialSize) : GrowingOutputBuf("HandleOutputBuf", 0) {
    Allocate(initialSize);
}

DSHandle HandleOutputBuf::GetHandle(bool detach) { return Finish(detach); }

LStrOutputBuf::LStrOutputBuf(uint32_t initialSize) : GrowingOutputBuf("LStrOutputBuf", kLStrHeader) {
    Allocate(initialSize);
}

LStrOutputBuf::LStrOutputBuf(LStrHandle string, int32_t size) : GrowingOutputBuf("LStrOutputBuf", kLStrHeader) {
    if (string)
        Adopt(reinterpret_cast<DSHandle>(string), size < 0 ? 0 : uint32_t(size));
    else if (size >= 0)
        Allocate(size ? uint32_t(size) : kGrowth);
    // Fail comes after Adopt so that a string passed with a bad size is still owned, and disposed,
    // by the buffer.
    if (size < 0)
        Fail(mgArgErr);
}

LStrHandle LStrOutputBuf::GetLStr(bool detach) {
    LStrHandle const string = reinterpret_cast<LStrHandle>(Finish(detach));
    // The count leaves out the header, and the limit in GetDataPointer makes it fit int32.
    if (string)
        (*string)->cnt = int32_t(GetBytesWritten());
    return string;
}
