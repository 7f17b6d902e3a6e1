// Length-prefixed blocks (a big-endian uint32 length, then that many bytes),
// the growing of packet handles, and the 32-byte record of a display-object
// attribute call.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

// *size the handle's size once it holds at least size bytes: 0, or the
// resize error with *size 0.
MgErr EnsureHandleSize(UHandle h, int32_t size, int32_t* size_out);

// Writes one block at *cursor and advances it and *remaining past it; 1
// ("Error packaging") with nothing written when it does not fit.
MgErr PackageBlock(uint8_t** cursor, int32_t* remaining, int32_t length, void const* source);
// The handle's bytes, or only a zero length for a null handle.
MgErr PackageHandleBlock(uint8_t** cursor, int32_t* remaining, int32_t length, UHandle h);

// The next block as a new handle, the cursor and remaining advanced past it.
// Null for a zero length (advanced past the length word), for a block that
// is not all there or has a negative length (not advanced), and without
// memory (*err 2, advanced past the length word only).
UHandle ExtractHandle(uint8_t const** cursor, int32_t* remaining, MgErr* err);

// The eight fields of the record, in its declared order.
struct DDOAttrCallRecord {
    uint32_t field[8];
};
inline constexpr int32_t kDDOAttrCallSize = 32;

// Reads the record from the 32 bytes at source (fields 0, 1, 4, 5, 3, 7,
// 6, 2 in that order); the end of the source, or null when fewer than 32
// bytes remain.
uint8_t const* UnflattenDDOAttrCall(uint8_t const* source, int32_t remaining, DDOAttrCallRecord* record);
