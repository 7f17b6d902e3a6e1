// The case-insensitive search of a Pascal string inside another. Both strings are stepped by
// characters, so a match never begins or ends inside a multi-byte character: one-byte
// characters compare without regard to case, longer ones byte for byte, and characters of
// different lengths never match.
//
// PStrCaseFind (declared with the string library) steps with NextCharOffset and the engine's
// multi-byte setting; no font table is filled on this system, so there every character is one
// byte.
#pragma once

#include <cstdint>

#include "manager/text/ZbString.h"

// The offset of the character after the one at offset (offsets count from the first text byte).
typedef int32_t (*PStrNextCharProc)(ConstPStr text, int32_t offset);

// The engine's stepping: NextCharOffset over the text.
int32_t PStrNextChar(ConstPStr text, int32_t offset);

// The offset just past the last character of the first match at or after the first character
// boundary at or after start, or -1 (also for an empty pattern, one longer than the text, or a
// start not below the text's length).
int32_t PStrCaseFindStepped(ConstPStr text, int32_t start, ConstPStr pattern, PStrNextCharProc next);
