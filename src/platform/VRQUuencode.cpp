#include "platform/VRQUuencode.h"

#include <algorithm>
#include <vector>

#include "platform/VRQExceptions.h"

namespace ql::vrq {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kLineBytes = 45;

int ValueOf(char c) {
    for (int v = 0; v < 64; ++v)
        if (kAlphabet[v] == c)
            return v;
    return -1;
}

[[noreturn]] void Malformed() {
    throw exception::UnableToConvert(__LINE__, __FILE__);
}

}  // namespace

NarrowString Uuencode(AutoBuffer const& bytes) {
    std::string out;
    unsigned char const* data = bytes.data();
    for (std::size_t at = 0; at < bytes.size(); at += kLineBytes) {
        std::size_t const n = bytes.size() - at < kLineBytes ? bytes.size() - at : kLineBytes;
        out += kAlphabet[n];
        for (std::size_t i = 0; i < n; i += 3) {
            uint32_t group = uint32_t{data[at + i]} << 16;
            if (i + 1 < n)
                group |= uint32_t{data[at + i + 1]} << 8;
            if (i + 2 < n)
                group |= data[at + i + 2];
            for (int k = 3; k >= 0; --k)
                out += kAlphabet[(group >> (6 * k)) & 0x3F];
        }
        out += '\n';
    }
    return NarrowString(std::move(out));
}

AutoBuffer Uudecode(NarrowString const& text) {
    return Uudecode(text.c_str(), text.size());
}

AutoBuffer Uudecode(char const* text, std::size_t length) {
    std::vector<unsigned char> out;
    std::size_t at = 0;
    while (at < length) {
        int const n = ValueOf(text[at++]);
        if (n <= 0 || n > static_cast<int>(kLineBytes))
            Malformed();
        std::size_t const chars = (static_cast<std::size_t>(n) + 2) / 3 * 4;
        if (length - at < chars + 1 || text[at + chars] != '\n')
            Malformed();
        for (std::size_t i = 0; i < chars; i += 4) {
            uint32_t group = 0;
            for (std::size_t k = 0; k < 4; ++k) {
                int const v = ValueOf(text[at + i + k]);
                if (v < 0)
                    Malformed();
                group = group << 6 | static_cast<uint32_t>(v);
            }
            std::size_t const done = i / 4 * 3;
            std::size_t const taken = std::min<std::size_t>(3, static_cast<std::size_t>(n) - done);
            // The bits past the line's last byte are zero as written.
            if (taken < 3 && (group & ((uint32_t{1} << (8 * (3 - taken))) - 1)) != 0)
                Malformed();
            for (std::size_t k = 0; k < taken; ++k)
                out.push_back(static_cast<unsigned char>(group >> (16 - 8 * k)));
        }
        // A short line ends the text; its unused bits are zero as written.
        at += chars + 1;
        if (n < static_cast<int>(kLineBytes) && at != length)
            Malformed();
    }
    return AutoBuffer(out.data(), out.size());
}

}  // namespace ql::vrq
