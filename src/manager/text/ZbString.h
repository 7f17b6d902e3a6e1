// Character classes, C strings and Pascal strings.
//
// A Pascal string (PStr) is a length byte n followed by n bytes; a buffer that
// holds any of them has 256 bytes. Comparisons give exact values: the
// difference of the first differing bytes taken as unsigned (lower-cased for
// the case-insensitive forms) or, when one string is a prefix of the other,
// the difference of the lengths.
#pragma once

#include <cstdint>

typedef unsigned char* PStr;
typedef unsigned char const* ConstPStr;

// Length of a Pascal string.
inline int32_t PStrLen(ConstPStr p) { return p[0]; }
// Its first text byte.
inline unsigned char const* PStrBuf(ConstPStr p) { return p + 1; }
inline unsigned char* PStrBuf(PStr p) { return p + 1; }

extern "C" {

// The C library's classes and case mapping for the current locale; codes
// outside 0..255 belong to no class and map to themselves.
int32_t IsDigit(int32_t c);
int32_t IsAlpha(int32_t c);
int32_t IsPunct(int32_t c);
int32_t IsLower(int32_t c);
int32_t IsUpper(int32_t c);
int32_t ToLower(int32_t c);
int32_t ToUpper(int32_t c);

// C strings.
int32_t StrLen(char const* s);
char* StrCpy(char* dst, char const* src);
// At most n bytes, NUL-filled when src is shorter; unterminated when src has n or more.
char* StrNCpy(char* dst, char const* src, uint32_t n);
// Returns the new length of dst.
int32_t StrCat(char* dst, char const* src);
// When a ends first: minus b's byte there; when b ends first: 1.
int32_t StrCmp(char const* a, char const* b);
int32_t StrNCmp(char const* a, char const* b, int32_t n);
// The terminating NUL counts as a byte: "abc" against "ab" gives 'c'.
int32_t StrCaseCmp(char const* a, char const* b);
// Ends as StrNCmp does.
int32_t StrNCaseCmp(char const* a, char const* b, int32_t n);
int32_t StrEqual(char const* a, char const* b);
int32_t StrNEqual(char const* a, char const* b, int32_t n);
int32_t StrNCaseEqual(char const* a, char const* b, int32_t n);
// First (last) byte equal to c before the NUL, or null; c = 0 is never found.
char* StrChr(char const* s, int32_t c);
char* StrRChr(char const* s, int32_t c);
// 1 when pattern occurs in s ignoring case, spaces and tabs of s skipped.
int32_t StrCaseFindSkipBlanks(char const* s, char const* pattern);

// Pascal strings.
PStr PStrCpy(PStr dst, ConstPStr src);
// n is the room at dst including the length byte.
PStr PStrNCpy(PStr dst, ConstPStr src, int32_t n);
// Appends as much of src as keeps dst within 255 bytes; returns the new length.
int32_t PStrCat(PStr dst, ConstPStr src);
int32_t PStrCmp(ConstPStr a, ConstPStr b);
int32_t PStrCaseCmp(ConstPStr a, ConstPStr b);
int32_t PPStrCmp(ConstPStr const* a, ConstPStr const* b);
int32_t PPStrCaseCmp(ConstPStr const* a, ConstPStr const* b);
int32_t PStrEqual(ConstPStr a, ConstPStr b);
int32_t PStrCaseEqual(ConstPStr a, ConstPStr b);
int32_t PPStrEqual(ConstPStr const* a, ConstPStr const* b);
int32_t PPStrCaseEqual(ConstPStr const* a, ConstPStr const* b);
// Copies the text and a NUL; returns the length.
int32_t PToCStr(ConstPStr p, char* dst);
// At most 255 bytes, longer text cut silently; returns the length stored.
int32_t CToPStr(char const* c, PStr dst);
// Writes a NUL after the text (inside a 256-byte buffer) unless the length is 255.
void PStrTerminate(PStr p);
// The same, overwriting the last text byte of a 255-byte string.
void PStrForceTerminate(PStr p);
// Splits at the first delimiter not preceded by a backslash ("\," stands for
// ","); 1 when one was found. before and after are 256-byte buffers.
int32_t PStrSplitAtDelim(ConstPStr src, int32_t delim, PStr before, PStr after);
// Index just after the first case-insensitive match at or after start, or -1
// (manager/PStrCaseFind: characters are stepped whole).
int32_t PStrCaseFind(ConstPStr text, int32_t start, ConstPStr pattern);
// 1 when p ends with suffix (a lower-case C string) ignoring the case of p.
int32_t PStrHasSuffixNoCase(ConstPStr p, char const* suffix);

}  // extern "C"
