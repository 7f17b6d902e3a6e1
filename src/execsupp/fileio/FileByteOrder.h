// The byte order of the binary reads and writes: 0 big-endian, 1 the
// machine's own, 2 little-endian. Another value is reported with the text
// given and read or written big-endian.
#pragma once

#include <cstdint>

#include "manager/numeric/ByteOrder.h"

Endianizer const& FileByteOrder(int32_t byteOrder, char const* unknownText);
