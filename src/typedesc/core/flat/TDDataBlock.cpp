/*
 * Notes the input position, requests the whole flattened run at once, and leaves either a source
 * pointer to convert from or a zero-filled destination; Consumed measures from that noted
 * position.
 */
#include "typedesc/core/flat/TDDataBlock.h"

#include "manager/memory/MemoryManager.h"

TDDataBlock::TDDataBlock(BinDataReader* reader, void* data, int32_t count, int32_t* err,
                                       uint32_t flatSize, uint32_t dataSize) {
    m_buffer = reader ? reader->GetBuffer() : nullptr;
    if (!m_buffer)
        return;
    m_before = m_buffer->GetBytesRead();
    MgErr local = mgNoErr;
    MgErr& error = err ? *err : local;
    // Widened before multiplying: 536870912 values of 8 bytes give 4294967296, refused below,
    // where 32 bits would wrap to 0.
    uint64_t const flatBytes = static_cast<uint64_t>(count < 0 ? 0 : count) * flatSize;
    uint64_t const dataBytes = static_cast<uint64_t>(count < 0 ? 0 : count) * dataSize;
    if (count < 0 || flatBytes > UINT32_MAX || dataBytes > UINT32_MAX) {
        error = kImplausibleDataSize;
        return;
    }
    uint8_t const* const bytes = m_buffer->GetDataPointer(static_cast<uint32_t>(flatBytes), error, nullptr, 0);
    if (!data)
        return;
    // reader cannot be null here, since m_buffer came from it.
    if (bytes && reader->GetError() == mgNoErr)
        m_source = bytes;
    else if (dataBytes)
        ClearMem(data, static_cast<uint32_t>(dataBytes));
}

int32_t TDDataBlock::Consumed() const {
    return m_buffer ? static_cast<int32_t>(m_buffer->GetBytesRead() - m_before) : 0;
}
