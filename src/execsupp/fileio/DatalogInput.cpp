/*
 * Serves a window of a file through a buffer that reads ahead, so many small requests share one
 * file read. GetDataPointer hands out the unconsumed tail of m_buffer and refills it when it is
 * too short. The file's position then stands just after the last buffered byte, so nothing else
 * may move it between calls. The first error stays in m_error and answers each later request.
 */
#include "execsupp/fileio/DatalogInput.h"

#include <algorithm>
#include <cstring>

namespace {

// Read ahead of a request, within the window.
constexpr int64_t kReadAhead = 4096;

}  // namespace

DatalogInput::DatalogInput(File fd, int64_t start, int64_t end)
    : m_fd(fd), m_start(start), m_end(end > start ? end : start) {
    m_error = FMSeek64(fd, start, fStart);
}

DatalogInput::~DatalogInput() = default;

int32_t DatalogInput::GetSize() const {
    int64_t const size = m_end - m_start;
    return m_error || size > INT32_MAX ? -1 : static_cast<int32_t>(size);
}

uint8_t const* DatalogInput::GetDataPointer(uint32_t n, MgErr& err, uint32_t* got, int32_t peek) {
    if (got)
        *got = 0;
    err = m_error;
    if (m_error || n == 0)
        return nullptr;
    int64_t const left = m_end - Position();
    uint32_t want = n;
    // Without got a short window is an error that sticks; with got the caller accepts fewer bytes,
    // down to none.
    if (static_cast<int64_t>(n) > left) {
        if (!got) {
            err = m_error = kFPEndOfFileErr;
            return nullptr;
        }
        want = static_cast<uint32_t>(left);
        if (want == 0)
            return nullptr;
    }
    size_t const have = m_buffer.size() - m_first;
    if (have < want) {
        // A refill moves the unconsumed bytes to the front, so pointers returned earlier no longer
        // hold.
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<long>(m_first));
        m_first = 0;
        int64_t const unread = left - static_cast<int64_t>(have);
        // With 10 bytes buffered, 100 wanted and 10000 left in the window, this asks for min(9990,
        // 90 + 4096) = 4186.
        int64_t const ask = std::min(unread, static_cast<int64_t>(want - have) + kReadAhead);
        size_t const old = m_buffer.size();
        m_buffer.resize(old + static_cast<size_t>(ask));
        int32_t actual = 0;
        MgErr const read = FMRead(m_fd, static_cast<int32_t>(ask), &actual, m_buffer.data() + old);
        m_buffer.resize(old + static_cast<size_t>(actual));
        if (m_buffer.size() < want) {
            // The file is shorter than it said.
            err = m_error = read ? read : kFPEndOfFileErr;
            return nullptr;
        }
    }
    uint8_t const* const at = m_buffer.data() + m_first;
    if (got)
        *got = want;
    if (!peek) {
        if (m_keep)
            m_keep->insert(m_keep->end(), at, at + want);
        m_first += want;
        m_consumed += want;
    }
    return at;
}
