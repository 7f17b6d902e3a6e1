// The VI server's 16-byte message header (error, message id, unique id,
// body length, each a big-endian 32-bit word) and its primitives as a peer
// writes them.
#pragma once

#include <cstdint>
#include <optional>

#include "wire/WireBytes.h"

namespace wire {

inline constexpr std::size_t kVIServerHeaderSize = 16;

struct VIServerHeader {
    int32_t error = 0;
    uint32_t messageId = 0;
    uint32_t uniqueId = 0;
    uint32_t bodyLength = 0;
    bool operator==(VIServerHeader const&) const = default;
};

Bytes EncodeHeader(VIServerHeader const& h);
std::optional<VIServerHeader> DecodeHeader(Reader& r);

// A whole message: the header, its body length the body's size.
Bytes Message(int32_t error, uint32_t messageId, uint32_t uniqueId, Bytes const& body);

// Peers of version 6 or less send the old form of descriptors.
inline bool PeerUsesOldTypeDescriptors(int32_t peerVersion) {
    return peerVersion <= 6;
}

}  // namespace wire
