// String support values and text helpers.

#include "manager/text/StringSupport.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "manager/report/DebugStream.h"
#include "manager/text/ByteCompare.h"
#include "manager/text/StringLStr.h"
#include "manager/text/SupportRoutines.h"
#include "platform/PlatformClock.h"

// Keeps the shared constant strings and locale values, and supplies text routines over raw bytes,
// Pascal strings and handles. InitStringValues fills the globals and UninitStringValues disposes
// the handles among them, so code that reads those handles has to run between the two. The
// wildcard matcher, the shortening routines and the character count step through text with
// NextCharOffset and TPrevChar, so the size of a character is decided there. WildcardMatch cuts a
// pattern into tokens with FindNextWildcard and feeds them to a WildcardMatcher, while the
// conversion from a list to an array leaves allocation and clean-up to LStrArraySetSize.
static const char _rcsid_[] = "";

extern "C" {

LStrHandle gCrgRtnChar = nullptr;
LStrHandle gLnFeedChar = nullptr;
LStrHandle gEOLChar = nullptr;
LStrHandle gTabChar = nullptr;
LStrHandle gEmptyStrChar = nullptr;
NotATagRec** gNotATag = nullptr;
uint8_t gDecimalPt = '.';
int32_t gFixNegZero = 0;
uint32_t gUniqueID = 0;
struct lconv* gLocale = nullptr;

}  // extern "C"

