// A VI's compiled code block: a header of eight words, the code, a
// relocation list and a code-end record of five words. Words are native
// and pointer-sized (on the 32-bit build the 32-bit big-endian words of the
// code generator). Binding writes the VI, the callback table, the type map
// and the load address into the block and patches its relocation list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/FourCharCode.h"
#include "manager/report/MgErr.h"

struct DSHeader;

using CodeWord = uintptr_t;

// Header words.
enum CodeHeaderWord : size_t {
    kCodeInitCodePtrsWord = 0, // offset of the routine that fills the code-procedure table
    kCodeProcessorWord = 1,    // the processor code when the verifier holds
    kCodeRelocationWord = 2,   // offset of the relocation list; 0: none
    kCodeLoadAddressWord = 3,  // the block's address while bound
    kCodeOldProcessorWord = 4, // the processor code of blocks without the verifier
    kCodeVerifierWord = 5,     // kCodeEntryVerifier
    kCodeVIWord = 6,
    kCodeEndWord = 7,          // offset of the code-end record
    kCodeHeaderWords = 8,
};

// Code-end words.
enum CodeEndWord : size_t {
    kCodeEndVerifierWord = 0,  // kCodeEndVerifier
    kCodeEndVIWord = 1,
    kCodeEndTableWord = 2,     // the callback table
    kCodeEndTypeMapWord = 3,   // the data space's type map
    kCodeEndOffsetWord = 4,    // its own offset, as header word 7
    kCodeEndWords = 5,
};

inline constexpr CodeWord kCodeEntryVerifier = FourCharCode("code");
inline constexpr CodeWord kCodeEndVerifier = FourCharCode("CODE");

// Binds the block of a code handle (a fake handle or one of the memory
// manager) to the VI of the data space (a DataSpace record serves as the
// handle): the VI and the code-end words when their verifiers hold (the
// code end only where it lies inside the block), the load address always;
// then, unless the VI's code is marked unusable, the relocation list with
// the block's address as base. A bad list marks the VI's code unusable.
// mgArgErr, with nothing written, when either handle is missing or the
// block is shorter than its header. A block of code memory is written
// read/write and left read/execute, flushed; mFullErr, with nothing
// written, when it cannot be made writable.
MgErr BindCodeBlock(UHandle code, DSHeader** dataSpace);
// Clears the load address; mgArgErr and mFullErr as above.
MgErr UnbindCodeBlock(UHandle code);

// The same for a block at an address with its size.
MgErr BindCodeBytes(uint8_t* block, int32_t size, DSHeader** dataSpace);

// The block behind a code handle and its size; null for a handle that is
// none.
uint8_t* CodeBlockOf(UHandle code, int32_t* size);
