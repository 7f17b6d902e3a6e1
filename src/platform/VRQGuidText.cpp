#include "platform/VRQText.h"

namespace ql::vrq {

namespace {

// Where the hyphens stand; every other place holds a hex digit.
constexpr bool IsHyphenAt(std::size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

}  // namespace

WideString GuidToText(uint8_t const (&bytes)[16]) {
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    char16_t text[kGuidTextLength];
    std::size_t b = 0;
    for (std::size_t i = 0; i < kGuidTextLength; ++i) {
        if (IsHyphenAt(i)) {
            text[i] = u'-';
            continue;
        }
        text[i] = kDigits[bytes[b / 2] >> (b % 2 ? 0 : 4) & 0x0F];
        ++b;
    }
    return WideString(text, kGuidTextLength);
}

bool GuidFromText(char16_t const* text, std::size_t length, uint8_t (&bytes)[16]) {
    if (!text || length != kGuidTextLength)
        return false;
    uint8_t parsed[16] = {};
    std::size_t b = 0;
    for (std::size_t i = 0; i < kGuidTextLength; ++i) {
        if (IsHyphenAt(i)) {
            if (text[i] != u'-')
                return false;
            continue;
        }
        int const digit = HexValue(text[i]);
        if (digit < 0)
            return false;
        parsed[b / 2] = uint8_t(parsed[b / 2] << 4 | digit);
        ++b;
    }
    for (std::size_t i = 0; i < 16; ++i)
        bytes[i] = parsed[i];
    return true;
}

}  // namespace ql::vrq