namespace {

constexpr char kFile[] = "manager/support2";

using Byte = unsigned char;

// Base setting 29, "useLocaleDecimalPt", at its default.
constexpr int32_t kUseLocaleDecimalPtDefault = 1;
// Base setting 23: the font by whose encoding Pascal strings are stepped.
constexpr int32_t kPStrFont = 0;


// Runs parallel to gOneByteValues: entry i here receives the one-byte string made from entry i
// there, so both tables must keep the same order and length. Teardown walks this table too.
LStrHandle* const gOneByteStrings[] = {&gCrgRtnChar, &gLnFeedChar, &gEOLChar, &gTabChar};
Byte const gOneByteValues[] = {13, 10, 10, 9};

// Gives null both on failure and for n = 0, because LStrFromPtr leaves the handle null for an
// empty text. A caller that needs a real handle for the empty string has to make it another way.
LStrHandle NewLStr(Byte const* text, int32_t n) {
    LStrHandle h = nullptr;
    return LStrFromPtr(&h, n, text) == mgNoErr && (h || n == 0) ? h : nullptr;
}

void DisposeAndNull(UHandle* var) {
    if (*var)
        DSDisposeHandle(*var);
    *var = nullptr;
}

// Handles of other types pass through a local UHandle, so the caller's variable has to be nulled
// separately afterwards.
template <class T>
void DisposeAndNull(T*** var) {
    UHandle h = reinterpret_cast<UHandle>(*var);
    // &h is exactly a UHandle*, for which the plain overload is preferred to the template; without
    // that overload this call would recurse.
    DisposeAndNull(&h);
    *var = nullptr;
}


// Elements that lie inside the array's handle.
int32_t ArrayCount(LStrArrayHandle a) {
    if (!a || !*a)
        return 0;
    int32_t const size = DSGetHandleSize(reinterpret_cast<UHandle>(a));
    // A handle too small for the header must leave here: the unsigned subtraction below would wrap
    // to a huge room.
    if (size < int32_t(offsetof(LStrArray, elt)))
        return 0;
    // The stored count is believed only as far as the handle reaches. With 8-byte handles the
    // elements start at 8, so a 24-byte handle has room for (24 - 8) / 8 = 2, and a dimSize of 5
    // counts as 2. A negative dimSize counts as 0.
    int32_t const room = int32_t((std::size_t(size) - offsetof(LStrArray, elt)) / sizeof(LStrHandle));
    return std::clamp((*a)->dimSize, 0, room);
}

int32_t ListCount(CPStrHandle list) {
    if (!list || !*list)
        return 0;
    // The cursor is given the handle's real size as its bound; a negative size is raised to 0
    // first, since as a size_t it would become enormous.
    CPStrCursor c(*list, std::size_t(std::max(DSGetHandleSize(reinterpret_cast<UHandle>(list)), 0)));
    while (!c.AtEnd())
        c.Next();
    return c.Index();
}

// Works in place and hands each byte to change as 0 to 255, never as a negative char. A zero or
// negative n changes nothing.
void ChangeCase(Byte* p, int32_t n, int32_t (*change)(int32_t)) {
    for (int32_t i = 0; i < n; ++i)
        p[i] = Byte(change(p[i]));
}

// Text is measured by the display, and this target has none: every text is 0 wide.
int32_t TextWidth(Byte const*, int32_t, int32_t) { return 0; }

// Lower-case letters are deliberately not digits: DecodeBackslashCode tries hex first, and
// accepting them would turn \b and \f into hex 11 and 15 instead of backspace and form feed.
int32_t HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The letter of the two-character escape of c, or 0.
char EscapeLetter(int32_t c) {
    switch (c) {
    case 8: return 'b';
    case 9: return 't';
    case 10: return 'n';
    case 12: return 'f';
    case 13: return 'r';
    case 32: return 's';
    case '\\': return '\\';
    default: return 0;
    }
}

// Both directions of the line-end conversion.
MgErr ConvertLineEnds(UHandle h, int32_t offset, int32_t wide, char const* name) {
    if (!h || !*h) {
        DebugStream(kFile, __LINE__, _rcsid_, kDAbort) << "NULL handle in " << name;
        return mgArgErr;
    }
    int32_t const size = DSGetHandleSize(h);
    if (offset < 0 || offset > size)
        return mgArgErr;
    int32_t const unit = wide ? 2 : 1;
    Byte* const text = *h + offset;
    int32_t const units = (size - offset) / unit;
    auto const get = [&](int32_t i) { return wide ? (text[2 * i] << 8) | text[2 * i + 1] : text[i]; };
    auto const put = [&](int32_t i, int32_t v) {
        if (wide) {
            text[2 * i] = Byte(v >> 8);
            text[2 * i + 1] = Byte(v);
        } else {
            text[i] = Byte(v);
        }
    };
    int32_t w = 0;
    for (int32_t r = 0; r < units; ++r) {
        int32_t const c = get(r);
        if (c == '\r' || c == '\n') {
            // Only the opposite character completes a pair, so two equal line ends in a row stay
            // two lines.
            int32_t const other = c == '\r' ? '\n' : '\r';
            if (r + 1 < units && get(r + 1) == other)
                ++r;
            put(w++, '\n');
        } else {
            put(w++, c);
        }
    }
    // With wide set, an odd byte count leaves one byte that belongs to no unit. It is moved down
    // behind the converted text and kept: 5 bytes give 2 units and 1 odd byte.
    int32_t const odd = (size - offset) - units * unit;
    if (odd)
        text[w * unit] = text[units * unit];
    return DSSetHandleSize(h, uint32_t(offset + w * unit + odd));
}

// Compares n bytes ignoring case; unlike StrNCaseCmp a zero byte does not end
// the comparison, since patterns and names are counted.
int32_t CountedCaseCmp(char const* a, char const* b, int32_t n) {
    return zb::DiffBytesNoCase(reinterpret_cast<Byte const*>(a), reinterpret_cast<Byte const*>(b),
                               std::size_t(n), ToLower);
}

// One token of a wildcard pattern advances the set of text positions reached.
// Only the positions where a character of the text begins take part, so a
// two-byte character is always stepped whole.
class WildcardMatcher {
public:
    // Each vector has length + 1 entries because the position behind the last character is a
    // position too; reaching it means the whole text is used up. Matching starts with only
    // position 0 reached.
    WildcardMatcher(Byte const* text, int32_t length, int32_t stop)
        : m_text(text), m_length(length), m_stop(stop), m_starts(std::size_t(length) + 1),
          m_reached(m_starts.size()), m_next(m_starts.size()) {
        for (int32_t j = 0; j < length; j = NextCharOffset(text, j, kPStrFont))
            m_starts[std::size_t(j)] = 1;
        m_starts[std::size_t(length)] = 1;
        m_reached[0] = 1;
    }

