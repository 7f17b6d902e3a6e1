#include "manager/memory/DetachedSource.h"

#include <cstdint>
#include <cstring>

namespace {

std::size_t DataSize(UHandle h) {
    if (!h || !*h)
        return 0;
    int32_t const size = DSGetHandleSize(h);
    return size > 0 ? static_cast<std::size_t>(size) : 0;
}

}  // namespace

DetachedSource::DetachedSource(void const* bytes, std::size_t count, UHandle block)
    : DetachedSource(bytes, count, block ? *block : nullptr, DataSize(block)) {}

DetachedSource::DetachedSource(void const* bytes, std::size_t count, void const* blockStart, std::size_t blockSize)
    : m_bytes(static_cast<unsigned char const*>(bytes)), m_count(count) {
    auto const p = reinterpret_cast<uintptr_t>(bytes);
    auto const begin = reinterpret_cast<uintptr_t>(blockStart);
    // Any overlap with the block counts, also a range that starts before it.
    bool const overlaps = bytes && blockStart && count > 0 && p < begin + blockSize && begin < p + count;
    if (!overlaps)
        return;
    m_copy = DSNewPtr(static_cast<uint32_t>(count));
    if (m_copy)
        std::memcpy(m_copy, bytes, count);
    m_bytes = m_copy;
}

DetachedSource::~DetachedSource() {
    if (m_copy)
        DSDisposePtr(m_copy);
}
