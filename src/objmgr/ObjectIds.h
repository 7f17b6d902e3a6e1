// Object ids: the flat blocks of identities (a 16-bit kind, then a body by
// kind) as the other layers walk and size them.
#pragma once

#include <cstdint>

// The bytes of the block at flat, written by that version (0 the current),
// its kind word included; -1 when the block would reach past end. Kind-8
// blocks of 0x08002126 and older are sized as those of a class that carries
// a type, whichever their class.
int32_t RIDoFlatSize(unsigned char const* flat, int32_t version, unsigned char const* end);

// Enters RIDoFlatSize in the descriptor services.
void InstallObjectIdServices();