    bool Reached(int32_t position) const { return m_reached[std::size_t(position)] != 0; }

    // A literal run, compared with compare.
    bool Literal(char const* run, int32_t n, WildcardCompareProc compare) {
        Clear();
        // A run counts only if it also ends where a character starts, so it cannot stop inside a
        // longer character. Several positions may advance in the same pass.
        for (int32_t j = 0; j + n <= m_length; ++j)
            if (Reached(j) && Starts(j + n) && compare(run, Text(j), n) == 0)
                m_next[std::size_t(j + n)] = 1;
        return Advance();
    }

    // Any one character but the stop character.
    bool One() {
        Clear();
        for (int32_t j = 0; j < m_length; ++j) {
            int32_t const next = End(j);
            if (Reached(j) && next <= m_length && !IsStop(m_text[j]))
                m_next[std::size_t(next)] = 1;
        }
        return Advance();
    }

    // Exactly the n bytes of one character, compared byte for byte.
    bool Exact(char const* c, int32_t n) {
        Clear();
        // End(j) has to be j + n, so the text's character must have the same length as the
        // pattern's as well as the same bytes.
        for (int32_t j = 0; j + n <= m_length; ++j)
            if (Reached(j) && End(j) == j + n && std::memcmp(c, Text(j), std::size_t(n)) == 0)
                m_next[std::size_t(j + n)] = 1;
        return Advance();
    }

    // Any run of characters; without crossing, none of them the stop character.
    bool Star(bool crossStops) {
        bool run = false;
        for (int32_t j = 0; j <= m_length; ++j) {
            if (!crossStops && j > 0 && IsStop(m_text[j - 1]))
                run = false;
            run = run || Reached(j);
            m_next[std::size_t(j)] = run && Starts(j);
        }
        return Advance();
    }

private:
    bool IsStop(Byte c) const { return m_stop != 0 && c == Byte(m_stop); }
    bool Starts(int32_t position) const { return m_starts[std::size_t(position)] != 0; }
    int32_t End(int32_t position) const { return NextCharOffset(m_text, position, kPStrFont); }
    char const* Text(int32_t position) const { return reinterpret_cast<char const*>(m_text) + position; }
    void Clear() { std::fill(m_next.begin(), m_next.end(), 0); }
    // False when no position is reached any more.
    bool Advance() {
        m_reached.swap(m_next);
        return std::find(m_reached.begin(), m_reached.end(), 1) != m_reached.end();
    }

    Byte const* m_text;
    int32_t m_length;
    int32_t m_stop;
    std::vector<Byte> m_starts;
    std::vector<Byte> m_reached;
    std::vector<Byte> m_next;
};

}  // namespace

MgErr InitDecimalPointFrom(int32_t useLocale) {
    if (!useLocale) {
        gDecimalPt = '.';
        // Changes the numeric locale for the whole process, so that the C library's number
        // formatting uses '.' in agreement with gDecimalPt.
        std::setlocale(LC_NUMERIC, "C");
        return mgNoErr;
    }
    lconv const* locale = std::localeconv();
    char const* point = locale ? locale->decimal_point : nullptr;
    // A missing or empty decimal point in the locale falls back to '.'.
    gDecimalPt = point && point[0] ? Byte(point[0]) : '.';
    return mgNoErr;
}

