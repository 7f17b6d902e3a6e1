// The buffer in which the trace tool assembles data-space records before it
// logs them: grows in steps of 10000 bytes and keeps its storage when cleared.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"

class CTraceToolBuffer {
public:
    static constexpr int32_t kGrowStep = 10000;

    CTraceToolBuffer();
    virtual ~CTraceToolBuffer();
    CTraceToolBuffer(CTraceToolBuffer const&) = delete;
    CTraceToolBuffer& operator=(CTraceToolBuffer const&) = delete;

    // 2 when the storage cannot grow; nothing is written then.
    MgErr Append(void const* bytes, int32_t count);
    void Lock();
    // Releases the lock; the next records start empty.
    void UnlockAndClear();
    int32_t Size() const { return m_used; }
    // Null when nothing is stored.
    void const* Data() const;
    void Free();

private:
    int32_t m_used = 0;
    int32_t m_capacity = 0;
    UHandle m_storage = nullptr;
    ThMutex m_lock = nullptr;
};
