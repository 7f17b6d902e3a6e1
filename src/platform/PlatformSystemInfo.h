// What the operating system tells about itself.
#pragma once

#include <cstdint>

extern "C" {

// The operating system's version text: the kernel release here ("6.1.0-18-amd64"); empty when
// the system does not say. The text lives as long as the process.
char const* getOSVersionString(void);

// The memory of the system partition in bytes: free, the largest free block
// (the host reports no fragmentation, so all that is free) and allocated (the
// engine's heap in use).
struct MemPartStats {
    uint64_t numBytesFree;
    uint64_t maxBlockSizeFree;
    uint64_t numBytesAlloc;
};
// 0, or -1 for a null record or when the system does not say.
int32_t memSysPartInfoGet(MemPartStats* stats);

}  // extern "C"
