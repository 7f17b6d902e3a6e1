/*
 * Turns type notation text into trees of TDNotationNode: all sections, one named section or a
 * single type. LineWalker joins physical lines into logical ones, and a Parser built for one
 * logical line reads it by recursive descent, looking one token ahead. The entry points clear the
 * caller's TDNotationError, the failing step fills it, and false is passed straight up. The walker
 * also returns false at the end of the text, so only an empty error message tells a normal end
 * from a failure.
 */
#include "typedesc/builtin/TDNotationReader.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "typedesc/builtin/TDNotationKeywords.h"
#include "typedesc/builtin/TDNotationLexer.h"

namespace {

using namespace tdnotation;

// Deeper nesting than any table needs is taken as bad input.
constexpr int32_t kMaxDepth = 64;

// Words that Type hands to Scalar, which may read a size, an enum list or unit pairs after them. A
// word with a grammar of its own needs its own branch in Type instead.
constexpr std::string_view kScalarWords[] = {
    kVoid,    kInt8,      kInt16,      kInt32,      kInt64,      kUInt8,     kUInt16,        kUInt32,
    kUInt64,  kFloat32,   kFloat64,    kFloatExt,   kComplex64,  kComplex128, kComplexExt,   kBoolean,
    kCStr,    kPStr,      kVariant,    kOleVariant, kTimestamp,  kDigitalTable, kDigitalWaveform, kDynamic,
    kString,  kPath,      kPict,       kSubString,
};
// Words that may carry a size in parentheses. Each must stand in kScalarWords too, since only
// Scalar looks here and Type calls it only for words of that list.
constexpr std::string_view kSizedWords[] = {kString, kPath, kPict, kSubString};

template <size_t N>
bool IsOneOf(std::string const& word, std::string_view const (&words)[N]) {
    for (std::string_view w : words)
        if (word == w)
            return true;
    return false;
}

// One logical line: its text with the continuation lines joined, the line
// it starts on, and where each of its lines starts in the text.
struct LogicalLine {
    std::string text;
    // Zero means no line has been taken yet; Read numbers lines from 1, so Next can test for it.
    int32_t line = 0;
    TDNotationLexer::LineStarts starts;
};

// True for an empty line as well, so code past this test may read line[0].
bool IsBlank(std::string_view s) {
    return s.find_first_not_of(" \t\r") == std::string_view::npos;
}

// Walks the text's lines, joining continuation lines to the line above.
class LineWalker {
public:
    explicit LineWalker(std::string_view text) : m_text(text) {}

    // The next logical line; false at the end or (with error set) for a
    // continuation line with nothing above it.
    bool Next(LogicalLine* out, TDNotationError* error) {
        *out = LogicalLine();
        // The end of an entry shows only when the next one begins, so that next line has already
        // been read when Next returns. It waits in m_pending, and after the last line of the text
        // m_pos alone would miss it.
        while (m_pos < m_text.size() || m_pending) {
            std::string_view line;
            int32_t number = 0;
            if (m_pending) {
                line = m_pendingText;
                number = m_pendingLine;
                m_pending = false;
            } else if (!Read(&line, &number)) {
                break;
            }
            // Skipped lines do not end an entry: a continuation after a blank or comment line
            // still joins the entry above. The comment mark counts only at the very start of a
            // line; behind a space or tab it is part of a continuation.
            if (IsComment(line) || IsBlank(line))
                continue;
            bool const continued = line[0] == ' ' || line[0] == '\t';
            if (continued) {
                // Only the first call can meet this, because a later one starts with the pending
                // line, which is not a continuation.
                if (out->line == 0) {
                    *error = {number, "continuation line without an entry above it"};
                    return false;
                }
                out->text += ' ';
                // Always found, since blank lines are gone by now. The offset is recorded after
                // the joining space, so it points at the continuation's first character.
                size_t const first = line.find_first_not_of(" \t");
                out->starts.emplace_back(out->text.size(), number);
                out->text.append(line.substr(first));
                continue;
            }
            if (out->line != 0) {
                m_pending = true;
                m_pendingText = line;
                m_pendingLine = number;
                return true;
            }
            out->line = number;
            out->starts.emplace_back(0, number);
            out->text.assign(line);
        }
        // True for the last entry, which no following line closes; false when only blank and
        // comment lines were left.
        return out->line != 0;
    }

private:
    static bool IsComment(std::string_view line) { return line.substr(0, kComment.size()) == kComment; }

