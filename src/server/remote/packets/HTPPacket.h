// The host-target packet: a 76-byte greeting opens a connection, then every
// message is a 100-byte header followed by tailSz bytes of tail. Offsets are
// byte positions in the big-endian packet.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kHTPGreetingSize = 76;
inline constexpr size_t kHTPHeaderSize = 100;
inline constexpr uint32_t kHTPProtocolVersion = 3;

enum HTPGreetingOffset : size_t {
    kHTPGreetVerifier = 0,
    kHTPGreetProtocolVersion = 4,
    kHTPGreetVersionWord = 8,
    kHTPGreetCPUKind = 12,
    kHTPGreetVICount = 16,
    kHTPGreetEstablishStatus = 52,
    kHTPGreetFlags = 56,
    kHTPGreetOSKind = 60,
    kHTPGreetZero = 72,
};

enum HTPHeaderOffset : size_t {
    kHTPSeq = 0,
    kHTPOpCode = 4,
    kHTPHostChannelID = 8,
    kHTPChannelID = 12,
    kHTPAnsweredSeq = 16,
    kHTPError = 20,
    kHTPResult = 24,
    kHTPReserved1 = 28,
    kHTPReserved2 = 32,
    kHTPParams = 36,      // fifteen words, 36 to 92
    kHTPTailSize = 96,
};

inline constexpr size_t kHTPParamWordCount = 15;