extern "C" {

// Makes only the handles that are still null, so a call after a failure keeps what exists and
// continues from there.
MgErr InitStringValues(void) {
    static int const s_processMark = 0;
    // Mixes the clock with the address of a static, cut to 32 bits; the unsigned sum may wrap
    // harmlessly.
    gUniqueID = tickGet() + uint32_t(reinterpret_cast<uintptr_t>(&s_processMark));
    // The structure belongs to the C library, which is why the teardown does not free it.
    gLocale = std::localeconv();
    if (!gLocale)
        return mFullErr;

    char scratch[32];
    std::snprintf(scratch, sizeof scratch, "%f", -0.0);
    // Tested by formatting at run time: "-0.000000" begins with a minus and gives 0, "0.000000"
    // gives 1.
    gFixNegZero = scratch[0] != '-';

    for (std::size_t i = 0; i < std::size(gOneByteStrings); ++i) {
        if (!*gOneByteStrings[i])
            *gOneByteStrings[i] = NewLStr(&gOneByteValues[i], 1);
        if (!*gOneByteStrings[i])
            return mFullErr;
    }
    if (!gEmptyStrChar) {
        // Built directly because NewLStr returns null for an empty text. The block is just the
        // four-byte count, cleared to 0.
        gEmptyStrChar = reinterpret_cast<LStrHandle>(DSNewHClr(sizeof(int32_t)));
        if (!gEmptyStrChar)
            return mFullErr;
    }
    // Must follow the empty string, whose handle the record stores.
    if (!gNotATag) {
        gNotATag = reinterpret_cast<NotATagRec**>(DSNewHClr(sizeof(NotATagRec)));
        if (!gNotATag)
            return mFullErr;
        (*gNotATag)->name = gEmptyStrChar;
        (*gNotATag)->flag = 1;
    }
    if (MgErr const err = InitDecimalPoint())
        return err;
    return SeedRandomGen();
}

void UninitStringValues(void) {
    UninitRandomGen();
    for (LStrHandle* var : gOneByteStrings)
        DisposeAndNull(var);
    DisposeAndNull(&gEmptyStrChar);
    // Only the record's own handle is disposed here. Its name is the same handle as gEmptyStrChar,
    // already gone one line earlier, and disposing it again would free it twice.
    DisposeAndNull(&gNotATag);
}

MgErr InitDecimalPoint(void) { return InitDecimalPointFrom(kUseLocaleDecimalPtDefault); }


int32_t HexChar(int32_t n) { return "0123456789ABCDEF"[n & 0xF]; }


void TextToUpper(void* text, int32_t n) {
    if (text)
        ChangeCase(static_cast<Byte*>(text), n, ToUpper);
}

void TextToLower(void* text, int32_t n) {
    if (text)
        ChangeCase(static_cast<Byte*>(text), n, ToLower);
}

void RTToUpper(LStrHandle s) {
    if (s && *s)
        ChangeCase(LStrBuf(*s), LStrLen(*s), ToUpper);
}

void RTToLower(LStrHandle s) {
    if (s && *s)
        ChangeCase(LStrBuf(*s), LStrLen(*s), ToLower);
}

PStr PStrDup(ConstPStr s) {
    if (!s)
        return nullptr;
    // The length byte counts too: "abc" needs 4 bytes.
    uint32_t const size = uint32_t(s[0]) + 1;
    PStr copy = DSNewPtr(size);
    if (!copy) {
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf)
            << "PStrDup FAILED:" << DbgFmtPStr(s) << ", size " << size << ", NULL";
        return nullptr;
    }
    std::memcpy(copy, s, size);
    return copy;
}

MgErr PStrDupInto(ConstPStr s, PStr* var) {
    if (!var)
        return mgArgErr;
    // The copy is made before the old block is freed, so s may be the very string *var holds. If
    // the copy fails, the old block is still freed and *var becomes null; a null s also leaves
    // null but counts as success.
    PStr const copy = PStrDup(s);
    if (*var)
        DSDisposePtr(*var);
    *var = copy;
    return s && !copy ? mFullErr : mgNoErr;
}

void PStrReduce(PStr dst, ConstPStr src, int32_t n) {
    if (n < 0) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "Don't pass negative to PStrReduce";
        n = 0;
    }
    int32_t const length = src[0];
    if (n >= length) {
        dst[0] = 0;
        return;
    }
    // memmove lets dst and src be the same string. The whole source is copied before it is cut, so
    // dst needs room for all of src, not just the shortened text.
    std::memmove(dst, src, std::size_t(length) + 1);
    int32_t end = 0;
    int32_t dots = 3;
    // Three dots replace n + 3 bytes of the tail. With length 10 and n = 2, end steps back to 5
    // and the result is 5 + 3 = 8 bytes. Because n + 3 is below length, the loop is satisfied
    // before end could stick at 0.
    if (n + 3 < length) {
        end = length;
        while (length - end < n + 3)
            end = TPrevChar(src + 1, end, kPStrFont);
    } else if (n + 3 > length) {
        // Too short for the three dots: as many as keep it n bytes shorter.
        dots = length - n;
    }
    std::memset(dst + 1 + end, '.', std::size_t(dots));
    dst[0] = Byte(end + dots);
}

