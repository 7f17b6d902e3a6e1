// Reading one output of the scan engine: numbers, text, Booleans and enum
// items, and the defaults of outputs the scan does not fill.
#pragma once

#include <cstdint>
#include <string>

#include "diagram/format/FormatTimeText.h"
#include "manager/files/ByteStream.h"
#include "manager/report/MgErr.h"

class TDR;

struct ScanSpec {
    int32_t width = 0;  // 0: all that is left
    char letter = 0;
    bool isSet = false;
    bool member[256];  // filled by BuildScanSet, read only with isSet
    TimeSpecText time;  // precision and custom text of "t" and "T"
};

// The most bytes a number conversion looks at.
inline constexpr int32_t kScanNumberText = 255;

// The blanks the scan skips before a value: blank, tab, form feed, carriage
// return and line feed.
constexpr bool IsScanBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\r' || c == '\n'; }

// An integer of numeric type code type in base at text (n bytes): the bytes
// it takes with *v set, 0 when there is none.
int32_t ReadScanInteger(char const* text, int32_t n, int32_t type, int32_t base, bool unsignedReader, int64_t* v);
// A real number at text (n bytes, of which kScanNumberText at most are
// looked at) with separator; SI prefixes when prefixes. *used receives the
// bytes it takes, 0 when there is none.
double ReadScanReal(char const* text, int32_t n, int32_t separator, bool prefixes, int32_t* used);
// The number read (integer when isInteger, else real) stored in the output
// of type code code (a Boolean, or a numeric one with or without a unit).
void StoreScannedNumber(int32_t code, void* output, double real, int64_t integer, bool isInteger);

// Builds the membership table of a "[...]" body.
void BuildScanSet(std::string const& body, ScanSpec* spec);

// The next n bytes (fewer at the end) without consuming them.
std::string PeekText(ByteStream& s, int32_t n);
// The same into buffer (room for n); the count.
int32_t PeekBytes(ByteStream& s, int32_t n, char* buffer);
// What a conversion of width may take: the width, or all that is left when
// it is 0 or more.
int32_t Limit(ByteStream& s, int32_t width);

// Consumes blanks, tabs, form feeds, carriage returns and line feeds.
void SkipBlanks(ByteStream& s);

// Gives the output its default (zero, false, empty) unless it is the
// default itself.
MgErr ApplyScanDefault(TDR const& td, void const* defaultValue, void* output);

// Reads the output of type td under spec; 85 when nothing readable is
// there. listMode false lets "%s" take the rest of the input.
MgErr ScanOneValue(ByteStream& s, ScanSpec const& spec, TDR const& td, void const* defaultValue, void* output,
                   int32_t separator, bool listMode);
