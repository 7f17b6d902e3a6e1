/*
 * Turns text into escaped UTF-8 by looking each byte up in one of two compile-time tables, one for
 * attribute values and one for element content. Wide text is first checked for characters XML
 * cannot hold, then converted and escaped; the UTF-8 entry points go straight to the escaping.
 * Output is appended to the caller's string, so a line can be built up piece by piece. Names and
 * whole documents are judged with the help of the expat parser.
 */
#include "project/document/ProjectXmlEscape.h"

#include <array>
#include <climits>

#include <expat.h>

namespace {

// Escape tables: for each ASCII character the text it is written as, or null.
using EscapeTable = std::array<char const*, 128>;

constexpr EscapeTable MakeTable(bool attribute) {
    EscapeTable t{};
    t['&'] = "&amp;";
    t['<'] = "&lt;";
    // Content may not contain the sequence "]]>", so ">" is escaped there too.
    t['>'] = "&gt;";
    // A parser turns a literal carriage return into a line feed even in content, so both tables
    // need this entry.
    t['\r'] = "&#13;";
    if (attribute) {
        t['\''] = "&apos;";
        t['"'] = "&quot;";
        t['\t'] = "&#9;";
        t['\n'] = "&#10;";
    }
    return t;
}

constexpr EscapeTable kAttributeTable = MakeTable(true);
constexpr EscapeTable kTextTable = MakeTable(false);

void Escape(char const* text, std::size_t length, EscapeTable const& table, std::string* out) {
    out->reserve(out->size() + length);
    for (std::size_t i = 0; i < length; ++i) {
        unsigned char const c = static_cast<unsigned char>(text[i]);
        // Bytes from 0x80 up lie outside the table and are copied unchanged, which keeps
        // multi-byte UTF-8 sequences whole. For content, "a<b" becomes "a&lt;b".
        if (c < table.size() && table[c])
            out->append(table[c]);
        else
            out->push_back(static_cast<char>(c));
    }
}

bool IsXmlText(std::u16string const& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t const c = text[i];
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
        // A low surrogate seen here is always unpaired, because the step below skips the second
        // half of a valid pair. D83D DE00 passes as one character; DE00 alone is refused.
        if (c == 0xFFFE || c == 0xFFFF || (c >= 0xDC00 && c <= 0xDFFF))
            return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            ++i;
        }
    }
    return true;
}

bool EscapeWide(ql::vrq::WideString const& text, EscapeTable const& table, std::string* out) {
    // The check comes before anything is appended, so refused text leaves *out as it was.
    if (!IsXmlText(text.units()))
        return false;
    ql::vrq::NarrowString const utf8 = ql::vrq::WideToUtf8(text);
    Escape(utf8.c_str(), utf8.size(), table, out);
    return true;
}

bool IsAsciiNameStart(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':';
}

}  // namespace

bool EscapeAttribute(ql::vrq::WideString const& text, std::string* out) {
    return EscapeWide(text, kAttributeTable, out);
}

bool EscapeText(ql::vrq::WideString const& text, std::string* out) {
    return EscapeWide(text, kTextTable, out);
}

void EscapeAttributeUtf8(char const* text, std::string* out) {
    Escape(text, std::char_traits<char>::length(text), kAttributeTable, out);
}

void EscapeTextUtf8(char const* text, std::size_t length, std::string* out) {
    Escape(text, length, kTextTable, out);
}

bool IsXmlName(ql::vrq::WideString const& name) {
    std::u16string const& s = name.units();
    if (s.empty() || !IsXmlText(s))
        return false;
    bool ascii = true;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char16_t const c = s[i];
        // Other ASCII characters are refused even in a name that also has characters beyond ASCII.
        // This must come before the parser test, where a space or "=" could turn the rest of the
        // name into an attribute and still parse. "a-1" passes, "1a" does not.
        if (c >= 0x80)
            ascii = false;
        else if (!IsAsciiNameStart(c) && (i == 0 || !((c >= u'0' && c <= u'9') || c == u'.' || c == u'-')))
            return false;
    }
    // Names beyond ASCII follow the parser's own character tables.
    ql::vrq::NarrowString const utf8 = ql::vrq::WideToUtf8(name);
    return ascii || XmlParserAccepts("<" + std::string(utf8.c_str(), utf8.size()) + "/>");
}

bool XmlParserAccepts(std::string const& text) {
    // XML_Parse takes its length as an int.
    if (text.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    XML_Parser const parser = XML_ParserCreate("UTF-8");
    if (!parser)
        return false;
    // The final argument marks this as the last piece, so an element left open is an error instead
    // of a wait for more input.
    bool const ok = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}
