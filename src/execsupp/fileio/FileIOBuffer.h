// The one flatten buffer that byte-stream writes share: a writer takes it
// when an atomic test-and-set finds it free, else flattens into a handle of
// its own; the last disposal of a file refnum frees it only when free.
#pragma once

#include "manager/memory/MemoryManager.h"

class FileIOBuffer {
public:
    FileIOBuffer();
    ~FileIOBuffer();
    FileIOBuffer(FileIOBuffer const&) = delete;
    FileIOBuffer& operator=(FileIOBuffer const&) = delete;

    // The handle to flatten into (may be null: the flattening makes one);
    // the regrown handle is stored back with Keep.
    DSHandle Handle() const { return m_handle; }
    void Keep(DSHandle h) { m_handle = h; }
    bool Shared() const { return m_shared; }

private:
    DSHandle m_handle = nullptr;
    bool m_shared = false;
};

// Frees the shared buffer unless a writer holds it.
void FreeFileIOBufIfIdle();
// The shared buffer's handle, for checks.
DSHandle FileIOBufHandleForTest();
