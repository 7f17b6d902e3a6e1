/*
 * Manages memory blocks reached through a record whose first word points to the data, as in a
 * handle. A record goes through Init, then Allocate or AllocateCode, and Release returns it to the
 * state after Init. A nonzero alignment marks a record that holds a block, while raw keeps the
 * address to free and data the aligned start. The C functions create and destroy stand-alone
 * records and find the record through FakeHandleOf before they act on it.
 */
#include "exec/sched/FakeHandleRecord.h"

#include <algorithm>
#include <cstring>

#include "exec/sched/ExecSettings.h"
#include "platform/PlatformCodeMemory.h"

namespace {

constexpr int32_t kDefaultCacheAlign = 8;

bool PowerOfTwo(int32_t n) {
    return n > 0 && (n & (n - 1)) == 0;
}

uint8_t* AlignUp(void* raw, int32_t alignment) {
    uintptr_t const a = reinterpret_cast<uintptr_t>(raw);
    // The mask works only for a power of two, which Allocate ensures: 0x1003 at alignment 8 gives
    // 0x100A, then 0x1008.
    uintptr_t const mask = static_cast<uintptr_t>(alignment) - 1;
    return reinterpret_cast<uint8_t*>((a + mask) & ~mask);
}

// The allocation size for a size, or -1 past int32.
int32_t AllocationFor(int32_t size, int32_t alignment) {
    // The sum is made in 64 bits so that it cannot overflow before the test. Size 100 at alignment
    // 16 takes 116 bytes; aligning skips at most 15, so the data still fits.
    int64_t const total = int64_t{size} + alignment;
    return total > INT32_MAX ? -1 : static_cast<int32_t>(total);
}

void ClearAllocation(FakeHandle* h) {
    h->data = nullptr;
    h->raw = nullptr;
    h->size = 0;
    h->alignment = 0;
    h->allocSize = 0;
}

}  // namespace

void FakeHandleRecord::Init() {
    ClearAllocation(this);
    self = this;
    tag = kFakeHandleTag;
}

MgErr FakeHandleRecord::Allocate(int32_t newAlignment, int32_t newSize) {
    // A block already held stays held.
    if (alignment != 0)
        return mgArgErr;
    if (!PowerOfTwo(newAlignment) || newSize < 0) {
        ClearAllocation(this);
        return mgArgErr;
    }
    int32_t const total = AllocationFor(newSize, newAlignment);
    void* const block = total < 0 ? nullptr : DSNewPClr(static_cast<uint32_t>(total));
    if (!block) {
        ClearAllocation(this);
        return mFullErr;
    }
    raw = block;
    size = newSize;
    alignment = newAlignment;
    allocSize = total;
    data = AlignUp(block, newAlignment);
    return mgNoErr;
}

MgErr FakeHandleRecord::AllocateCode(int32_t newSize) {
    if (alignment != 0)
        return mgArgErr;
    void* block = nullptr;
    if (newSize < 0) {
        ClearAllocation(this);
        return mgArgErr;
    }
    // Size 0 still asks for one byte, so the record gets a real block while its size stays 0.
    if (PlatformCodeAlloc(std::max<std::size_t>(static_cast<std::size_t>(newSize), 1), &block) != 0) {
        ClearAllocation(this);
        return mFullErr;
    }
    raw = block;
    data = block;
    size = newSize;
    alignment = static_cast<int32_t>(PlatformCodePageSize());
    allocSize = static_cast<int32_t>(std::min<std::size_t>(PlatformCodeSize(block), INT32_MAX));
    return mgNoErr;
}

bool FakeHandleRecord::HoldsCode() const {
    return raw && PlatformCodeSize(raw) != 0;
}

int32_t FakeHandleRecord::Capacity() const {
    if (!raw)
        return 0;
    // The bytes skipped by aligning are not usable: 116 allocated with the start moved by 4 leave
    // 112.
    return allocSize - static_cast<int32_t>(static_cast<uint8_t*>(data) - static_cast<uint8_t*>(raw));
}

MgErr FakeHandleRecord::Resize(int32_t newSize) {
    if (alignment == 0 || !raw || newSize < 0 || HoldsCode())
        return mgArgErr;
    // With size 100 and capacity 112, growth to 111 stays in place and growth to 112 moves.
    if (newSize >= size && newSize < Capacity()) {
        size = newSize;
        return mgNoErr;
    }
    int32_t const total = AllocationFor(newSize, alignment);
    void* const block = total < 0 ? nullptr : DSNewPClr(static_cast<uint32_t>(total));
    if (!block)
        return mFullErr;
    uint8_t* const start = AlignUp(block, alignment);
    // The old block is freed only after the copy, and no field changes before the new block is
    // certain, so a failure leaves the record as it was.
    std::memcpy(start, data, static_cast<size_t>(std::min(size, newSize)));
    DSDisposePtr(static_cast<UPtr>(raw));
    raw = block;
    data = start;
    size = newSize;
    allocSize = total;
    return mgNoErr;
}

void FakeHandleRecord::Release() {
    // The kind of block must be asked while raw is still set, because it decides which allocator
    // gets the block back.
    if (HoldsCode())
        PlatformCodeFree(raw);
    else if (raw)
        DSDisposePtr(static_cast<UPtr>(raw));
    Init();
}

FakeHandleRecord* FakeHandleOf(UHandle h) {
    // An ordinary handle is ruled out first, before its memory is read as if it were a record.
    if (!h || DSHandleIsValid(h))
        return nullptr;
    auto* const record = reinterpret_cast<FakeHandle*>(h);
    if (record->tag != kFakeHandleTag || !record->self)
        return nullptr;
    return static_cast<FakeHandleRecord*>(record->self);
}

extern "C" {

UHandle NewFakeHandle(int32_t size) {
    int32_t align = kDefaultCacheAlign;
    ReadExecLong("POWE_CacheAlign", &align);
    // Only 0 is replaced; another setting that is no power of two makes Allocate fail, and the
    // result is null.
    if (align == 0)
        align = 1;
    auto* const record = reinterpret_cast<FakeHandleRecord*>(DSNewPClr(sizeof(FakeHandleRecord)));
    if (!record)
        return nullptr;
    record->Init();
    if (record->Allocate(align, size) != mgNoErr) {
        DSDisposePtr(reinterpret_cast<UPtr>(record));
        return nullptr;
    }
    return record->Handle();
}

int32_t FakeHandleSize(UHandle h) {
    FakeHandleRecord const* const record = FakeHandleOf(h);
    return record ? record->Size() : 0;
}

MgErr SetFakeHandleSize(UHandle h, int32_t size) {
    FakeHandleRecord* const record = FakeHandleOf(h);
    return record ? record->Resize(size) : mgArgErr;
}

MgErr DisposeFakeHandle(UHandle h) {
    FakeHandleRecord* const record = FakeHandleOf(h);
    if (!record)
        return mgArgErr;
    record->Release();
    // Release has set the tag again through Init, so it is cleared after that call and before the
    // record's memory goes back.
    record->tag = 0;
    DSDisposePtr(reinterpret_cast<UPtr>(record));
    return mgNoErr;
}

}  // extern "C"
