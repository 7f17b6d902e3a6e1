// The relocation list of a code block: the records that bind its sites to
// the callback table and to the block's load address. The list has one form
// on every profile: 32-bit big-endian words (first word, kind), 16-bit
// big-endian page counts and offsets padded to 8 bytes, ended by a first
// word of 0. Kinds: 0 to 856 a callback site, -1 block-relative sites,
// -12 a self-relative site.
//
// The list and every site must lie inside the block: a record that names a
// site outside is a bad one and writes nothing, and a list that runs past
// the block ends the walk.
#pragma once

#include <cstddef>
#include <cstdint>

class RelocationSites;

extern "C" {

// Patches the block [code, code + size) for the load address base, or undoes
// the patching for base 0, with the sites of this build; the caches are
// flushed over the block. 0, or 1 when a record was bad (reported, skipped).
int32_t PatchZBRTRefs(void* list, void* code, int32_t size, uintptr_t base);

}  // extern "C"

// The same with the given sites, the list at an offset in the block.
int32_t PatchRelocationList(RelocationSites const& sites, uint8_t* code, int32_t size, uintptr_t listOffset,
                            uintptr_t base);
