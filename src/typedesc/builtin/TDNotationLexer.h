// The tokens of one entry of the descriptor notation: words, numbers,
// quoted strings and punctuation, each with the line it stands on. An entry
// may span continuation lines; the lexer is given the joined text and where
// each of its lines starts, with the line's number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class TDNotationToken : uint8_t { kEnd, kWord, kNumber, kString, kPunct, kBad };

struct TDNotationLexeme {
    TDNotationToken token = TDNotationToken::kEnd;
    // The word, the digits (with their sign), the string's bytes unescaped,
    // the punctuation character, or what could not be read.
    std::string text;
    int32_t line = 0;
};

class TDNotationLexer {
public:
    // Where each line begins in the text, in order, and its number.
    using LineStarts = std::vector<std::pair<size_t, int32_t>>;
    TDNotationLexer(std::string_view text, LineStarts starts);

    TDNotationLexeme const& Peek() const { return m_next; }
    TDNotationLexeme Take();

private:
    void Scan();
    int32_t LineAt(size_t offset) const;

    std::string_view m_text;
    LineStarts m_starts;
    size_t m_pos = 0;
    TDNotationLexeme m_next;
};
