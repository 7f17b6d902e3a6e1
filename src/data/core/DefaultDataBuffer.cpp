/*
 * Holds one default datum from construction to Release. The constructor picks zeroed storage and
 * inflates defaults only for a type with a size limit; the destructor's Release does nothing if
 * one has already run.
 */
#include "data/core/DefaultDataBuffer.h"

#include "data/core/DataSize.h"
#include "data/core/DefaultData.h"
#include "manager/memory/MemoryManager.h"

DefaultDataBuffer::DefaultDataBuffer(TDR const& td, int32_t size) : m_type(td) {
    m_size = size > 0 ? size : td.DataSizeCore(0);
    if (td.IsEmpty())
        return;
    // Exactly 256 bytes still lie inline; 257 take a block.
    if (m_size > kInlineLimit) {
        m_data = DSNewPClr(static_cast<uint32_t>(m_size));
    } else {
        m_data = m_inline;
        ClearMem(m_data, static_cast<uint32_t>(m_size));
    }
    if (m_data && HasSizeLimit(td))
        InflateDefDataTDR(td, m_data);
    m_valid = m_data ? 1 : 0;
}

DefaultDataBuffer::~DefaultDataBuffer() {
    Release(1);
}

int32_t DefaultDataBuffer::Release(int32_t deflate) {
    if (!m_valid || !m_data)
        return 1;
    auto* const start = static_cast<uint8_t*>(m_data);
    // Deflating reads the datum's own bytes, so it comes before the block is disposed.
    int32_t const released = deflate ? DeflateDataTDR(m_type, start, start + m_size) : 0;
    if (!IsInline())
        DSDisposePtr(static_cast<UPtr>(m_data));
    m_data = nullptr;
    m_valid = 0;
    return released;
}
