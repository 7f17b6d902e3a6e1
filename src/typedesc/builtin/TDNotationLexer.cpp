/*
 * Splits an entry's text into tokens with one token of look-ahead. Scan reads the next token into
 * m_next; the constructor does this first, and Take hands the token out and scans again, so Peek
 * is valid from the start. Reading errors come back as kBad tokens that carry the message.
 */
#include "typedesc/builtin/TDNotationLexer.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "typedesc/builtin/TDNotationKeywords.h"

namespace {

bool IsWordStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsPunct(char c) {
    using namespace tdnotation;
    for (char p : {kOpenBrace, kCloseBrace, kOpenParen, kCloseParen, kOpenBracket, kCloseBracket, kComma,
                   kEntryColon, kEntryRef})
        if (c == p)
            return true;
    return false;
}

}  // namespace

TDNotationLexer::TDNotationLexer(std::string_view text, LineStarts starts)
    : m_text(text), m_starts(std::move(starts)) {
    Scan();
}

TDNotationLexeme TDNotationLexer::Take() {
    TDNotationLexeme taken = std::move(m_next);
    Scan();
    return taken;
}

int32_t TDNotationLexer::LineAt(size_t offset) const {
    auto const after = std::upper_bound(m_starts.begin(), m_starts.end(), offset,
                                        [](size_t at, std::pair<size_t, int32_t> const& s) { return at < s.first; });
    if (after == m_starts.begin())
        return m_starts.empty() ? 0 : m_starts.front().second;
    return std::prev(after)->second;
}

void TDNotationLexer::Scan() {
    while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
        ++m_pos;
    m_next = TDNotationLexeme();
    // Taken after the blanks, so a token gets the line of its first character.
    m_next.line = LineAt(m_pos);
    if (m_pos >= m_text.size())
        return;
    size_t const start = m_pos;
    char const c = m_text[m_pos];
    if (IsWordStart(c)) {
        while (m_pos < m_text.size() && (IsWordStart(m_text[m_pos]) || IsDigit(m_text[m_pos])))
            ++m_pos;
        m_next.token = TDNotationToken::kWord;
        m_next.text = std::string(m_text.substr(start, m_pos - start));
        return;
    }
    // A minus sign counts only with a digit behind it; alone it ends as kBad. The range is not
    // checked here.
    if (IsDigit(c) || (c == '-' && m_pos + 1 < m_text.size() && IsDigit(m_text[m_pos + 1]))) {
        ++m_pos;
        while (m_pos < m_text.size() && IsDigit(m_text[m_pos]))
            ++m_pos;
        m_next.token = TDNotationToken::kNumber;
        m_next.text = std::string(m_text.substr(start, m_pos - start));
        return;
    }
    if (c == tdnotation::kQuote) {
        ++m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != tdnotation::kQuote) {
            if (m_text[m_pos] == tdnotation::kEscape) {
                // A backslash at the very end reads as an escaped zero, which the next test
                // rejects.
                char const escaped = m_pos + 1 < m_text.size() ? m_text[m_pos + 1] : '\0';
                if (escaped != tdnotation::kQuote && escaped != tdnotation::kEscape) {
                    m_next.token = TDNotationToken::kBad;
                    m_next.text = "bad escape in a string";
                    // Skips the rest, since further tokens would come from inside a broken string;
                    // the next Scan gives kEnd.
                    m_pos = m_text.size();
                    return;
                }
                ++m_pos;
            }
            m_next.text += m_text[m_pos++];
        }
        if (m_pos >= m_text.size()) {
            m_next.token = TDNotationToken::kBad;
            m_next.text = "string without its closing quote";
            return;
        }
        ++m_pos;
        m_next.token = TDNotationToken::kString;
        return;
    }
    ++m_pos;
    m_next.token = IsPunct(c) ? TDNotationToken::kPunct : TDNotationToken::kBad;
    m_next.text = std::string(1, c);
    if (m_next.token == TDNotationToken::kBad)
        m_next.text = "unexpected character '" + m_next.text + "'";
}
