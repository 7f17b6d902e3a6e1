// SHA-256 of generated files, for their golden digests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The digest of the bytes as 64 lower-case hexadecimal digits.
std::string Sha256Hex(uint8_t const* data, size_t size);
