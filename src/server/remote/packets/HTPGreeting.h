// The 76-byte greeting a host opens the connection with, and the target's
// answer. Neither is ever byte-swapped: both are big-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "server/remote/packets/HTPPacket.h"

// What the target reads of a host's greeting.
struct HTPGreetingInfo {
    uint32_t verifier = 0;
    uint32_t protocolVersion = 0;
    uint32_t cpuKind = 0;
    uint32_t osKind = 0;
    // The establishment's failure bits of the greeting itself.
    uint32_t status = 0;
};

// The establishment bits a greeting can earn.
enum : uint32_t {
    kHTPStatusAccessDenied = 1,
    kHTPStatusWrongVersion = 4,
    kHTPStatusWrongVerifier = 16,
};

// Reads the first 76 of length bytes: status gets 16 for a wrong verifier
// and 4 for a protocol version other than 3. False (info cleared) when
// fewer than 76 bytes are given.
bool ReadHTPGreeting(uint8_t const* bytes, size_t length, HTPGreetingInfo* info);

// Whether the host of the greeting (76 bytes) is little-endian, so that what
// the target sends it is swapped: its platform code from the OS kind at 60
// and the CPU kind at 12.
bool HTPSwapFlagFromGreeting(uint8_t const* greeting);

// The target's answer into 76 bytes: cleared, then the verifier, version 3,
// the engine's version word, CPU kind 2, the VI count, the establishment
// status (0 unless the context serves the protocol), flags with bit 0, OS
// kind 14.
void BuildHTPGreetingAnswer(uint8_t* answer, uint32_t versionWord, uint32_t viCount, uint32_t establishStatus);
