// The specifier grammar shared by the format engine, its checker and the
// scan engine.
#pragma once

#include <cstdint>
#include <string>

// The largest width, position or precision a specifier gives; larger
// numbers are taken as this.
inline constexpr int32_t kMaxFieldDigits = 1 << 20;

// A conversion letter in lower case (ASCII, whatever the locale).
constexpr char LowerLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// One conversion specifier as read after its "%".
struct FormatSpecifier {
    bool left = false;
    bool plus = false;
    bool eng = false;
    bool trim = false;     // "#"
    bool sigFigs = false;  // "_"
    char pad = ' ';
    int32_t position = 0;  // n of "n$", 0 without
    int32_t width = 0;
    int32_t precision = -1;
    bool hasUnit = false;
    std::string unit;
    std::string timeFormat;
    bool hasTime = false;
    bool isSet = false;    // "[...]"
    std::string set;       // the text between the brackets
    char letter = 0;
};

// The byte an escape at format[i] (just after the backslash) stands for;
// *next receives the index after it.
unsigned char DecodeFormatEscape(unsigned char const* format, int32_t length, int32_t i, int32_t* next);

// A decimal-separator specifier at format[i] (just after "%"): 1 with *sep
// (0 for the system's) and *next set, else 0.
int32_t ReadDecimalSeparatorSpec(unsigned char const* format, int32_t length, int32_t i, int32_t* sep, int32_t* next);

// Reads a specifier from format[i] (just after "%"); positions only when
// listMode. False when it runs off the end; else *next is the index after it.
bool ReadFormatSpecifier(unsigned char const* format, int32_t length, int32_t i, bool listMode, FormatSpecifier* spec,
                         int32_t* next);
