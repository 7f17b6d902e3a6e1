// Character classes, C strings and Pascal strings.

#include "manager/text/ZbString.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "manager/text/ByteCompare.h"

namespace {

using Byte = unsigned char;

// The C library's character functions accept only byte values (and EOF).
template <int (*Fn)(int)>
inline int32_t ClassOf(int32_t c) {
    // The mask test holds for 0..255 only, so negative codes fail it too: a char 0xE9 that was
    // sign-extended arrives as -23 and gives 0.
    return (c & ~0xFF) == 0 ? Fn(c) : 0;
}

template <int (*Fn)(int)>
inline int32_t MapOf(int32_t c) {
    return (c & ~0xFF) == 0 ? Fn(c) : c;
}

inline bool EqualNoCase(int32_t a, int32_t b) { return a == b || ToLower(a) == ToLower(b); }

inline bool IsBlank(Byte c) { return c == ' ' || c == '\t'; }

inline Byte const* Bytes(char const* s) { return reinterpret_cast<Byte const*>(s); }

// StrNCmp over at most limit bytes: minus b's byte when a ends first, 1 when
// b ends first.
int32_t CompareCStr(char const* a, char const* b, std::size_t limit, bool noCase) {
    Byte const* pa = Bytes(a);
    Byte const* pb = Bytes(b);
    for (std::size_t i = 0; i < limit; ++i) {
        int32_t const ca = pa[i];
        int32_t const cb = pb[i];
        // The end tests come before the equality test, so strings that end together return -0,
        // which is 0, and no byte past a NUL is read. "abc" against "ab" stops at i = 2 with 1;
        // swapped, it gives -99, minus the code of 'c'.
        if (ca == 0)
            return -cb;
        if (cb == 0)
            return 1;
        if (ca == cb)
            continue;
        int32_t const la = noCase ? ToLower(ca) : ca;
        int32_t const lb = noCase ? ToLower(cb) : cb;
        if (la != lb)
            return la - lb;
    }
    return 0;
}

// Compares two Pascal strings' texts after the shared checks of PStrCmp.
template <typename Diff>
int32_t ComparePStr(ConstPStr a, ConstPStr b, Diff diff) {
    if (a == b)
        return 0;
    int32_t const la = a[0];
    int32_t const lb = b[0];
    if (la == 0 || lb == 0)
        return la - lb;
    // Only the length both strings have is compared; on a tie the lengths decide, so "ab" against
    // "abcd" gives 2 - 4 = -2.
    int32_t const d = diff(a + 1, b + 1, static_cast<std::size_t>(std::min(la, lb)));
    return d != 0 ? d : la - lb;
}

using DiffCase = zb::DiffExact;
using DiffNoCase = zb::DiffFolded<ToLower>;

}  // namespace

