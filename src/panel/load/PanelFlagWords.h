// The flag words that scoped holders put back: those of heap objects, VIs,
// load states and heaps, each found through an accessor that answers the
// word's address.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"

class LoadState;
class VirtualInstrument;

// A heap object: the heap and the byte offset of the object's flag word.
struct HOPair {
    UHandle heap;
    int32_t offset;
};

uint32_t* GetObjFlags(HOPair const& obj);
uint32_t* GetVIFlags(VirtualInstrument* const& vi);
uint32_t* GetVIFlags2(VirtualInstrument* const& vi);
uint32_t* GetVIFlags3(VirtualInstrument* const& vi);
uint32_t* GetVIFlags4(VirtualInstrument* const& vi);
uint32_t* GetVIInstrState(VirtualInstrument* const& vi);
uint32_t* GetLoadStateFlags(LoadState* const& ls);
// The first word of the heap's block.
uint32_t* GetHeapFlags(unsigned char** const& heap);
