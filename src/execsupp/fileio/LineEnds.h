// Line ends of text read from and written to files.
#pragma once

#include <cstdint>

// Every CR, LF, CR LF and LF CR becomes one LF, in place; the new length.
int32_t ConvertLineEnds(uint8_t* bytes, int32_t count);
