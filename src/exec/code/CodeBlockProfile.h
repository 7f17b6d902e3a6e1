// The processor a compiled code block was made for, read from its header in
// the engine's own word format, and the check that it is this engine's.
#pragma once

#include <cstdint>

#include "exec/code/CodeBlock.h"
#include "manager/report/MgErr.h"

// The load error of code made for another processor, and what the caller of
// the load is given for it.
inline constexpr int32_t kLoadErrWrongProcessor = 22;
inline constexpr MgErr kVILoadFailedErr = 1124;

// The block's processor code: header word 1 when word 5 is "code", else
// word 4. mgArgErr, with 0 out, when the block is shorter than its header.
MgErr CodeBlockProcessor(uint8_t const* block, int32_t size, CodeWord* processor);

// 0 when the block was made for this engine (kZBProcessorCode). Otherwise
// kVILoadFailedErr with kLoadErrWrongProcessor in *loadError, for a block of
// any other processor ('POWE' too: its entry and exit glue is not built
// here) and for one too short to name any.
MgErr CheckCodeBlockProcessor(uint8_t const* block, int32_t size, int32_t* loadError);
