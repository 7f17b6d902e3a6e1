#include "platform/VRQFlexData.h"

#include <atomic>

#include "platform/VRQExceptions.h"

namespace ql::vrq {

namespace {

std::atomic<FlexPacketCheck> gCheck{nullptr};

uint32_t LoadLE32(unsigned char const* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The first type tag after the records, or throws at a frame fault.
uint16_t TopType(unsigned char const* start, unsigned char const* end) {
    CheckInputBounds(start, 4, end);
    if (LoadLE32(start) != static_cast<std::size_t>(end - start))
        throw exception::DeserializationError(__LINE__, __FILE__);
    unsigned char const* at = start + 4;
    for (;;) {
        CheckInputBounds(at, 2, end);
        auto const tag = static_cast<uint16_t>(at[0] | at[1] << 8);
        if ((tag & 0xE000) == 0)
            return tag;
        if ((tag & 0xE000) == 0x8000) {
            at += 2;
            continue;
        }
        if ((tag & 0xE000) != 0x4000)
            throw exception::DeserializationError(__LINE__, __FILE__);
        CheckInputBounds(at + 2, 4, end);
        uint32_t const length = LoadLE32(at + 2);
        CheckInputBounds(at + 2, length, end);
        if (length < 4)
            throw exception::DeserializationError(__LINE__, __FILE__);
        at += 2 + length;
    }
}

}  // namespace

void SetFlexPacketCheck(FlexPacketCheck check) {
    gCheck.store(check);
}

uint16_t FlexData::getType() const {
    return m_type;
}

void FlexData::deserialize(unsigned char const* start, unsigned char const* end) {
    if (!start || !end || end < start)
        throw exception::DeserializationError(__LINE__, __FILE__);
    uint16_t const type = TopType(start, end);
    if (FlexPacketCheck const check = gCheck.load())
        if (check(start, static_cast<std::size_t>(end - start)) != 0)
            throw exception::DeserializationError(__LINE__, __FILE__);
    m_packet.assign(start, end);
    m_type = type;
}

AutoBuffer::AutoBuffer(void const* bytes, std::size_t size) {
    if (bytes && size)
        m_bytes.assign(static_cast<unsigned char const*>(bytes), static_cast<unsigned char const*>(bytes) + size);
}

}  // namespace ql::vrq
