// Four-character codes as numbers: the first character in the high byte, so
// that written big-endian they read as their text. Never multi-character
// literals, whose value the compiler chooses.
#pragma once

#include <cstdint>

constexpr uint32_t FourCharCode(char const (&text)[5]) {
    return static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(text[3]));
}

// The code platform of the engine's own compiled code: the host processor's.
#if defined(__powerpc__) || defined(__PPC__)
inline constexpr uint32_t kZBProcessorCode = FourCharCode("HPPC");
#else
inline constexpr uint32_t kZBProcessorCode = FourCharCode("HX64");
#endif
