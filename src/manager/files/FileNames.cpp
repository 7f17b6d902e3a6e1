/*
 * Checks file names and matches them against wildcard patterns by passing counted byte strings to
 * the shared wildcard functions, with a backslash as the escape.
 */
#include "manager/files/FileNames.h"

#include "manager/text/StringSupport.h"

namespace {

constexpr int32_t kEscape = '\\';

char const* Chars(uint8_t const* bytes) {
    return reinterpret_cast<char const*>(bytes);
}

}  // namespace

extern "C" {

MgErr FileNameChk(unsigned char const* name, int32_t, uint8_t* out) {
    if (out)
        *out = 0;
    // name[0] is the length byte, so emptiness is refused and the characters are not looked at.
    return !name || name[0] == 0 ? mFullErr : mgNoErr;
}

int32_t FStrFitsPat(uint8_t const* pattern, uint8_t const* name, int32_t patternLength, int32_t nameLength) {
    return WildcardMatch(Chars(pattern), Chars(name), patternLength, nameLength, nullptr, kEscape, 0);
}

int32_t FFindMatchCh(uint8_t const* pattern, int32_t* pos, int32_t length) {
    if (!pos || (!pattern && length > 0))
        return 0;
    return FindNextWildcard(Chars(pattern), pos, length, kEscape);
}

}  // extern "C"
