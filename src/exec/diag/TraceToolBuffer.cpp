/*
 * Collects bytes in a memory-manager handle behind a mutex that the caller holds from Lock to
 * UnlockAndClear; the other methods take no lock themselves.
 */
#include "exec/diag/TraceToolBuffer.h"

#include <cstring>

CTraceToolBuffer::CTraceToolBuffer() {
    ThMutexCreate(&m_lock, "TraceToolBufferMutex");
}

CTraceToolBuffer::~CTraceToolBuffer() {
    Free();
    ThMutexDestroy(m_lock);
}

MgErr CTraceToolBuffer::Append(void const* bytes, int32_t count) {
    if (count < 0 || (count > 0 && !bytes))
        return mgArgErr;
    int64_t capacity = m_capacity;
    // Counted in 64 bits so that the steps cannot overflow: 9990 bytes used of 10000 and 25 more
    // give a capacity of 20000.
    while (capacity - m_used < count)
        capacity += kGrowStep;
    if (capacity > INT32_MAX)
        return mFullErr;
    if (capacity != m_capacity || !m_storage) {
        // Even an empty first append obtains storage, one step of it.
        if (capacity == 0)
            capacity = kGrowStep;
        if (MgErr err = DSSetHandleSizeOrNewHandle(&m_storage, static_cast<uint32_t>(capacity)))
            return err;
        m_capacity = static_cast<int32_t>(capacity);
    }
    if (count > 0)
        std::memcpy(*m_storage + m_used, bytes, static_cast<size_t>(count));
    m_used += count;
    return mgNoErr;
}

void CTraceToolBuffer::Lock() {
    ThMutexAcquire(m_lock);
}

void CTraceToolBuffer::UnlockAndClear() {
    // Cleared before the release, so that the next holder does not find the old size.
    m_used = 0;
    ThMutexRelease(m_lock);
}

void const* CTraceToolBuffer::Data() const {
    return m_storage && m_used > 0 ? *m_storage : nullptr;
}

void CTraceToolBuffer::Free() {
    if (m_storage)
        DSDisposeHandle(m_storage);
    m_storage = nullptr;
    m_used = 0;
    m_capacity = 0;
}