    bool Read(std::string_view* line, int32_t* number) {
        if (m_pos >= m_text.size())
            return false;
        size_t end = m_text.find('\n', m_pos);
        if (end == std::string_view::npos)
            end = m_text.size();
        *line = m_text.substr(m_pos, end - m_pos);
        if (!line->empty() && line->back() == '\r')
            line->remove_suffix(1);
        // Without a final newline this lands one past the end, which the test at the top also
        // takes as finished. Text ending in a newline gives no extra empty line.
        m_pos = end + 1;
        *number = ++m_line;
        return true;
    }

    // This and m_pendingText are views of the caller's text, which must outlive the walker. A
    // LogicalLine holds its own copy.
    std::string_view m_text;
    size_t m_pos = 0;
    int32_t m_line = 0;
    bool m_pending = false;
    std::string_view m_pendingText;
    int32_t m_pendingLine = 0;
};

// The tests and TakeComma return false as a plain answer. The other bool methods return false only
// with the error set, and tokens already taken are not put back, so a caller must stop at once.
class Parser {
public:
    Parser(LogicalLine const& line, TDNotationError* error) : m_lex(line.text, line.starts), m_error(error) {}

    bool AtEnd() const { return m_lex.Peek().token == TDNotationToken::kEnd; }
    bool IsWord(std::string_view w) const {
        return m_lex.Peek().token == TDNotationToken::kWord && m_lex.Peek().text == w;
    }
    bool IsPunct(char c) const {
        return m_lex.Peek().token == TDNotationToken::kPunct && m_lex.Peek().text[0] == c;
    }
    int32_t Line() const { return m_lex.Peek().line; }

    // Describes the next token, so call it before taking the offending one. "expected 'of'" in
    // front of abc becomes "expected 'of', not 'abc'"; for a bad token the lexer's text replaces
    // the message.
    bool Fail(std::string message) {
        TDNotationLexeme const& at = m_lex.Peek();
        if (at.token == TDNotationToken::kBad)
            message = at.text;
        else if (at.token == TDNotationToken::kEnd)
            message += " at the end of the line";
        else
            message += ", not '" + at.text + "'";
        *m_error = {at.line, std::move(message)};
        return false;
    }

    bool ExpectEnd() { return AtEnd() || Fail("the entry ends here"); }

    bool Punct(char c) {
        if (!IsPunct(c))
            return Fail(std::string("expected '") + c + "'");
        m_lex.Take();
        return true;
    }

    bool Word(std::string* word) {
        if (m_lex.Peek().token != TDNotationToken::kWord)
            return Fail("expected a word");
        *word = m_lex.Take().text;
        return true;
    }

