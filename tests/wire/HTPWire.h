// The host-target packets written from their byte layouts alone: the 76-byte
// greeting and its answer, the 100-byte header with its tail, and the kit's
// own copy of the rule that turns a packet the target wrote for a
// little-endian host back into the big-endian bytes it was built as (and
// the other way). Every position is a big-endian byte offset.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "server/remote/packets/HTPVerifier.h"
#include "wire/WireBytes.h"

namespace wire {

inline constexpr std::size_t kHTPGreetingBytes = 76;
inline constexpr std::size_t kHTPHeaderBytes = 100;

// The processor and system kinds a host names in its greeting.
struct HTPHostKind {
    uint32_t cpuKind;
    uint32_t osKind;
};
inline constexpr HTPHostKind kHTPBigEndianHost{2, 14};    // 'POWE'
inline constexpr HTPHostKind kHTPLittleEndianHost{3, 3};  // 'i386'
inline constexpr HTPHostKind kHTPLinuxHost{3, 8};         // 'ux86'

// A host's greeting: verifier, version, the kinds at 12 and 60, the rest 0.
Bytes HTPGreeting(HTPHostKind host, uint32_t verifier = kHTPVerifier, uint32_t version = 3);

// The target's answer to a greeting.
struct HTPGreetingAnswer {
    uint32_t verifier = 0;
    uint32_t version = 0;
    uint32_t versionWord = 0;
    uint32_t cpuKind = 0;
    uint32_t viCount = 0;
    uint32_t establishStatus = 0;
    uint32_t flags = 0;
    uint32_t osKind = 0;
    uint32_t zero = 0;
    // Whether every other word is 0.
    bool restZero = false;
};
// None unless exactly 76 bytes are given.
std::optional<HTPGreetingAnswer> DecodeHTPGreetingAnswer(Bytes const& bytes);

struct HTPHeader {
    uint32_t seq = 0;
    uint32_t opCode = 0;
    uint32_t hostChannelID = 0;
    uint32_t channelID = 0;
    uint32_t answeredSeq = 0;
    int32_t error = 0;
    uint32_t result = 0;
    uint32_t reserved1 = 0;
    uint32_t reserved2 = 0;
    std::array<uint32_t, 15> params{};  // header offsets 36 to 92
    int32_t tailSz = 0;

    // The parameter word or 16-bit half at a header offset (36 to 95).
    uint32_t& Param(std::size_t offset) { return params[(offset - 36) / 4]; }
    uint32_t Param(std::size_t offset) const { return params[(offset - 36) / 4]; }
    uint16_t Half(std::size_t offset) const;
    void SetHalf(std::size_t offset, uint16_t v);
};

// The header big-endian, then the tail; tailSz is written as the header has it.
Bytes EncodeHTPPacket(HTPHeader const& header, Bytes const& tail = {});
// The header of at least 100 big-endian bytes.
HTPHeader DecodeHTPHeader(uint8_t const* bytes);

// Converts a whole packet (header and tail) in place between the two byte
// orders by the per-op-code layout; fromLittle tells in which order the
// values that steer it (op-code, tailSz, lengths, counts) are read. Fields
// past the packet's end are left; false when any was.
bool HTPSwapPacket(Bytes& packet, bool fromLittle);

}  // namespace wire
