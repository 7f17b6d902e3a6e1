// Object heaps built for tests: a header followed by objects and free blocks
// in the layout the heap services read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "objheap/ObjHeap.h"

struct TestBlock {
    uint32_t size;  // the size word's size: bytes, its two words included
    uint32_t room;  // the bytes laid out for it
    bool free;
    uint32_t scratch;
};

inline TestBlock Object(uint32_t size, uint32_t scratch = 0) {
    return {size, size, false, scratch};
}
inline TestBlock FreeBlock(uint32_t size) {
    return {size, size, true, 0};
}
// A block whose size word lies about the room it takes.
inline TestBlock BadBlock(uint32_t size, uint32_t room, bool free = false, uint32_t scratch = 5) {
    return {size, room, free, scratch};
}

class TestObjHeap {
public:
    // The end offset is that of the last block plus endSlack (negative: short).
    explicit TestObjHeap(std::vector<TestBlock> const& blocks, uint32_t flagsWord = 0, int32_t endSlack = 0);
    // Frees reservations still held, so that a test of a corrupt heap leaks nothing.
    ~TestObjHeap();
    TestObjHeap(TestObjHeap const&) = delete;
    TestObjHeap& operator=(TestObjHeap const&) = delete;

    UHandle heap() const { return m_heap; }
    ObjHeapHeader* header() const { return ObjHeapHeaderOf(m_heap); }
    // The data offsets of the objects, free blocks left out.
    std::vector<int32_t> const& objects() const { return m_objects; }
    uint32_t field(size_t object) const;
    void setField(size_t object, uint32_t value);
    // The object's value at the current level.
    uint32_t value(size_t object) const;
    void setValue(size_t object, uint32_t value);
    // The values of every object at the current level.
    std::vector<uint32_t> values() const;
    // The objects' own stacks alive.
    size_t stackCount() const;
    void* address(size_t object) const { return *m_heap + m_objects[object]; }

private:
    UHandle m_heap = nullptr;
    std::vector<int32_t> m_objects;
};