// As TextWidth gives 0, the loop does not run for a width of 0 or more. When it runs, the first
// pass can lengthen the text by two bytes, 10 becoming 9 + 3 = 12, so s needs that room.
void PStrFitToWidth(int32_t font, int32_t width, PStr s) {
    int32_t body = s[0];
    while (s[0] > 4 && TextWidth(s + 1, s[0], font) > width) {
        // The cap of 252 keeps body + 3 within the 255 a length byte can hold.
        body = std::min(TPrevChar(s + 1, body, font), 252);
        std::memset(s + 1 + body, '.', 3);
        s[0] = Byte(body + 3);
    }
}

void PStrWrapToWidth(int32_t font, int32_t width, PStr s) {
    auto const fits = [&](std::string const& t) {
        return TextWidth(reinterpret_cast<Byte const*>(t.data()), int32_t(t.size()), font) <= width;
    };
    auto const fitted = [&](std::string const& word) {
        Byte buffer[256];
        buffer[0] = Byte(std::min<std::size_t>(word.size(), 255));
        std::memcpy(buffer + 1, word.data(), buffer[0]);
        PStrFitToWidth(font, width, buffer);
        return std::string(reinterpret_cast<char const*>(buffer + 1), buffer[0]);
    };
    try {
        std::string const text(reinterpret_cast<char const*>(s + 1), s[0]);
        std::string out;
        std::string line;
        // The <= lets a trailing space produce one last empty word, so "ab " keeps its space when
        // the words are joined again. The words counter, not an empty line, marks the first word,
        // because a line may itself be empty.
        for (std::size_t start = 0, words = 0; start <= text.size(); ++words) {
            std::size_t const space = std::min(text.find(' ', start), text.size());
            std::string const word = text.substr(start, space - start);
            start = space + 1;
            if (words > 0 && fits(line + ' ' + word)) {
                line += ' ';
                line += word;
                continue;
            }
            if (words > 0)
                out += line + '\n';
            line = fits(word) ? word : fitted(word);
        }
        out += line;
        // s is written only here, after all allocations, and the result is cut to the 255 bytes a
        // Pascal string can hold.
        std::size_t const n = std::min<std::size_t>(out.size(), 255);
        std::memcpy(s + 1, out.data(), n);
        s[0] = Byte(n);
    } catch (std::bad_alloc const&) {
        // The text stays as it was.
    }
}

// Follows all possible matches at once instead of backtracking. For "a*c" on "abc" the reached
// positions go from 0 to 1 after the literal, to 1, 2 and 3 after the star, and to 3 after the
// last literal; 3 is the text length, so it matches. Running out of memory gives 0, the same as no
// match.
int32_t WildcardMatch(char const* pattern, char const* text, int32_t patternLength, int32_t textLength,
                      WildcardCompareProc compare, int32_t escape, int32_t stop) {
    if (patternLength < 0 || textLength < 0 || (!pattern && patternLength > 0) || (!text && textLength > 0))
        return 0;
    if (!compare)
        compare = CountedCaseCmp;
    if (!escape)
        escape = '\\';
    int32_t p = 0;
    // Without a wildcard or escape, one comparison of equal lengths decides and nothing is
    // allocated.
    if (!FindNextWildcard(pattern, &p, patternLength, escape))
        return patternLength == textLength && (patternLength == 0 || compare(pattern, text, patternLength) == 0);
    try {
        WildcardMatcher m(reinterpret_cast<Byte const*>(text), textLength, stop);
        // The search above moved p to the first wildcard; matching has to start over at the
        // beginning.
        p = 0;
        bool alive = true;
        while (alive && p < patternLength) {
            int32_t next = p;
            FindNextWildcard(pattern, &next, patternLength, escape);
            Byte const c = Byte(pattern[p]);
            if (next > p) {
                alive = m.Literal(pattern + p, next - p, compare);
                p = next;
            } else if (c == '?') {
                alive = m.One();
                ++p;
            } else if (c == Byte(escape)) {
                // An escape that ends the pattern has nothing to protect and stands for itself.
                if (p + 1 < patternLength)
                    ++p;
                int32_t const end =
                    std::min(NextCharOffset(reinterpret_cast<Byte const*>(pattern), p, kPStrFont), patternLength);
                alive = m.Exact(pattern + p, end - p);
                p = end;
            } else {
                // Both stars are consumed as one token; handled separately, each would still halt
                // at the stop character.
                bool const twice = p + 1 < patternLength && pattern[p + 1] == '*';
                alive = m.Star(twice);
                p += twice ? 2 : 1;
            }
        }
        return alive && m.Reached(textLength);
    } catch (std::bad_alloc const&) {
        return 0;
    }
}

