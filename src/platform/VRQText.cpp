#include "platform/VRQText.h"

#include <cstdint>

namespace ql::vrq {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point of the sequence at text[i], and how many bytes it takes;
// one byte of U+FFFD for a malformed or truncated sequence.
char32_t DecodeOne(unsigned char const* text, std::size_t length, std::size_t i, std::size_t* used) {
    unsigned char const lead = text[i];
    *used = 1;
    if (lead < 0x80)
        return lead;
    std::size_t n = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        n = 1, cp = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        n = 2, cp = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        n = 3, cp = lead & 0x07, least = 0x10000;
    } else {
        return kReplacement;
    }
    if (n > length - i - 1)
        return kReplacement;
    for (std::size_t k = 1; k <= n; ++k) {
        unsigned char const b = text[i + k];
        if ((b & 0xC0) != 0x80)
            return kReplacement;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    *used = n + 1;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::u16string WidenUtf8(char const* text, std::size_t length) {
    std::u16string out;
    auto const* bytes = reinterpret_cast<unsigned char const*>(text);
    out.reserve(length);
    for (std::size_t i = 0; i < length;) {
        std::size_t used = 1;
        char32_t const cp = DecodeOne(bytes, length, i, &used);
        i += used;
        if (cp < 0x10000) {
            out += static_cast<char16_t>(cp);
        } else {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string NarrowUtf16(char16_t const* text, std::size_t length) {
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

}  // namespace ql::vrq
