// CRC-32 as in IEEE 802.3: reflected polynomial 0x04C11DB7, initial value
// all ones, final complement.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t Crc32(uint8_t const* bytes, std::size_t length);