int32_t FindNextWildcard(char const* pattern, int32_t* position, int32_t length, int32_t escape) {
    if (!escape)
        escape = '\\';
    // A negative start is treated as 0. The search begins at the given position itself, so a
    // wildcard there is returned without moving.
    int32_t i = std::max(*position, 0);
    for (; i < length; i = NextCharOffset(reinterpret_cast<Byte const*>(pattern), i, kPStrFont)) {
        char const c = pattern[i];
        if (c == '*' || c == '?' || Byte(c) == Byte(escape)) {
            *position = i;
            return 1;
        }
    }
    *position = length;
    return 0;
}

// Shares its work with the opposite direction: both turn line ends into line feeds, and only the
// name in the error message differs.
MgErr StrHConvertToNativeByWidth(UHandle text, int32_t offset, int32_t wide) {
    return ConvertLineEnds(text, offset, wide, "StrHConvertToNative");
}

MgErr StrHConvertFromNativeByWidth(UHandle text, int32_t offset, int32_t wide) {
    return ConvertLineEnds(text, offset, wide, "StrHConvertFromNative");
}

uint32_t PStrHash(ConstPStr s, int32_t upperCase) {
    if (!s)
        return 0;
    uint32_t h = 0;
    // i is an int because s[0] can be 255; a byte counter would wrap and never pass it.
    for (int32_t i = 1; i <= s[0]; ++i) {
        h = (h << 4) + uint32_t(upperCase ? ToUpper(s[i]) : s[i]);
        // The top four bits are folded back into lower ones and then cleared, so h stays below
        // 2^28 and the next shift loses nothing. "AB" gives 65, then 65 * 16 + 66 = 1106.
        uint32_t const g = h & 0xF0000000u;
        if (g)
            h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

// A result of 0 may be a zero byte or the end of the input; only the movement of *position tells
// them apart.
int32_t DecodeBackslashCode(char const** position, char const* end) {
    if (!position || !*position || *position >= end)
        return 0;
    char const* p = *position;
    Byte const c = Byte(*p++);
    // A backslash that is the last byte is returned as itself.
    if (c != '\\' || p == end) {
        *position = p;
        return c;
    }
    int32_t result;
    // Takes at most two upper-case hex digits: \4A gives 4 * 16 + 10 = 74, and \0D5 gives 13 with
    // the '5' left to read.
    if (int32_t const high = HexValue(*p); high >= 0) {
        result = high;
        ++p;
        if (p < end && HexValue(*p) >= 0)
            result = result * 16 + HexValue(*p++);
    } else {
        switch (*p) {
        case 'b': result = 8; break;
        case 'f': result = 12; break;
        case 'n': result = 10; break;
        case 'r': result = 13; break;
        case 's': result = 32; break;
        case 't': result = 9; break;
        // Other characters stand for themselves, which is how a doubled backslash yields one.
        default: result = Byte(*p); break;
        }
        ++p;
    }
    *position = p;
    return result;
}

// Writes up to 3 bytes and no terminator; a null out only measures.
int32_t EncodeBackslashCode(char** out, int32_t c) {
    Byte const b = Byte(c);
    char text[3];
    int32_t n;
    // Must come before the printable range, since the backslash, 92, lies inside it and would
    // otherwise go out bare.
    if (char const letter = EscapeLetter(b)) {
        text[0] = '\\';
        text[1] = letter;
        n = 2;
    } else if (b >= 33 && b <= 126) {
        text[0] = char(b);
        n = 1;
    } else {
        text[0] = '\\';
        // Two digits are written even for small values, 7 becoming \07, so that a hex digit
        // following in the text is not read as part of the code. HexChar masks its argument, so
        // the low digit needs no mask here.
        text[1] = char(HexChar(b >> 4));
        text[2] = char(HexChar(b));
        n = 3;
    }
    if (out && *out) {
        std::memcpy(*out, text, std::size_t(n));
        *out += n;
    }
    return n;
}

// Only the letter escapes apply here; other units, control codes included, pass through unchanged.
// *out advances by units while the result counts bytes, so a line feed moves it by 2 and returns
// 4.
int32_t EncodeBackslashCodeW(uint16_t** out, int32_t c) {
    uint16_t const unit = uint16_t(c);
    uint16_t text[2] = {unit, 0};
    int32_t n = 1;
    if (unit < 256) {
        if (char const letter = EscapeLetter(unit)) {
            text[0] = '\\';
            text[1] = uint16_t(letter);
            n = 2;
        }
    }
    if (out && *out) {
        std::memcpy(*out, text, std::size_t(n) * sizeof(uint16_t));
        *out += n;
    }
    return n * int32_t(sizeof(uint16_t));
}

int32_t ParseDecimalSeparator(char const** position, char const* end, uint8_t* separator) {
    if (!position || !*position || *position >= end || **position == '[' || **position == '%')
        return 0;
    // Parsing runs on a copy, so a failed read leaves *position untouched. ",;" gives a comma, and
    // so does "\2C;" through the escape.
    char const* p = *position;
    Byte found = gDecimalPt;
    if (*p != ';') {
        int32_t const c = DecodeBackslashCode(&p, end);
        if (p >= end || *p != ';' || !IsPunct(c))
            return 0;
        found = Byte(c);
    }
    if (separator)
        *separator = found;
    *position = p + 1;
    return 1;
}

int32_t NullPrintf(char const*, ...) { return 0; }

int32_t TPrevChar(unsigned char const*, int32_t index, int32_t) {
    if (index < 0) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "negative index into string in TPrevChar";
        return 0;
    }
    return index == 0 ? 0 : index - 1;
}

// Does not look for the end of the text, so callers compare the result with their own limit.
int32_t NextCharOffset(unsigned char const*, int32_t offset, int32_t) { return offset + 1; }

int32_t TSubstrCharCount(unsigned char const* text, int32_t start, int32_t end, int32_t font) {
    if (end < start) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "cannot do a backwards substr-length";
        return 0;
    }
    int32_t count = 0;
    for (int32_t i = start; i < end; i = NextCharOffset(text, i, font))
        ++count;
    return count;
}

