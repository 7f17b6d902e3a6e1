// Copies of string and substring data into string handle variables, as the
// data operations and compiled code use them. A source handle may be null
// (the empty string). Bounded and fixed-length destinations are given their
// size word and must be preallocated to exactly N + 4 bytes, N being the
// word's low 31 bits.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/SubStringRec.h"

extern "C" {

// 1 for a null dst. An empty source leaves a null *dst null; otherwise *dst
// is allocated or resized to count + 4 bytes and receives the text.
MgErr CopyLStr(LStrHandle src, LStrHandle* dst);
// The same, but an empty source gives a null *dst a 4-byte empty string.
MgErr CopyString(LStrHandle src, LStrHandle* dst);
// 1 for a null record or dst, or for a nonzero length without a pointer or
// with a stride other than 1. A view into *dst's own text is moved to its
// start.
MgErr CopySString(SubStringRec const* src, LStrHandle* dst);
// 1 for a null dst or a destination not preallocated exactly (null passes
// only for N = 0, then nothing is done). Bounded: the count becomes the bytes
// copied; fixed: the count must be N (else 1, the text copied all the same)
// and the bytes after the copied ones are zeroed.
MgErr CopyBndFixString(LStrHandle src, LStrHandle* dst, int32_t sizeWord);
// As CopyBndFixString for the text of the record, but 2 for a destination
// not preallocated exactly and 1 for a stride other than 1.
MgErr CopySBndFixString(SubStringRec const* src, LStrHandle* dst, int32_t sizeWord);

}  // extern "C"

// CopyLStr of each of the n strings at src into the n slots at dst, up to
// the first error; the new handles are made as one run.
MgErr CopyLStrRun(LStrHandle const* src, LStrHandle* dst, int32_t n);
