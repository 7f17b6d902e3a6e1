/*
 * Moves file data through one handle per buffer, handing callers pointers into it instead of
 * copying. On input, unconsumed bytes lie between m_start and m_end, and a request is served from
 * there, with compaction and a read only when they do not suffice. On output, a request reserves
 * bytes that the caller fills and that the next request, Flush or Close writes. Both classes keep
 * the first error in m_error and refuse further work after it. FReadWholeFile does without the
 * buffers and reads a file in one go.
 */
#include "manager/files/FileBufs.h"

#include <cstring>

#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr uint32_t kBufferSize = 4096;
constexpr uint32_t kReadAhead = 4096;
constexpr int32_t kDefaultPermissions = 0666;

// A new staging or read-ahead handle; sets the error (when none is set) if memory is short.
UHandle NewBuffer(MgErr& error, uint32_t& capacity) {
    UHandle h = DSNewHandle(kBufferSize);
    capacity = h ? kBufferSize : 0;
    if (!h && error == mgNoErr)
        error = mFullErr;
    return h;
}

}  // namespace

// FileInputBuf ------------------------------------------------------------------------------

FileInputBuf::FileInputBuf(Path_t** path) : m_ownsFile(true) {
    // A failed open is kept in m_error, so GetDataPointer later returns null with that error.
    m_error = FMOpen(&m_file, path, openReadOnly, denyWriteOnly);
    m_buffer = NewBuffer(m_error, m_capacity);
}

FileInputBuf::FileInputBuf(File file) : m_file(file), m_ownsFile(false) {
    m_buffer = NewBuffer(m_error, m_capacity);
}

FileInputBuf::~FileInputBuf() {
    DSDisposeHandle(m_buffer);
    MgErr err = mgNoErr;
    // An owned file is closed. A caller's file is moved back over the read-ahead: with m_start at
    // 100 and m_end at 4096, by 3996 bytes.
    if (m_ownsFile) {
        if (m_file)
            err = FMClose(m_file);
    } else if (m_file && m_end > m_start) {
        // Give back the bytes read ahead and not consumed.
        err = FMSeek64(m_file, -static_cast<int64_t>(m_end - m_start), fCurrent);
    }
    if (m_error == mgNoErr)
        m_error = err;
    if (m_error)
        DebugStream("manager/FileBufs", __LINE__, _rcsid_, kDPrintf)
            << "FileInputBuf finished with " << m_error << " error";
}

// The pointer returned lies in the buffer and holds until the next call, which may move, resize or
// refill it. With got, a short run is accepted and counted; without it, the request is met in full
// or fails.
uint8_t const* FileInputBuf::GetDataPointer(uint32_t n, MgErr& err, uint32_t* got, int32_t peek) {
    if (got)
        *got = 0;
    err = m_error;
    if (m_error || n == 0)
        return nullptr;
    if (n > m_capacity) {
        if (MgErr e = DSSetHandleSize(m_buffer, n)) {
            err = m_error = e;
            return nullptr;
        }
        m_capacity = n;
    }
    uint32_t available = m_end - m_start;
    // After this step n bytes fit behind m_start. With capacity 4096, m_start 4000, m_end 4096 and
    // n 200, only 96 bytes of space are left, so the 96 unread bytes move to the front.
    if (n > m_capacity - m_start) {
        std::memmove(*m_buffer, *m_buffer + m_start, available);
        m_start = 0;
        m_end = available;
    }
    if (n > available) {
        // In that example room is 4000 and the read asks for 4000 bytes, as 200 + 4096 would not
        // fit.
        const uint32_t room = m_capacity - m_end;
        const uint32_t ask = n + kReadAhead < room ? n + kReadAhead : room;
        int32_t actual = 0;
        m_error = FMRead(m_file, static_cast<int32_t>(ask), &actual, *m_buffer + m_end);
        m_end += static_cast<uint32_t>(actual);
        available = m_end - m_start;
        // Reading ahead may meet the end of the file although the request itself is satisfied, so
        // that fEOF must not become the lasting error.
        if (m_error == fEOF && (got || available >= n))
            m_error = mgNoErr;
    }
    const uint32_t count = available < n ? available : n;
    // Without got a short run is the end of the file.
    if (m_error == mgNoErr && !got && count < n)
        m_error = fEOF;
    err = m_error;
    if (got)
        *got = count;
    if (m_error || count == 0)
        return nullptr;
    uint8_t const* result = *m_buffer + m_start;
    // A peek leaves m_start and m_consumed alone, so the next call starts at the same byte.
    if (!peek) {
        m_start += count;
        m_consumed += count;
    }
    return result;
}

