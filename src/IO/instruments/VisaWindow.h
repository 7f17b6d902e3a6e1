// Mapped windows of register-based sessions: map and unmap, and peek and
// poke, which read and write the mapped memory directly when the library
// says the window may be dereferenced (byte-swapped when it says so), else
// through the library.
#pragma once

#include <cstdint>

#include "IO/instruments/VisaTypes.h"

class DSTM;

extern "C" {

// 0xBFFF0080 when a window is mapped already.
ViStatus VisaMapAddress(uint32_t refnum, uint16_t space, ViBusAddress offset, ViBusSize size, int32_t access,
                        ViAddr suggested, DSTM const* map, int32_t entry);
// 0xBFFF0057 when no window is mapped.
ViStatus VisaUnmapAddress(uint32_t refnum);
// The value must lie inside the window (else 0xBFFF0051); a peek stores 0
// when nothing was read. An unbound peek or poke function: 15.
ViStatus VisaPeekXX(uint32_t refnum, ViBusAddress offset, void* value, int32_t width);
ViStatus VisaPokeXX(uint32_t refnum, ViBusAddress offset, void const* value, int32_t width);

}  // extern "C"
