// Text of the in-house support library: narrow strings hold UTF-8, wide
// strings UTF-16 code units. One codec converts between them; a malformed
// sequence becomes U+FFFD and never stops the conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace ql::vrq {

std::u16string WidenUtf8(char const* text, std::size_t length);
std::string NarrowUtf16(char16_t const* text, std::size_t length);

// A string of C units, built from units of either width.
template <class C, class Other>
class StringBase {
public:
    StringBase() = default;
    StringBase(C const* text) : m_text(text ? text : std::basic_string<C>()) {}
    StringBase(C const* text, std::size_t length) : m_text(text, length) {}
    StringBase(Other const* text) : StringBase(text, text ? std::char_traits<Other>::length(text) : 0) {}
    StringBase(Other const* text, std::size_t length) : m_text(Convert(text, length)) {}
    explicit StringBase(StringBase<Other, C> const& other) : StringBase(other.c_str(), other.size()) {}
    explicit StringBase(std::basic_string<C> text) : m_text(std::move(text)) {}

    C const* c_str() const { return m_text.c_str(); }
    std::size_t size() const { return m_text.size(); }
    std::size_t length() const { return m_text.size(); }
    bool empty() const { return m_text.empty(); }
    std::basic_string<C> const& units() const { return m_text; }

    StringBase& operator+=(StringBase const& more) {
        m_text += more.m_text;
        return *this;
    }
    friend StringBase operator+(StringBase a, StringBase const& b) { return a += b; }
    StringBase& append(StringBase const& more) { return *this += more; }
    int compare(StringBase const& other) const { return m_text.compare(other.m_text); }
    std::size_t find(StringBase const& what, std::size_t from = 0) const { return m_text.find(what.m_text, from); }
    StringBase substr(std::size_t from, std::size_t count = std::basic_string<C>::npos) const {
        return StringBase(m_text.substr(from, count));
    }
    StringBase& erase(std::size_t from, std::size_t count = std::basic_string<C>::npos) {
        m_text.erase(from, count);
        return *this;
    }
    friend bool operator==(StringBase const& a, StringBase const& b) { return a.m_text == b.m_text; }
    friend bool operator<(StringBase const& a, StringBase const& b) { return a.m_text < b.m_text; }

private:
    static std::basic_string<C> Convert(Other const* text, std::size_t length) {
        if (!text || length == 0)
            return {};
        if constexpr (sizeof(C) == 1)
            return NarrowUtf16(text, length);
        else
            return WidenUtf8(text, length);
    }

    std::basic_string<C> m_text;
};

using NarrowString = StringBase<char, char16_t>;
using WideString = StringBase<char16_t, char>;

// UTF-8 text to UTF-16 code units and back.
inline WideString Utf8ToWide(NarrowString const& text) { return WideString(text); }
inline NarrowString WideToUtf8(WideString const& text) { return NarrowString(text); }

// The text form of a GUID's 16 bytes, in order:
// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower-case hex digits.
inline constexpr std::size_t kGuidTextLength = 36;
WideString GuidToText(uint8_t const (&bytes)[16]);
// Parses that form (either case) into bytes; false, with bytes unchanged,
// for any other text.
bool GuidFromText(char16_t const* text, std::size_t length, uint8_t (&bytes)[16]);

}  // namespace ql::vrq
