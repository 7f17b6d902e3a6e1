// The flexible data of the in-house support library: one self-describing
// value held as its packet (the VI flex-data blob: u32 total, records, one
// item), a byte buffer and a protocol URL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/VRQText.h"

namespace ql::vrq {

// Checks a whole packet; 0 when it can be read. The data layer installs the
// reader of the form; without one only the frame is checked.
using FlexPacketCheck = int32_t (*)(unsigned char const* packet, std::size_t length);
void SetFlexPacketCheck(FlexPacketCheck check);

inline constexpr uint16_t kFlexVoidType = 1;

class FlexData {
public:
    // The top item's type, record tags skipped; void while empty.
    uint16_t getType() const;
    unsigned char const* begin() const { return m_packet.data(); }
    std::size_t getPacketSize() const { return m_packet.size(); }
    // Takes the packet in [start, end) once it passes the checks; a bad
    // packet throws DeserializationError and leaves the value as it was.
    void deserialize(unsigned char const* start, unsigned char const* end);

private:
    std::vector<unsigned char> m_packet;
    uint16_t m_type = kFlexVoidType;
};

class AutoBuffer {
public:
    AutoBuffer() = default;
    AutoBuffer(void const* bytes, std::size_t size);
    unsigned char const* data() const { return m_bytes.data(); }
    std::size_t size() const { return m_bytes.size(); }

private:
    std::vector<unsigned char> m_bytes;
};

class TavroURL {
public:
    TavroURL() = default;
    explicit TavroURL(WideString text) : m_text(std::move(text)) {}
    WideString const& str() const { return m_text; }

private:
    WideString m_text;
};

}  // namespace ql::vrq
