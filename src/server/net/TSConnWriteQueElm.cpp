#include "server/net/TSConnWriteQueElm.h"

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"

namespace {

// The message id is the second word of the header.
constexpr uint32_t kMessageIdOffset = 4;

}  // namespace

TSConnWriteQueElm::~TSConnWriteQueElm() {
    if (m_buffer)
        DSDisposePtr(m_buffer);
}

int32_t TSConnWriteQueElm::CurrentOpCode() {
    if (!m_buffer || m_length < kMessageIdOffset + 4)
        return -1;
    return GetALong(m_buffer + kMessageIdOffset);
}

unsigned char* TSConnWriteQueElm::TakeBuffer() {
    unsigned char* const buffer = m_buffer;
    m_buffer = nullptr;
    return buffer;
}
