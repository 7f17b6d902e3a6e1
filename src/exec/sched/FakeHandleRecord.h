// The fake handle's own operations: a block of memory at a chosen
// alignment that code reaches like a handle, through the record's first
// word. Data spaces embed one; stand-alone ones hold code blocks.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

class FakeHandleRecord : public FakeHandle {
public:
    // Nothing allocated: every word 0 but its own address and the tag.
    void Init();
    // 1 when already allocated (the block stays), for an alignment that is
    // 0 or no power of two and for a negative size; 2 when memory fails. The
    // block is cleared. On any other failure nothing is allocated.
    MgErr Allocate(int32_t alignment, int32_t size);
    // The same over code memory: whole pages of their own at the page
    // alignment, cleared and read/write (src/platform/PlatformCodeMemory.h).
    MgErr AllocateCode(int32_t size);
    // Whether the block is code memory; such a block keeps its size.
    bool HoldsCode() const;
    // 1 when unallocated (or for a negative size). Growing below the
    // capacity keeps the block; any shrink, and growth past the capacity,
    // moves the bytes that both sizes hold to a new cleared block. When that
    // block cannot be had the old one stays, with 2. 1 for code memory.
    MgErr Resize(int32_t size);
    int32_t Size() const { return size; }
    int32_t Alignment() const { return alignment; }
    // The record as a handle: its first word is the data pointer.
    UHandle Handle() { return reinterpret_cast<UHandle>(self); }
    // Frees the block; the record is as after Init.
    void Release();

    // The usable bytes from the aligned start.
    int32_t Capacity() const;
};

static_assert(sizeof(FakeHandleRecord) == sizeof(FakeHandle));

extern "C" {

// A stand-alone fake handle at the alignment of "POWE_CacheAlign" (8; 1 for
// 0); null when memory fails.
UHandle NewFakeHandle(int32_t size);
// 0 for a handle that is no fake one or has no record.
int32_t FakeHandleSize(UHandle h);
// 1 for a handle that is no fake one; else Resize.
MgErr SetFakeHandleSize(UHandle h, int32_t size);
// 1 for a handle that is no fake one; frees block and record.
MgErr DisposeFakeHandle(UHandle h);

}  // extern "C"

// The record behind a fake handle; null for any other handle (an ordinary
// one of the memory manager included).
FakeHandleRecord* FakeHandleOf(UHandle h);
