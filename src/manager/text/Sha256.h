// SHA-256 message digests (FIPS 180-4), with big-endian words decoded
// explicitly, so the result is the same on every machine.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest Sha256(uint8_t const* data, size_t size);
// The digest as 64 lower-case hexadecimal digits.
std::string Sha256Hex(uint8_t const* data, size_t size);
