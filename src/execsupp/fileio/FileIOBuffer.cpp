/*
 * Lends one shared handle to the first writer that swaps the flag from 0 to 1, and takes it back,
 * regrown or not, when that writer's FileIOBuffer is destroyed.
 */
#include "execsupp/fileio/FileIOBuffer.h"

#include <atomic>
#include <cstdint>

namespace {

// Not atomic itself: it is touched only between TakeFlag and ClearFlag, whose acquire and release
// order hands the last holder's value to the next.
DSHandle gFileIOBufHandle = nullptr;
std::atomic<uint32_t> gFileIOBufUsed{0};

bool TakeFlag() { return gFileIOBufUsed.exchange(1, std::memory_order_acquire) == 0; }
void ClearFlag() { gFileIOBufUsed.store(0, std::memory_order_release); }

}  // namespace

FileIOBuffer::FileIOBuffer() {
    if (TakeFlag()) {
        m_shared = true;
        m_handle = gFileIOBufHandle;
    }
}

FileIOBuffer::~FileIOBuffer() {
    if (m_shared) {
        gFileIOBufHandle = m_handle;
        ClearFlag();
    } else if (m_handle) {
        DSDisposeHandle(m_handle);
    }
}

void FreeFileIOBufIfIdle() {
    if (!TakeFlag())
        return;
    if (gFileIOBufHandle)
        DSDisposeHandle(gFileIOBufHandle);
    gFileIOBufHandle = nullptr;
    ClearFlag();
}

DSHandle FileIOBufHandleForTest() {
    if (!TakeFlag())
        return nullptr;
    DSHandle const h = gFileIOBufHandle;
    ClearFlag();
    return h;
}
