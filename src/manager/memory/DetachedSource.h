// Bytes about to be copied into a block that may lie inside that same
// block: resizing or shifting the block would spoil them, so such bytes are
// copied aside first.
#pragma once

#include <cstddef>

#include "manager/memory/MemoryManager.h"

class DetachedSource {
public:
    // The block is the data of a handle (which may be null).
    DetachedSource(void const* bytes, std::size_t count, UHandle block);
    // The block is blockSize bytes at blockStart.
    DetachedSource(void const* bytes, std::size_t count, void const* blockStart, std::size_t blockSize);
    ~DetachedSource();
    DetachedSource(DetachedSource const&) = delete;
    DetachedSource& operator=(DetachedSource const&) = delete;

    // False when a private copy was needed and could not be made.
    bool Ok() const { return m_bytes != nullptr || m_count == 0; }
    unsigned char const* Bytes() const { return m_bytes; }

private:
    unsigned char const* m_bytes;
    std::size_t m_count;
    unsigned char* m_copy = nullptr;
};
