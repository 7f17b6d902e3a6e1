// The small text services the engine shares: constant strings, the decimal
// point, case conversion, backslash escapes,
// wildcard matching, line-end conversion, a name hash, Pascal-string
// helpers, character stepping and long-string arrays.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/StringCPStr.h"
#include "manager/text/ZbString.h"

struct lconv;


// The not-a-tag value: the empty string's handle, then 1.
struct NotATagRec {
    LStrHandle name;
    int32_t flag;
};

// Long strings in one handle: the count, then the string handles (null for
// the empty string).
struct LStrArray {
    int32_t dimSize;
    LStrHandle elt[1];
};
typedef LStrArray** LStrArrayHandle;

// Compares n bytes of a pattern's literal run with the text; 0 when equal.
typedef int32_t (*WildcardCompareProc)(char const* pattern, char const* text, int32_t n);

extern "C" {

// Made by InitStringSupport, freed by UninitStringSupport.
extern LStrHandle gCrgRtnChar;    // "\r"
extern LStrHandle gLnFeedChar;    // "\n"
extern LStrHandle gEOLChar;       // "\n", the end of line here
extern LStrHandle gTabChar;       // "\t"
extern LStrHandle gEmptyStrChar;  // ""
extern NotATagRec** gNotATag;
extern uint8_t gDecimalPt;
// 1 when the C library writes negative zero under "%f" without a minus sign.
extern int32_t gFixNegZero;
extern uint32_t gUniqueID;
extern struct lconv* gLocale;

// Makes and frees the constant strings and support values (the string
// manager's start-up step runs them); 2 when memory is short (what was made
// stays for the teardown).
MgErr InitStringValues(void);
void UninitStringValues(void);
// Sets the decimal point from the "useLocaleDecimalPt" setting.
MgErr InitDecimalPoint(void);

// The upper-case hexadecimal digit of n's low 4 bits.
int32_t HexChar(int32_t n);

void TextToUpper(void* text, int32_t n);
void TextToLower(void* text, int32_t n);
void RTToUpper(LStrHandle s);
void RTToLower(LStrHandle s);

// A copy in a new pointer block; null for null or when memory is short.
PStr PStrDup(ConstPStr s);
// Frees the block *var holds and stores a copy of s; 2 when the copy failed.
MgErr PStrDupInto(ConstPStr s, PStr* var);
// src shortened by n bytes, ending in "...".
void PStrReduce(PStr dst, ConstPStr src, int32_t n);
// Shortens the text, ending it in "...", until it fits the width.
void PStrFitToWidth(int32_t font, int32_t width, PStr s);
// Breaks the text at spaces into lines of the width, joined by line feeds.
void PStrWrapToWidth(int32_t font, int32_t width, PStr s);

// 1 when the text matches the pattern: '?' is one character, '*' any run
// without the stop character, "**" any run, and the escape (0: backslash)
// makes the next character literal (compared exactly). Literal runs are
// compared with compare (null: StrNCaseCmp's rule, ignoring case, but over
// all n bytes, zero bytes included). stop 0 means none. Characters are
// stepped whole (NextCharOffset). Time and memory grow with the product of
// the lengths, never faster.
int32_t WildcardMatch(char const* pattern, char const* text, int32_t patternLength, int32_t textLength,
                      WildcardCompareProc compare, int32_t escape, int32_t stop);
// Moves *position to the next '*', '?' or escape; 1 when one was found,
// else 0 with *position at length.
int32_t FindNextWildcard(char const* pattern, int32_t* position, int32_t length, int32_t escape);

// Every line end (CR, LF, CR LF or LF CR) of the text after offset becomes
// one line feed and the handle shrinks to fit; with wide the text is 16-bit
// big-endian units.
MgErr StrHConvertToNativeByWidth(UHandle text, int32_t offset, int32_t wide);
MgErr StrHConvertFromNativeByWidth(UHandle text, int32_t offset, int32_t wide);

// The System V ELF hash of the text (upper-cased with upperCase); 0 for null.
uint32_t PStrHash(ConstPStr s, int32_t upperCase);

// The character at *position with a backslash escape resolved; advances.
int32_t DecodeBackslashCode(char const** position, char const* end);
// Writes the escaped form of one byte at *out (when out is not null) and
// advances; returns its length.
int32_t EncodeBackslashCode(char** out, int32_t c);
// The same in 16-bit units; the length is in bytes.
int32_t EncodeBackslashCodeW(uint16_t** out, int32_t c);
// Reads "<punctuation>;" or ";" (the default decimal point); 1 when read.
int32_t ParseDecimalSeparator(char const** position, char const* end, uint8_t* separator);

int32_t NullPrintf(char const* format, ...);

// Character stepping. Without a font table every character is one byte.
int32_t TPrevChar(unsigned char const* text, int32_t index, int32_t font);
int32_t NextCharOffset(unsigned char const* text, int32_t offset, int32_t font);
int32_t TSubstrCharCount(unsigned char const* text, int32_t start, int32_t end, int32_t font);

// Disposes the elements from n up; n > 0 sizes the array to n elements (new
// ones null), n = 0 disposes it and nulls *var.
MgErr LStrArraySetSize(LStrArrayHandle* var, int32_t n);
// A new array of the first n members in *var (the old one disposed); on an
// error *var is unchanged.
MgErr CPStrToLStrArray(CPStrHandle list, int32_t n, LStrArrayHandle* var);
MgErr CPStrToLStrArrayAll(CPStrHandle list, LStrArrayHandle* var);
// The first n elements, each cut to 255 bytes, as the list in *listVar; n = 0
// or no array disposes the list; 1 for n above the count.
MgErr LStrArrayToCPStr(LStrArrayHandle const* arrayVar, int32_t n, CPStrHandle* listVar);
MgErr LStrArrayToCPStrAll(LStrArrayHandle const* arrayVar, CPStrHandle* listVar);

}  // extern "C"

// The decimal point from the locale (useLocale nonzero) or '.' with the C
// numeric locale. InitDecimalPoint calls it with the setting.
MgErr InitDecimalPointFrom(int32_t useLocale);

// Bytes of an array of n string handles.
inline std::size_t LStrArraySize(int32_t n) {
    return offsetof(LStrArray, elt) + std::size_t(n) * sizeof(LStrHandle);
}