// Passing 0 is also the way to dispose an array with all its strings, as the list conversion does
// on failure. A null *var counts as an empty array.
MgErr LStrArraySetSize(LStrArrayHandle* var, int32_t n) {
    if (!var || n < 0)
        return mgArgErr;
    if (uint64_t(n) * sizeof(LStrHandle) + offsetof(LStrArray, elt) > uint64_t(std::numeric_limits<int32_t>::max()))
        return mFullErr;
    int32_t const count = ArrayCount(*var);
    for (int32_t i = count - 1; i >= n; --i) {
        if ((**var)->elt[i])
            DSDisposeHandle(reinterpret_cast<UHandle>((**var)->elt[i]));
        (**var)->elt[i] = nullptr;
    }
    if (n == 0) {
        DisposeAndNull(var);
        return mgNoErr;
    }
    // The count is lowered before resizing, so if that fails the array no longer claims the
    // elements just disposed.
    if (*var)
        (**var)->dimSize = std::min(count, n);
    UHandle h = reinterpret_cast<UHandle>(*var);
    if (MgErr const err = DSSetHSzClrOrNewHClr(&h, uint32_t(LStrArraySize(n))))
        return err;
    *var = reinterpret_cast<LStrArrayHandle>(h);
    // Starts at the checked count rather than the stored one, so slots the old array never validly
    // held are nulled too.
    for (int32_t i = std::min(count, n); i < n; ++i)
        (**var)->elt[i] = nullptr;
    (**var)->dimSize = n;
    return mgNoErr;
}