int32_t FileInputBuf::GetSize() const {
    int64_t size = 0;
    // The result is 32 bits wide, so a file above INT32_MAX bytes also gives -1.
    if (m_error || FGetEOF64(m_file, &size) != mgNoErr || size > INT32_MAX)
        return -1;
    return static_cast<int32_t>(size);
}

// FileOutputBuf -----------------------------------------------------------------------------

FileOutputBuf::FileOutputBuf(Path_t** path) : m_ownsFile(true) {
    m_error = FCreateAlways(&m_file, path, kDefaultPermissions, openReadWrite, denyNeither, nullptr);
    m_buffer = NewBuffer(m_error, m_capacity);
}

FileOutputBuf::FileOutputBuf(File file) : m_file(file), m_ownsFile(false) {
    m_buffer = NewBuffer(m_error, m_capacity);
}

FileOutputBuf::~FileOutputBuf() {
    if (m_ownsFile)
        Close();
    else
        Flush();
    // Released only after the last flush, because the staged bytes are in it.
    DSDisposeHandle(m_buffer);
    if (m_error)
        DebugStream("manager/FileBufs", __LINE__, _rcsid_, kDPrintf)
            << "FileOutputBuf finished with " << m_error << " error";
}

MgErr FileOutputBuf::Flush() {
    if (m_error == mgNoErr && m_pending != 0) {
        int32_t actual = 0;
        m_error = FMWrite(m_file, static_cast<int32_t>(m_pending), &actual, *m_buffer);
        // A write that reports success but places fewer bytes is turned into fEOF.
        if (m_error == mgNoErr && static_cast<uint32_t>(actual) != m_pending)
            m_error = fEOF;
    }
    // Cleared after a failure too, so the same bytes are not written a second time.
    m_pending = 0;
    return m_error;
}

MgErr FileOutputBuf::Close() {
    Flush();
    if (m_file) {
        MgErr err = FMClose(m_file);
        if (m_error == mgNoErr)
            m_error = err;
        // Makes a second Close harmless and lets GetDataPointer answer a later request with
        // mgArgErr.
        m_file = nullptr;
    }
    return m_error;
}

uint8_t* FileOutputBuf::GetDataPointer(uint32_t n, MgErr& err) {
    // Must come first: a request starts at the front of the buffer and would overwrite the bytes
    // staged before.
    Flush();
    if (m_error == mgNoErr && n != 0 && !m_file)
        m_error = mgArgErr;
    if (m_error == mgNoErr && n > m_capacity) {
        m_error = DSSetHandleSize(m_buffer, n);
        if (m_error == mgNoErr)
            m_capacity = n;
    }
    err = m_error;
    if (m_error || n == 0)
        return nullptr;
    // Counted when handed out, before the bytes are written, so the caller must fill all n of
    // them.
    m_total += n;
    m_pending = n;
    return *m_buffer;
}

MgErr FReadWholeFile(Path_t** path, UHandle* out) {
    *out = nullptr;
    File file = nullptr;
    if (MgErr err = FMOpen(&file, path, openReadOnly, denyNeither))
        return err;
    int32_t size = 0;
    MgErr err = FGetEOF(file, &size);
    UHandle h = nullptr;
    // An empty file gives a handle of size 0, not null.
    if (!err && !(h = DSNewHandle(static_cast<uint32_t>(size > 0 ? size : 0))))
        err = mFullErr;
    int32_t got = 0;
    // err takes the read's result inside the condition; mCorruptErr applies when the read
    // succeeded but returned fewer bytes than the size promised.
    if (!err && size > 0 && !(err = FMRead(file, size, &got, *h)) && got != size)
        err = mCorruptErr;
    MgErr const closed = FMClose(file);
    if (!err)
        err = closed;
    if (err) {
        DSDisposeHandle(h);
        return err;
    }
    *out = h;
    return mgNoErr;
}
