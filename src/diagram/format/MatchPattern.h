// The Match Pattern node: a small pattern language compiled to byte code
// and matched leftmost, greedy, with memoised backtracking so that no
// pattern costs more than (text length x code length) steps.
#pragma once

#include <cstdint>

#include "diagram/format/StringHelpers.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

// Character classes of the bytes below 128 (128 and up: 0).
enum LexClassCode : int32_t {
    kLexOther = 0,
    kLexControl = 1,
    kLexSpace = 2,
    kLexDigit = 3,
    kLexUpper = 4,
    kLexLower = 5,
    kLexPunct = 6,
};
extern "C" uint8_t const gLex[128];

// Operations of the byte code; the quantified forms add a bit.
inline constexpr uint8_t kPatEnd = 0;
inline constexpr uint8_t kPatEndAnchor = 32;
inline constexpr uint8_t kPatStartAnchor = 88;
inline constexpr uint8_t kPatAny = 40;
inline constexpr uint8_t kPatClass = 48;
inline constexpr uint8_t kPatLiteral = 96;
inline constexpr uint8_t kPatStar = 1;
inline constexpr uint8_t kPatPlus = 2;
inline constexpr uint8_t kPatOptional = 4;

extern "C" {

int32_t LexClass(int32_t c);
// *code becomes the byte code of the pattern, ended by 0.
MgErr MakePattern(int32_t patternLength, unsigned char const* pattern, LStrHandle* code);
// The first match at or after offset: before, match and after go to their
// rest-of-string outputs, *offsetPast the match end (-1 when none).
MgErr MatchPattern(LStrHandle code, int32_t length, unsigned char const* text, int32_t offset, StripOutput before,
                   StripOutput match, StripOutput after, int32_t* offsetPast);

}  // extern "C"
