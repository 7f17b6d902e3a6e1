/*
 * Parses and compares VISA resource names byte by byte, and turns long strings into C++ text.
 * Letter case is folded for ASCII letters only, so the locale has no influence.
 */
#include "IO/instruments/VisaNames.h"

#include <cstring>

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool VParseDuplicateName(char const* text, size_t length, size_t* baseLength, int32_t* number) {
    if (!text || length < 4 || text[length - 1] != ')')
        return false;
    size_t open = length - 1;
    while (open > 0 && text[open - 1] >= '0' && text[open - 1] <= '9')
        --open;
    size_t const digits = length - 1 - open;
    // Testing open < 2 first keeps the two reads before the digits inside the text. "COM1 (12)"
    // has length 9, so open stops at 6, the base length is 4 and the number 12.
    if (digits == 0 || digits > 10 || open < 2 || text[open - 1] != '(' || text[open - 2] != ' ' ||
        text[open] == '0')
        return false;
    // Ten digits at most fit easily in 64 bits, so the range test can wait until after the loop.
    int64_t n = 0;
    for (size_t i = open; i < length - 1; ++i)
        n = n * 10 + (text[i] - '0');
    if (n > INT32_MAX)
        return false;
    if (baseLength)
        *baseLength = open - 2;
    if (number)
        *number = static_cast<int32_t>(n);
    return true;
}

bool VIsRemoteRsrcName(char const* text, size_t length) {
    static constexpr char kPrefix[] = "visa://";
    size_t const n = sizeof kPrefix - 1;
    if (!text || length < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (Lower(text[i]) != kPrefix[i])
            return false;
    return true;
}

bool VSameName(char const* a, size_t aLength, char const* b, size_t bLength) {
    if (aLength != bLength)
        return false;
    for (size_t i = 0; i < aLength; ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

std::string VLStrText(LStrHandle h) {
    if (!h || !*h || (*h)->cnt <= 0)
        return std::string();
    return std::string(reinterpret_cast<char const*>((*h)->str), static_cast<size_t>((*h)->cnt));
}

std::string VisaPatternText(LStrHandle pattern) {
    std::string text = VLStrText(pattern);
    // Cutting comes before the empty test, so a pattern that starts with a NUL also becomes "?*".
    text = text.substr(0, std::strlen(text.c_str()));
    return text.empty() ? std::string("?*") : text;
}