// The new array is built aside and replaces the old one only once complete. Empty members keep the
// null handle that LStrArraySetSize gave them.
MgErr CPStrToLStrArray(CPStrHandle list, int32_t n, LStrArrayHandle* var) {
    if (!var) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Null not allowed";
        return bogusError;
    }
    if (n < 0 || n > ListCount(list))
        return mgArgErr;
    LStrArrayHandle array = nullptr;
    MgErr err = LStrArraySetSize(&array, n);
    if (n > 0 && err == mgNoErr) {
        CPStrCursor c(*list, std::size_t(DSGetHandleSize(reinterpret_cast<UHandle>(list))));
        for (int32_t i = 0; i < n && err == mgNoErr; ++i, c.Next())
            if (c.Member()[0] > 0)
                err = PToLHStr(c.Member(), &(*array)->elt[i]);
    }
    if (err) {
        // Works on a half-filled array because the slots not yet reached are null and are skipped.
        LStrArraySetSize(&array, 0);
        return err;
    }
    LStrArraySetSize(var, 0);
    *var = array;
    return mgNoErr;
}

MgErr CPStrToLStrArrayAll(CPStrHandle list, LStrArrayHandle* var) {
    return CPStrToLStrArray(list, ListCount(list), var);
}

MgErr LStrArrayToCPStr(LStrArrayHandle const* arrayVar, int32_t n, CPStrHandle* listVar) {
    if (!listVar || n < 0)
        return mgArgErr;
    LStrArrayHandle const array = arrayVar ? *arrayVar : nullptr;
    if (n == 0 || !array) {
        DisposeAndNull(listVar);
        return mgNoErr;
    }
    if (n > ArrayCount(array))
        return mgArgErr;
    // Both the sizing pass and the writing pass take lengths from here, so the bytes written match
    // the bytes allocated. "ab" and a null string need 4 + 3 + 1 = 8.
    auto const length = [&](int32_t i) { return std::min(LHStrLen((*array)->elt[i]), 255); };
    uint64_t size = sizeof(int32_t);
    for (int32_t i = 0; i < n; ++i)
        size += uint64_t(length(i)) + 1;
    if (size > uint64_t(std::numeric_limits<int32_t>::max()))
        return mFullErr;
    UHandle h = reinterpret_cast<UHandle>(*listVar);
    if (MgErr const err = DSSetHandleSizeOrNewHandle(&h, uint32_t(size)))
        return err;
    *listVar = reinterpret_cast<CPStrHandle>(h);
    Byte* out = *h;
    // Copied bytewise because out is a byte pointer; the count keeps the machine's byte order.
    std::memcpy(out, &n, sizeof n);
    out += sizeof n;
    for (int32_t i = 0; i < n; ++i) {
        int32_t const len = length(i);
        *out++ = Byte(len);
        // Also keeps a null element handle from being dereferenced, since its length is 0.
        if (len > 0)
            std::memcpy(out, LStrBuf(*(*array)->elt[i]), std::size_t(len));
        out += len;
    }
    return mgNoErr;
}

MgErr LStrArrayToCPStrAll(LStrArrayHandle const* arrayVar, CPStrHandle* listVar) {
    // ArrayCount limits n to the elements really present, so the range check in the call passes.
    return LStrArrayToCPStr(arrayVar, arrayVar ? ArrayCount(*arrayVar) : 0, listVar);
}

}  // extern "C"
