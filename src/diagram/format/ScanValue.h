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
