// The sizes of flat object-id blocks, which the descriptor layer asks
// through its services.
#pragma once

#include <cstdint>

// The bytes of the block at flat, written by that version (0 the current),
// its kind word included; -1 when the block would reach past end. Kind-8
// blocks of 0x08002126 and older are sized as those of a class that carries
// a type, whichever their class.
int32_t RIDoFlatSize(unsigned char const* flat, int32_t version, unsigned char const* end);
// The body's bytes (the block's without the kind word); -1 as above.
int32_t RIDoBodySize(unsigned char const* flat, uint32_t avail, int32_t version);

// Enters RIDoFlatSize in the descriptor services.
void InstallObjectIdServices();
