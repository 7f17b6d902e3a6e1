// Regular expressions of the diagram nodes over PCRE2: matching, search
// and replace with back-references, escaping, and the engine's codes for
// compile errors.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

// An int32 array in a handle: the count, then the elements.
struct RegExpOffsets {
    int32_t dimSize;
    int32_t elt[1];
};
typedef RegExpOffsets** RegExpOffsetsHandle;

// The general code of a compile error that has no row of its own.
inline constexpr MgErr kRegExpGeneralErr = -4600;

// Bounds of one match attempt: steps of the matcher and depth of its
// backtracking, each per start position; a pattern that needs more ends
// with an error instead of running on.
struct RegExpLimits {
    uint32_t match = 1000000;
    uint32_t depth = 250000;
};
RegExpLimits GetRegExpLimits();
void SetRegExpLimits(RegExpLimits limits);

// The engine's code of a PCRE2 compile error number (0 for 0).
MgErr RegExpCompileCode(int32_t pcre2Error);
// The message kept for an engine compile code, or null.
char const* RegExpCompileMessage(MgErr code);

extern "C" {

// The offsets of the match and its groups go to result (-1 for no match
// and for groups that took no part); the subject ends at its first NUL.
MgErr MatchRegExp(LStrHandle pattern, LStrHandle subject, int32_t caseless, int32_t multiline, int32_t literal,
                  int32_t offset, RegExpOffsetsHandle result);
// Replaces the first match from offset (every match with replaceAll) in
// *input by the replacement, whose "$n" and "${n}" insert group n and whose
// backslash makes the next character literal.
MgErr RegExpReplace(LStrHandle pattern, LStrHandle replacement, LStrHandle* input, int32_t caseless,
                    int32_t multiline, int32_t literal, int32_t offset, int32_t replaceAll, int32_t* count,
                    int32_t* offsetPastReplacement);
// A backslash before each of . ? \ [ ] - ~ ^ + * $ ( ) { } |.
MgErr EscapeRegExp(LStrHandle s);
// Drops each backslash and keeps the byte after it; a last one stays.
MgErr UnEscapeRegExp(LStrHandle s);

}  // extern "C"