extern "C" {

// The class functions pass on the C library's result, where any nonzero value means yes, so
// callers must not compare it with 1.
int32_t IsDigit(int32_t c) { return ClassOf<std::isdigit>(c); }
int32_t IsAlpha(int32_t c) { return ClassOf<std::isalpha>(c); }
int32_t IsPunct(int32_t c) { return ClassOf<std::ispunct>(c); }
int32_t IsLower(int32_t c) { return ClassOf<std::islower>(c); }
int32_t IsUpper(int32_t c) { return ClassOf<std::isupper>(c); }
int32_t ToLower(int32_t c) { return MapOf<std::tolower>(c); }
int32_t ToUpper(int32_t c) { return MapOf<std::toupper>(c); }

int32_t StrLen(char const* s) { return static_cast<int32_t>(std::strlen(s)); }

char* StrCpy(char* dst, char const* src) {
    // The + 1 takes the NUL along, and memmove allows dst and src to overlap.
    std::memmove(dst, src, std::strlen(src) + 1);
    return dst;
}

char* StrNCpy(char* dst, char const* src, uint32_t n) {
    uint32_t i = 0;
    for (; i < n && src[i] != 0; ++i)
        dst[i] = src[i];
    // i goes on from the copy: for "ab" and n = 5, two bytes are copied and three zeros added; for
    // n = 2 nothing is added and dst gets no NUL.
    for (; i < n; ++i)
        dst[i] = 0;
    return dst;
}

int32_t StrCat(char* dst, char const* src) {
    // Both lengths are taken before the move, which overwrites the NUL of dst. A string can
    // therefore be appended to itself if the buffer has room.
    std::size_t const dl = std::strlen(dst);
    std::size_t const sl = std::strlen(src);
    std::memmove(dst + dl, src, sl + 1);
    return static_cast<int32_t>(dl + sl);
}

int32_t StrCmp(char const* a, char const* b) { return CompareCStr(a, b, SIZE_MAX, false); }
int32_t StrNCmp(char const* a, char const* b, int32_t n) {
    // A negative n would turn into a huge limit as size_t, so it is answered here, like 0, as
    // equal.
    return n > 0 ? CompareCStr(a, b, std::size_t(n), false) : 0;
}

int32_t StrCaseCmp(char const* a, char const* b) {
    Byte const* pa = Bytes(a);
    Byte const* pb = Bytes(b);
    for (std::size_t i = 0;; ++i) {
        int32_t const ca = pa[i];
        int32_t const cb = pb[i];
        if (ca == cb) {
            if (ca == 0)
                return 0;
            continue;
        }
        int32_t const la = ToLower(ca);
        int32_t const lb = ToLower(cb);
        // Testing for 0 as well ends the loop at the shorter string's NUL, whatever the locale's
        // case mapping gives.
        if (la != lb || ca == 0 || cb == 0)
            return la - lb;
    }
}

int32_t StrNCaseCmp(char const* a, char const* b, int32_t n) {
    return n > 0 ? CompareCStr(a, b, std::size_t(n), true) : 0;
}

int32_t StrEqual(char const* a, char const* b) { return StrCmp(a, b) == 0; }
// For n of 0 or less this returns 1, since StrNCmp then gives 0.
int32_t StrNEqual(char const* a, char const* b, int32_t n) { return StrNCmp(a, b, n) == 0; }
int32_t StrNCaseEqual(char const* a, char const* b, int32_t n) { return StrNCaseCmp(a, b, n) == 0; }

char* StrChr(char const* s, int32_t c) {
    // Only the low byte of c counts: 0x141 finds 'A' (0x41).
    auto const wanted = static_cast<char>(c);
    for (; *s != 0; ++s)
        if (*s == wanted)
            return const_cast<char*>(s);
    return nullptr;
}

char* StrRChr(char const* s, int32_t c) {
    auto const wanted = static_cast<char>(c);
    char const* found = nullptr;
    for (; *s != 0; ++s)
        if (*s == wanted)
            found = s;
    return const_cast<char*>(found);
}

int32_t StrCaseFindSkipBlanks(char const* s, char const* pattern) {
    Byte const* text = Bytes(s);
    Byte const* pat = Bytes(pattern);
    if (text[0] == 0)
        return 0;
    // Tries each start in turn; j walks the text and k the pattern. In "a b c", pattern "BC" fails
    // at 'a', then matches from the next start with both blanks skipped. An empty pattern is found
    // in any text that is not empty.
    for (std::size_t start = 0; text[start] != 0; ++start) {
        std::size_t j = start;
        std::size_t k = 0;
        while (pat[k] != 0) {
            Byte const c = text[j];
            if (c == 0)
                return 0;  // the rest of the text is too short for any later start
            ++j;
            // Blanks are skipped in the text only, so a pattern holding a space or tab is not
            // found.
            if (IsBlank(c))
                continue;
            if (!EqualNoCase(c, pat[k]))
                break;
            ++k;
        }
        if (pat[k] == 0)
            return 1;
    }
    return 0;
}

PStr PStrCpy(PStr dst, ConstPStr src) {
    std::memmove(dst, src, std::size_t{src[0]} + 1);
    return dst;
}

PStr PStrNCpy(PStr dst, ConstPStr src, int32_t n) {
    if (n < 1)
        return dst;
    // count includes the length byte: "hello" with n = 4 moves min(4, 6) = 4 bytes, and the
    // length, copied as 5, must then be corrected to 3.
    int32_t const count = std::min(n, int32_t{src[0]} + 1);
    std::memmove(dst, src, static_cast<std::size_t>(count));
    dst[0] = static_cast<Byte>(count - 1);
    return dst;
}

int32_t PStrCat(PStr dst, ConstPStr src) {
    int32_t const dl = dst[0];
    // With 250 bytes in dst and 10 in src, only 255 - 250 = 5 are added.
    int32_t const added = std::min(int32_t{src[0]}, 255 - dl);
    std::memmove(dst + 1 + dl, src + 1, static_cast<std::size_t>(added));
    dst[0] = static_cast<Byte>(dl + added);
    return dl + added;
}

int32_t PStrCmp(ConstPStr a, ConstPStr b) { return ComparePStr(a, b, DiffCase{}); }
int32_t PStrCaseCmp(ConstPStr a, ConstPStr b) { return ComparePStr(a, b, DiffNoCase{}); }
int32_t PPStrCmp(ConstPStr const* a, ConstPStr const* b) { return PStrCmp(*a, *b); }
int32_t PPStrCaseCmp(ConstPStr const* a, ConstPStr const* b) { return PStrCaseCmp(*a, *b); }
// Unequal length bytes settle the answer without reading the text.
int32_t PStrEqual(ConstPStr a, ConstPStr b) { return a[0] == b[0] && PStrCmp(a, b) == 0; }
int32_t PStrCaseEqual(ConstPStr a, ConstPStr b) { return a[0] == b[0] && PStrCaseCmp(a, b) == 0; }
int32_t PPStrEqual(ConstPStr const* a, ConstPStr const* b) { return PStrEqual(*a, *b); }
int32_t PPStrCaseEqual(ConstPStr const* a, ConstPStr const* b) { return PStrCaseEqual(*a, *b); }

int32_t PToCStr(ConstPStr p, char* dst) {
    // The length is read first because dst may be p's own buffer, where the move overwrites it.
    // dst needs length + 1 bytes, at most 256.
    int32_t const len = p[0];
    std::memmove(dst, p + 1, static_cast<std::size_t>(len));
    dst[len] = 0;
    return len;
}

int32_t CToPStr(char const* c, PStr dst) {
    int32_t len = 0;
    while (len < 255 && c[len] != 0)
        ++len;
    std::memmove(dst + 1, c, static_cast<std::size_t>(len));
    // Written last: if dst is c's own buffer, this byte held the first character until the move.
    dst[0] = static_cast<Byte>(len);
    return len;
}

void PStrTerminate(PStr p) {
    if (p[0] < 255)
        p[p[0] + 1] = 0;
}

// At length 255 the length byte stays 255, so the zero then counts as text.
void PStrForceTerminate(PStr p) { p[p[0] < 255 ? p[0] + 1 : 255] = 0; }

int32_t PStrSplitAtDelim(ConstPStr src, int32_t delim, PStr before, PStr after) {
    // Work from a copy: the outputs may be the source's own buffer.
    Byte text[256];
    std::memcpy(text, src, std::size_t{src[0]} + 1);
    int32_t const len = text[0];
    auto const d = static_cast<Byte>(delim);
    int32_t kept = 0;
    for (int32_t i = 0; i < len; ++i) {
        Byte const c = text[1 + i];
        // The escape test looks at the source text, not at before. For "a\,b,c" the comma at i = 2
        // replaces the backslash in before[2]; the one at i = 4 splits, leaving "a,b" and, with
        // rest = 6 - 4 - 1 = 1, "c".
        if (c == d && i > 0 && text[i] == '\\' && kept > 0) {
            before[kept] = d;  // over the backslash kept just before
            continue;
        }
        if (c == d) {
            int32_t const rest = len - i - 1;
            before[0] = static_cast<Byte>(kept);
            std::memcpy(after + 1, text + 2 + i, static_cast<std::size_t>(rest));
            after[0] = static_cast<Byte>(rest);
            return 1;
        }
        before[1 + kept++] = c;
    }
    // Without a split, before holds the whole text with its escapes resolved.
    before[0] = static_cast<Byte>(kept);
    after[0] = 0;
    return 0;
}

int32_t PStrHasSuffixNoCase(ConstPStr p, char const* suffix) {
    std::size_t const sl = std::strlen(suffix);
    std::size_t const pl = p[0];
    // Must come before the subtraction below, which is unsigned and would wrap for a suffix longer
    // than p.
    if (sl > pl)
        return 0;
    Byte const* tail = p + 1 + (pl - sl);
    for (std::size_t k = 0; k < sl; ++k)
        if (ToLower(tail[k]) != Bytes(suffix)[k])
            return 0;
    return 1;
}

}  // extern "C"
