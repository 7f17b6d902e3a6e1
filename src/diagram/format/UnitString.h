// Unit strings of exponent vectors: the symbol of a defined unit that is the
// vector exactly ("N", "Hz"), else the terms in slot order ("s^-1 m").
#pragma once

#include <cstdint>

#include "diagram/format/UnitTable.h"

class ByteStream;

// The length of the unit string; with a buffer, at most capacity - 1 bytes of
// it and a NUL.
int32_t UnitStringOf(UnitVector const& units, char* buffer, int32_t capacity);
int32_t UnitStringOf(TDRUnits const& units, char* buffer, int32_t capacity);

// Writes the unit string onto the stream: its length, or 0 with *status 6
// (may be null) when the stream fails; *status is 0 otherwise.
int32_t WriteUnitString(UnitVector const& units, ByteStream* stream, int16_t* status);
