/*
 * Lays out an object heap in one cleared handle, with a header followed by blocks, and lets tests
 * read and change the scratch state of its objects. The constructor records the data offset of
 * each block that is not free, and the accessors take an index into that list, so free blocks
 * shift no index.
 */
#include "objheap/support/TestObjHeap.h"

#include <gtest/gtest.h>

#include <cstring>

#include "objheap/ObjScratch.h"
#include "support/ProcessZone.h"

TestObjHeap::TestObjHeap(std::vector<TestBlock> const& blocks, uint32_t flagsWord, int32_t endSlack) {
    EXPECT_EQ(EnsureProcessZone(), mgNoErr);
    uint32_t size = sizeof(ObjHeapHeader);
    for (TestBlock const& b : blocks)
        size += b.room;
    m_heap = DSNewHClr(size + 64);  // room past the end for heaps whose end lies beyond it
    EXPECT_NE(m_heap, nullptr);
    ObjHeapHeader* h = header();
    h->flagsWord = flagsWord;
    h->firstObject = sizeof(ObjHeapHeader);
    // A negative endSlack puts the end inside the last block, while a positive one must stay
    // within the 64 spare bytes.
    h->end = static_cast<int32_t>(size) + endSlack;
    int32_t at = h->firstObject;
    for (TestBlock const& b : blocks) {
        uint32_t const word = b.size | (b.free ? kObjFreeBit : 0);
        std::memcpy(*m_heap + at + kObjSizeWord, &word, sizeof word);
        std::memcpy(*m_heap + at + kObjScratchWord, &b.scratch, sizeof b.scratch);
        if (!b.free)
            m_objects.push_back(at + kObjHeaderSize);
        // Stepping by room keeps later blocks in place even when a size word is wrong.
        at += static_cast<int32_t>(b.room);
    }
}

TestObjHeap::~TestObjHeap() {
    // The header lies inside the handle, so its scratch has to go first.
    delete header()->scratch;
    DSDisposeHandle(m_heap);
}

uint32_t TestObjHeap::field(size_t object) const {
    return *ObjScratchField(m_heap, m_objects[object]);
}

void TestObjHeap::setField(size_t object, uint32_t value) {
    *ObjScratchField(m_heap, m_objects[object]) = value;
}

uint32_t TestObjHeap::value(size_t object) const {
    uint32_t const* v = ObjScratchPtr(m_heap, m_objects[object]);
    // The marker tells an object without a value from one holding 0.
    return v ? *v : 0xDEADBEEF;
}

void TestObjHeap::setValue(size_t object, uint32_t value) {
    if (uint32_t* v = ObjScratchPtr(m_heap, m_objects[object]))
        *v = value;
}

std::vector<uint32_t> TestObjHeap::values() const {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < m_objects.size(); ++i)
        out.push_back(value(i));
    return out;
}

size_t TestObjHeap::stackCount() const {
    ObjHeapScratch const* scratch = header()->scratch;
    return scratch ? scratch->objectStacks.Count() : 0;
}