    template <class Int>
    bool Number(Int* value, Int least = std::numeric_limits<Int>::min()) {
        if (m_lex.Peek().token != TDNotationToken::kNumber)
            return Fail("expected a number");
        // Refers to the lexer's current token, so Take waits until the checks are done, which also
        // lets Fail name the number. The whole token must convert and fit: 40000 fails for
        // int16_t, and -1 fails where least is 0.
        std::string const& digits = m_lex.Peek().text;
        Int parsed{};
        auto const [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
        if (ec != std::errc() || end != digits.data() + digits.size() || parsed < least)
            return Fail("number out of range");
        m_lex.Take();
        *value = parsed;
        return true;
    }

    bool String(std::string* text) {
        if (m_lex.Peek().token != TDNotationToken::kString)
            return Fail("expected a quoted string");
        *text = m_lex.Take().text;
        return true;
    }

    // An optional name: a quoted string that is not empty.
    bool Name(std::optional<std::string>* name) {
        // A missing name is a success and leaves *name as it was.
        if (m_lex.Peek().token != TDNotationToken::kString)
            return true;
        if (m_lex.Peek().text.empty())
            return Fail("a name is not empty");
        *name = m_lex.Take().text;
        return true;
    }

    // {"a", "b"} or ["a", "b"]; empty lists allowed.
    bool StringList(char open, char close, std::vector<std::string>* items) {
        if (!Punct(open))
            return false;
        if (IsPunct(close))
            return Punct(close);
        // A comma promises another item, so one just before the closing mark fails in String.
        // Items read before a failure stay in *items.
        do {
            std::string item;
            if (!String(&item))
                return false;
            items->push_back(std::move(item));
        } while (TakeComma());
        return Punct(close);
    }

    bool TakeComma() {
        if (!IsPunct(kComma))
            return false;
        m_lex.Take();
        return true;
    }

    bool Dimension(int32_t* n) { return Punct(kOpenParen) && Number(n, int32_t{0}) && Punct(kCloseParen); }

    // Nested types come back here through Element. The && chains run left to right and so fix the
    // order in the text: an array is its word, dimension, name, 'of' and element type. After a
    // failure the node may be partly filled.
    bool Type(TDNotationNode* node, int32_t depth = 0) {
        // The outermost type has depth 0, so 64 levels below it are read and depth 65 is refused,
        // which bounds the recursion.
        if (depth > kMaxDepth) {
            *m_error = {Line(), "types nested too deeply"};
            return false;
        }
        node->line = Line();
        // Only the number and the optional name are stored; the reference is not followed here.
        if (IsPunct(kEntryRef)) {
            m_lex.Take();
            node->kind = TDNotationKind::kEntry;
            return Number(&node->number, int32_t{0}) && Name(&node->name);
        }
        std::string word;
        if (!Word(&word))
            return false;
        node->word = word;
        if (word == kTypedef) {
            node->kind = TDNotationKind::kTypedef;
            return StringList(kOpenBracket, kCloseBracket, &node->items) && Of() && Element(node, depth);
        }
        if (word == kNull) {
            node->kind = TDNotationKind::kNull;
            return true;
        }
        if (IsOneOf(word, kScalarWords))
            return Scalar(node);
        if (word == kCluster) {
            node->kind = TDNotationKind::kCluster;
            return Name(&node->name) && Elements(node, depth);
        }
        // Only empty braces are accepted, so a function node gets no elements.
        if (word == kFunction) {
            node->kind = TDNotationKind::kFunction;
            return Punct(kOpenBrace) && Punct(kCloseBrace);
        }
        if (word == kArray || word == kSubArray) {
            node->kind = word == kArray ? TDNotationKind::kArray : TDNotationKind::kSubArray;
            return Dimension(&node->number) && Name(&node->name) && Of() && Element(node, depth);
        }
        if (word == kBlock) {
            node->kind = TDNotationKind::kBlock;
            return Dimension(&node->number) && Name(&node->name);
        }
        if (word == kWaveform || word == kOldWaveform) {
            node->kind = word == kWaveform ? TDNotationKind::kWaveform : TDNotationKind::kOldWaveform;
            return Name(&node->name) && Of() && Element(node, depth);
        }
        if (word == kTag) {
            node->kind = TDNotationKind::kTag;
            return Number(&node->number, int32_t{0}) && Name(&node->name) && ClassClause(node, false);
        }
        if (word == kRefnum) {
            node->kind = TDNotationKind::kRefnum;
            return Number(&node->number, int32_t{0}) && Name(&node->name) && RefnumClauses(node, depth);
        }
        // The word is already taken, so Fail would report the token after it. node->line is where
        // the word itself stands.
        m_error->line = node->line;
        m_error->message = "unknown word '" + word + "'";
        return false;
    }

private:
    bool Of() {
        if (!IsWord(kOf))
            return Fail("expected 'of'");
        m_lex.Take();
        return true;
    }

    bool Element(TDNotationNode* node, int32_t depth) {
        // The pointer to the new element stays valid during the recursion, because nested types
        // are added to the child's own elements and not to this vector.
        node->elements.emplace_back();
        return Type(&node->elements.back(), depth + 1);
    }

    bool Elements(TDNotationNode* node, int32_t depth) {
        if (!Punct(kOpenBrace))
            return false;
        if (IsPunct(kCloseBrace))
            return Punct(kCloseBrace);
        do {
            if (!Element(node, depth))
                return false;
        } while (TakeComma());
        return Punct(kCloseBrace);
    }

    bool Scalar(TDNotationNode* node) {
        node->kind = TDNotationKind::kScalar;
        // After a word that takes no size the parenthesis stays unread, and the caller fails on it
        // where it expects the end, a comma or a closing mark.
        if (IsPunct(kOpenParen) && IsOneOf(node->word, kSizedWords)) {
            uint32_t size = 0;
            if (!Punct(kOpenParen) || !Number(&size) || !Punct(kCloseParen))
                return false;
            node->size = size;
        }
        // Enum and units replace the kind, while node->word keeps the scalar word before them;
        // both are needed to know the type. The name follows the keyword.
        if (IsWord(kEnum)) {
            m_lex.Take();
            node->kind = TDNotationKind::kEnum;
            return Name(&node->name) && StringList(kOpenBrace, kCloseBrace, &node->items);
        }
        if (IsWord(kUnits)) {
            m_lex.Take();
            node->kind = TDNotationKind::kUnits;
            return Name(&node->name) && UnitPairs(node);
        }
        return Name(&node->name);
    }

    bool UnitPairs(TDNotationNode* node) {
        if (!Punct(kOpenBrace))
            return false;
        if (IsPunct(kCloseBrace))
            return Punct(kCloseBrace);
        do {
            // "(2, -1)" is stored as base 2 and exponent -1. The base cannot be negative; the
            // exponent may be any int16_t.
            int32_t base = 0;
            int16_t exponent = 0;
            if (!Punct(kOpenParen) || !Number(&base, int32_t{0}) || !Punct(kComma) || !Number(&exponent) ||
                !Punct(kCloseParen))
                return false;
            node->units.emplace_back(base, exponent);
        } while (TakeComma());
        return Punct(kCloseBrace);
    }

    // class C, class "C" or class null; numbers only where allowed.
    bool ClassClause(TDNotationNode* node, bool numbers) {
        // No clause sets nothing, which differs from class null, which sets nullClass. Where
        // numbers are not allowed, as for a tag, a number falls through to String and fails there.
        // Unlike a name, the class string may be empty.
        if (!IsWord(kClass))
            return true;
        m_lex.Take();
        if (IsWord(kNull)) {
            m_lex.Take();
            node->nullClass = true;
            return true;
        }
        if (numbers && m_lex.Peek().token == TDNotationToken::kNumber) {
            uint32_t id = 0;
            if (!Number(&id))
                return false;
            node->classId = id;
            return true;
        }
        std::string name;
        if (!String(&name))
            return false;
        node->className = std::move(name);
        return true;
    }

    bool RefnumClauses(TDNotationNode* node, int32_t depth) {
        // Each clause is optional but their order is fixed: kind, assembly, class, interface,
        // type. One that comes too late is not looked for again and makes the caller fail on it.
        if (IsWord(kKind)) {
            m_lex.Take();
            std::string kind;
            if (!String(&kind))
                return false;
            node->userKind = std::move(kind);
        }
        if (IsWord(kAssembly)) {
            m_lex.Take();
            // The bare word sets a flag and leaves assembly unset. The same letters in quotes are
            // a string token and are stored as ordinary assembly text.
            if (IsWord(kCoreLibrary)) {
                m_lex.Take();
                node->coreLibraryAssembly = true;
            } else {
                std::string assembly;
                if (!String(&assembly))
                    return false;
                node->assembly = std::move(assembly);
            }
        }
        if (!ClassClause(node, true))
            return false;
        if (IsWord(kInterface)) {
            m_lex.Take();
            if (!IsWord(kNull))
                return Fail("expected 'null'");
            m_lex.Take();
            node->noInterface = true;
        }
        // The braces hold exactly one type: empty ones fail in Type, and a comma after the type
        // fails at the closing brace.
        if (IsPunct(kOpenBrace)) {
            m_lex.Take();
            node->hasType = true;
            if (!Element(node, depth))
                return false;
            return Punct(kCloseBrace);
        }
        return true;
    }

    TDNotationLexer m_lex;
    TDNotationError* m_error;
};

// A logical line that is a section head or an entry; *isSection tells which.
bool ReadLine(LogicalLine const& line, bool* isSection, std::string* sectionName, TDNotationEntry* entry,
              TDNotationError* error) {
    Parser p(line, error);
    // The first token decides: an entry has to begin with a number, so the section word cannot
    // open one.
    if (p.IsWord(kSection)) {
        std::string word;
        *isSection = true;
        return p.Word(&word) && p.Word(sectionName) && p.ExpectEnd();
    }
    *isSection = false;
    // The line of the entry's number; the type's own line is later when it starts on a
    // continuation line.
    entry->line = line.line;
    return p.Number(&entry->number, int32_t{0}) && p.Punct(kEntryColon) && p.Type(&entry->type) && p.ExpectEnd();
}

// Compares plain text without the lexer, so a search passes over other sections' entries without
// parsing them.
bool IsSectionHead(LogicalLine const& line, std::string_view name) {
    std::string_view text = line.text;
    if (text.substr(0, kSection.size()) != kSection)
        return false;
    text.remove_prefix(kSection.size());
    size_t const first = text.find_first_not_of(" \t");
    // Zero means the line's first word merely begins with the section word; npos means no name
    // follows it.
    if (first == 0 || first == std::string_view::npos)
        return false;
    text.remove_prefix(first);
    size_t const last = text.find_last_not_of(" \t");
    return text.substr(0, last + 1) == name;
}

// Reads entries into the section until the next section head.
bool ReadEntries(LineWalker* walker, TDNotationSection* section, LogicalLine* next, bool* more,
                 TDNotationError* error) {
    *more = false;
    // A section head ends the loop and stays in *next, so the caller can go on from it without
    // reading the line again.
    while (walker->Next(next, error)) {
        bool isSection = false;
        std::string name;
        TDNotationEntry entry;
        if (!ReadLine(*next, &isSection, &name, &entry, error))
            return false;
        if (isSection) {
            *more = true;
            return true;
        }
        section->entries.push_back(std::move(entry));
    }
    return error->message.empty();
}

}  // namespace

// Only the first section of that name is read, up to the next head. A name that is not found is no
// error: the result is true, with the name set and no entries.
bool ReadTDNotationSection(std::string_view text, std::string_view name, TDNotationSection* section,
                           TDNotationError* error) {
    *error = TDNotationError();
    *section = TDNotationSection();
    section->name = std::string(name);
    LineWalker walker(text);
    LogicalLine line;
    while (walker.Next(&line, error)) {
        if (!IsSectionHead(line, name))
            continue;
        section->line = line.line;
        bool more = false;
        return ReadEntries(&walker, section, &line, &more, error);
    }
    return error->message.empty();
}

bool ReadTDNotationSections(std::string_view text, std::vector<TDNotationSection>* sections, TDNotationError* error) {
    *error = TDNotationError();
    // Text without any logical line gives true and an empty list. After a failure the sections
    // completed before it remain.
    sections->clear();
    LineWalker walker(text);
    LogicalLine line;
    if (!walker.Next(&line, error))
        return error->message.empty();
    bool more = true;
    while (more) {
        bool isSection = false;
        TDNotationSection section;
        TDNotationEntry entry;
        if (!ReadLine(line, &isSection, &section.name, &entry, error))
            return false;
        // Possible only in the first round, since later rounds start from a head that ReadEntries
        // stopped at.
        if (!isSection) {
            *error = {line.line, "an entry before the first section"};
            return false;
        }
        // Must be taken before ReadEntries, which overwrites line with the lines that follow.
        section.line = line.line;
        if (!ReadEntries(&walker, &section, &line, &more, error))
            return false;
        sections->push_back(std::move(section));
    }
    return true;
}

// Takes a bare type without an entry number. It may run over continuation lines, but a second
// logical line is an error.
bool ReadTDNotationType(std::string_view text, TDNotationNode* type, TDNotationError* error) {
    *error = TDNotationError();
    *type = TDNotationNode();
    LineWalker walker(text);
    LogicalLine line;
    if (!walker.Next(&line, error)) {
        if (error->message.empty())
            *error = {1, "no type"};
        return false;
    }
    Parser p(line, error);
    if (!p.Type(type) || !p.ExpectEnd())
        return false;
    LogicalLine after;
    if (walker.Next(&after, error)) {
        *error = {after.line, "more than one type"};
        return false;
    }
    return error->message.empty();
}
