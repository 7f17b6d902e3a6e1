/*
 * Cuts one token per call from a text, with the caller handing the returned offset back in until
 * it becomes -1. TokenizeString wraps the lists as views, skips leading separators, lets Scanner
 * find the token's end and the next start, and copies the bytes out. Operators are tokens in their
 * own right and may hold % patterns, while delimiters only separate. An optional cache keeps
 * sorted orders and a first-byte table between calls, and a hash of both lists decides whether it
 * still fits them.
 */
#include "diagram/format/Tokenize.h"

#include <cctype>
#include <cstring>

#include "manager/format/TextNum.h"
#include "manager/numeric/NumTypes.h"
#include "manager/text/Sort.h"
#include "manager/text/StringLStr.h"

namespace {

constexpr int32_t kTableWords = 512;
// One count word and 2 * 256 entries make 2052 bytes; the 8-byte key follows them, so the lookup
// handle holds 2060.
constexpr uint32_t kTableBytes = sizeof(int32_t) * (1 + 2 * 256);
constexpr uint32_t kKeyBytes = sizeof(uint64_t);
constexpr int32_t kPrefixFlag = 0x10000;

// A list as the routines see it: no list, or count strings (null when empty).
struct List {
    // Tells a missing list from an empty one: without a delimiter list white space separates,
    // while a given but empty list separates nothing.
    bool given = false;
    int32_t count = 0;
    LStrHandle const* items = nullptr;

    int32_t Length(int32_t i) const { return LHStrLen(items[i]); }
    unsigned char const* Bytes(int32_t i) const { return (*items[i])->str; }
    // Only strings of exactly one byte count, so an operator "->" does not make Holds('-') true.
    bool Holds(char c) const {
        for (int32_t i = 0; i < count; ++i)
            if (Length(i) == 1 && Bytes(i)[0] == static_cast<unsigned char>(c))
                return true;
        return false;
    }
};

// The view points into the array's own block and copies nothing, so the array must not be resized
// or freed while the List is in use.
List ListOf(LStrArrayHandle const* var) {
    List list;
    list.given = var != nullptr;
    if (var && *var && **var && (**var)->dimSize > 0) {
        list.count = (**var)->dimSize;
        list.items = (**var)->elt;
    }
    return list;
}

bool HasPercent(LStrHandle s) {
    return LHStrLen(s) && std::memchr((*s)->str, '%', size_t((*s)->cnt)) != nullptr;
}

bool IsIdentifierStart(unsigned char c) { return std::isalpha(c) || c == '_'; }

// The bytes a value of the letter's kind takes at text (n bytes), 0 when none.
int32_t ValueLength(char letter, char const* text, int32_t n, List const& operators) {
    if (n <= 0 || text[0] == ' ')
        return 0;
    // A sign at the end of the text or before a blank is not the start of a value.
    if ((text[0] == '+' || text[0] == '-') && (n < 2 || text[1] == ' '))
        return 0;
    // A sign that is an operator by itself is never taken as part of a value. With operators "-"
    // and "%d", the text "3-4" gives 3, - and 4, not 3 and -4.
    if ((text[0] == '-' && operators.Holds('-')) || (text[0] == '+' && operators.Holds('+')))
        return 0;
    char const* p = text;
    // The numeric routines are called only for how far they move p; the values they read are
    // dropped.
    switch (letter) {
    case 'B': case 'b': BinStrToNum(&p, n, kNumUInt32); break;
    case 'D': case 'd': DecStrToNum(&p, n, kNumUInt32); break;
    case 'O': case 'o': OctStrToNum(&p, n, kNumUInt32); break;
    case 'X': case 'x': HexStrToNum(&p, n, kNumUInt32); break;
    case 'E': case 'e': case 'F': case 'f': case 'G': case 'g': {
        double value = 0;
        int32_t const flags = kNumDouble | (letter == 'G' || letter == 'g' ? kPrefixFlag : 0);
        SciStrToTypedNum(&p, n, flags, &value, '.');
        break;
    }
    case 's':
        if (IsIdentifierStart(static_cast<unsigned char>(*p)))
            for (++p; p < text + n && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_');)
                ++p;
        break;
    default:
        // An unknown letter stands for itself: "%q" matches the two bytes "%q" in the text.
        return n >= 2 && text[0] == '%' && text[1] == letter ? 2 : 0;
    }
    return int32_t(p - text);
}

// The end of operator i matched at pos, or -1.
int32_t MatchOperator(List const& operators, int32_t i, unsigned char const* text, int32_t length, int32_t pos) {
    int32_t const n = operators.Length(i);
    if (!n)
        return -1;
    unsigned char const* op = operators.Bytes(i);
    int32_t t = pos;
    for (int32_t k = 0; k < n;) {
        if (op[k] == '%' && k + 1 < n && std::isalpha(op[k + 1])) {
            int32_t const used = ValueLength(char(op[k + 1]), reinterpret_cast<char const*>(text) + t, length - t,
                                             operators);
            if (!used)
                return -1;
            t += used;
            k += 2;
            continue;
        }
        if (t >= length || text[t] != op[k])
            return -1;
        // "%%" in an operator stands for one '%' in the text, so the operator moves on by two
        // bytes and the text by one.
        k += op[k] == '%' && k + 1 < n && op[k + 1] == '%' ? 2 : 1;
        ++t;
    }
    return t;
}

// The bytes of the longest delimiter at pos (0: none).
int32_t DelimiterLength(List const& delimiters, unsigned char const* text, int32_t length, int32_t pos) {
    int32_t best = 0;
    for (int32_t i = 0; i < delimiters.count; ++i) {
        int32_t const n = delimiters.Length(i);
        // The length test keeps memcmp inside the text. With "," and ", " in the list, ", x" gives
        // 2. Empty delimiters cannot exceed best, so a found separator has at least one byte,
        // which the loop in Skip needs to end.
        if (n > best && n <= length - pos && std::memcmp(text + pos, delimiters.Bytes(i), size_t(n)) == 0)
            best = n;
    }
    return best;
}

int32_t const* Words(UHandle h) { return reinterpret_cast<int32_t const*>(*h); }

uint64_t ListsKey(List const& delimiters, List const& operators) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](unsigned char b) { h = (h ^ b) * 1099511628211ull; };
    for (List const* list : {&delimiters, &operators}) {
        // The added 0x40000000 gives a missing list other bytes than an empty one. Mixing in the
        // count here and each length below keeps lists such as "ab","c" and "a","bc" from feeding
        // the hash the same bytes.
        for (int32_t i = 0; i < 4; ++i)
            mix(static_cast<unsigned char>(uint32_t(list->count + (list->given ? 0 : 0x40000000)) >> (8 * i)));
        for (int32_t i = 0; i < list->count; ++i) {
            int32_t const n = list->Length(i);
            for (int32_t k = 0; k < 4; ++k)
                mix(static_cast<unsigned char>(uint32_t(n) >> (8 * k)));
            for (int32_t k = 0; k < n; ++k)
                mix(list->Bytes(i)[k]);
        }
    }
    return h;
}

// Builds a count word followed by the list's indices in sorted order; the strings stay where they
// are. The list "b","a" gives 2, 1, 0.
MgErr MakeOrder(UHandle* var, List const& list, CompareExProcPtr compare) {
    if (MgErr err = DSSetHandleSizeOrNewHandle(var, uint32_t(sizeof(int32_t) * (1 + size_t(list.count)))))
        return err;
    auto* words = reinterpret_cast<int32_t*>(**var);
    words[0] = list.count;
    for (int32_t i = 0; i < list.count; ++i)
        words[1 + i] = i;
    // The comparators get the strings through the data pointer, since the sorted elements are bare
    // indices. The cast only satisfies the parameter type; they read the strings as const.
    QSortWithData(words + 1, list.count, sizeof(int32_t), compare, const_cast<LStrHandle*>(list.items));
    return mgNoErr;
}

int32_t CompareDelimiters(void const* a, void const* b, void* data) {
    return DelimCmpProc(static_cast<int32_t const*>(a), static_cast<int32_t const*>(b),
                        static_cast<LStrHandle const*>(data));
}
int32_t CompareOperators(void const* a, void const* b, void* data) {
    return OperCmpProc(static_cast<int32_t const*>(a), static_cast<int32_t const*>(b),
                       static_cast<LStrHandle const*>(data));
}

// First-byte entries: 1 + the sorted position of the first plain string
// that begins with each byte.
void FillFirstBytes(int32_t* entries, int32_t const* order, List const& list) {
    // Going backwards lets the lowest position overwrite later ones. With "%d", "+", "++" in
    // sorted order, '+' is first set to 3 and then to 2. Entries are one-based because 0 means
    // that no plain string starts with the byte.
    for (int32_t k = list.count - 1; k >= 0; --k) {
        int32_t const i = order[k];
        if (list.Length(i) && !HasPercent(list.items[i]))
            entries[list.Bytes(i)[0]] = k + 1;
    }
}

MgErr PrepareCache(TokenizeCache* cache, List const& delimiters, List const& operators) {
    uint64_t const key = ListsKey(delimiters, operators);
    // The size test comes before the key is read, so a handle of another size is never read past
    // its end.
    if (cache->lookup && DSGetHandleSize(cache->lookup) == int32_t(kTableBytes + kKeyBytes)) {
        uint64_t stored;
        std::memcpy(&stored, *cache->lookup + kTableBytes, sizeof stored);
        // On a match the orders, the table and patternCount are all used as an earlier call left
        // them, so the caller has to keep the cache's fields together between calls.
        if (stored == key && cache->delimiterOrder && cache->operatorOrder &&
            Words(cache->delimiterOrder)[0] == delimiters.count && Words(cache->operatorOrder)[0] == operators.count)
            return mgNoErr;
    }
    // Both orders must exist before the table is filled, because its entries are positions in
    // them.
    if (MgErr err = MakeOrder(&cache->delimiterOrder, delimiters, CompareDelimiters))
        return err;
    if (MgErr err = MakeOrder(&cache->operatorOrder, operators, CompareOperators))
        return err;
    if (MgErr err = DSSetHandleSizeOrNewHandle(&cache->lookup, kTableBytes + kKeyBytes))
        return err;
    auto* table = reinterpret_cast<int32_t*>(*cache->lookup);
    // FillFirstBytes writes only the bytes that begin some plain string; without the clearing,
    // entries of earlier lists would remain.
    std::memset(table, 0, kTableBytes);
    table[0] = kTableWords;
    // Operator entries take words 1 to 256 and delimiter entries words 257 to 512; BestOperator
    // indexes the first group by text byte.
    FillFirstBytes(table + 1, Words(cache->operatorOrder) + 1, operators);
    FillFirstBytes(table + 1 + 256, Words(cache->delimiterOrder) + 1, delimiters);
    std::memcpy(*cache->lookup + kTableBytes, &key, sizeof key);
    int32_t patterns = 0;
    // OperCmpProc sorts operators with a '%' to the front, so the length of the leading run is
    // their number.
    while (patterns < operators.count && HasPercent(operators.items[Words(cache->operatorOrder)[1 + patterns]]))
        ++patterns;
    cache->patternCount = patterns;
    return mgNoErr;
}

// Holds views only and owns nothing. A null cache makes BestOperator try the operators in list
// order.
struct Scanner {
    unsigned char const* text;
    int32_t length;
    List delimiters;
    List operators;
    TokenizeCache const* cache;

    // The best operator at q: its index, with *end where it ends; -1 for none.
    int32_t BestOperator(int32_t q, int32_t* end) const {
        int32_t best = -1;
        *end = -1;
        if (!cache) {
            for (int32_t i = 0; i < operators.count; ++i) {
                int32_t const e = MatchOperator(operators, i, text, length, q);
                // The match that reaches furthest wins, and on a tie the longer operator string.
                // Testing e >= 0 first keeps best = -1 from being used as an index, since an equal
                // end of 0 or more means a best exists.
                if (e > *end || (e == *end && e >= 0 && operators.Length(i) > operators.Length(best))) {
                    best = i;
                    *end = e;
                }
            }
            return best;
        }
        int32_t const* order = Words(cache->operatorOrder) + 1;
        // Patterns can begin with many different bytes, so the first-byte table cannot find them
        // and each is tried. The loop stops once a match reaches the end of the text, as nothing
        // can go further.
        for (int32_t k = 0; k < cache->patternCount && *end < length; ++k) {
            int32_t const e = MatchOperator(operators, order[k], text, length, q);
            if (e > *end) {
                best = order[k];
                *end = e;
            }
        }
        if (q >= length)
            return best;
        int32_t const first = Words(cache->lookup)[1 + text[q]];
        // Plain operators with the same first byte lie side by side in the sorted order, so the
        // walk ends at the first that differs. With "%d", "+", "<", "<=" sorted, '<' has entry 3
        // and k runs from 2 over "<" and "<=".
        for (int32_t k = first - 1; first > 0 && k < operators.count; ++k) {
            int32_t const i = order[k];
            if (!operators.Length(i) || operators.Bytes(i)[0] != text[q])
                break;
            int32_t const e = MatchOperator(operators, i, text, length, q);
            if (e > *end) {
                best = i;
                *end = e;
            }
        }
        return best;
    }

    // The bytes a delimiter (or, without a list, one white-space byte) takes at pos.
    int32_t Separator(int32_t pos) const {
        if (pos >= length)
            return 0;
        if (!delimiters.given)
            return std::isspace(text[pos]) ? 1 : 0;
        return DelimiterLength(delimiters, text, length, pos);
    }

    // Skips separators from pos (all, or one with allowEmpty).
    int32_t Skip(int32_t pos, bool allowEmpty) const {
        while (int32_t const n = Separator(pos)) {
            pos += n;
            // Stopping after one separator is what lets two adjacent delimiters show up as an
            // empty token.
            if (allowEmpty)
                break;
        }
        return pos;
    }

    // One token from p: [p, *end), its index, *next where the next begins.
    int32_t Scan(int32_t p, int32_t* end, int32_t* next) const {
        // With neither list there is nothing to match but white space, so the operator search is
        // left out.
        if (!delimiters.given && !operators.given) {
            int32_t q = p;
            while (q < length && !std::isspace(text[q]))
                ++q;
            *end = q;
            *next = q < length ? q + 1 : q;
            return kTokenText;
        }
        for (int32_t q = p; q < length; ++q) {
            int32_t opEnd = -1;
            int32_t const op = BestOperator(q, &opEnd);
            // An operator further on ends the text token but is not consumed: *next points at it.
            // "a+b" with operator "+" gives "a", then "+" with its index, then "b".
            if (op >= 0 && q > p) {
                *end = *next = q;
                return kTokenText;
            }
            if (op >= 0) {
                *end = opEnd;
                *next = opEnd + Separator(opEnd);
                return op;
            }
            if (int32_t const n = Separator(q)) {
                *end = q;
                *next = q + n;
                return kTokenText;
            }
        }
        *end = *next = length;
        return kTokenText;
    }
};

// The count is changed only after the handle has its new size; if that fails, an existing handle
// is left as an empty string. A null token means the caller does not want the text.
MgErr SetToken(LStrHandle* token, unsigned char const* bytes, int32_t n) {
    if (!token)
        return mgNoErr;
    if (MgErr err = DSSetHandleSizeOrNewHandle(reinterpret_cast<UHandle*>(token), uint32_t(sizeof(int32_t) + n))) {
        if (*token)
            (**token)->cnt = 0;
        return err;
    }
    (**token)->cnt = n;
    if (n)
        std::memcpy((**token)->str, bytes, size_t(n));
    return mgNoErr;
}

}  // namespace

extern "C" int32_t DelimCmpProc(int32_t const* a, int32_t const* b, LStrHandle const* data) {
    return LHStrCmp(data[*a], data[*b]);
}

// Putting patterns before plain strings is a rule PrepareCache and BestOperator rely on: the first
// counts the leading run, the second tries it apart from the table.
extern "C" int32_t OperCmpProc(int32_t const* a, int32_t const* b, LStrHandle const* data) {
    bool const pa = HasPercent(data[*a]);
    bool const pb = HasPercent(data[*b]);
    if (pa != pb)
        return pa ? -1 : 1;
    return LHStrCmp(data[*a], data[*b]);
}

extern "C" MgErr TokenizeString(unsigned char const* text, int32_t length, LStrArrayHandle const* delimiters,
                                LStrArrayHandle const* operators, int32_t* offset, int32_t allowEmpty,
                                LStrHandle* token, int32_t* index, TokenizeCache* cache) {
    if (!text || length < 0)
        length = 0;
    Scanner s{text, length, ListOf(delimiters), ListOf(operators), cache};
    int32_t const start = offset ? *offset : 0;
    int32_t result = kTokenNone;
    int32_t tokenStart = length;
    int32_t tokenEnd = length;
    int32_t next = length;
    MgErr err = cache ? PrepareCache(cache, s.delimiters, s.operators) : mgNoErr;
    if (!err) {
        int32_t const pos = start < 0 || start > length ? length : start;
        if (pos >= length) {
            // Starting at the end is still worth one empty token with allowEmpty, as after the
            // comma of "a,". A negative start is the finished state and gives none.
            result = allowEmpty && start >= 0 ? kTokenText : kTokenNone;
        } else {
            int32_t const skipped = s.Skip(pos, allowEmpty != 0);
            tokenStart = tokenEnd = next = skipped;
            // A separator right at the start means the token before it is empty. In "a,,b" the
            // first call returns "a" and offset 2; the second finds the comma there and returns an
            // empty token with offset 3.
            if (allowEmpty && skipped > pos) {
                tokenStart = tokenEnd = pos;
                result = kTokenText;
            } else if (skipped >= length) {
                result = allowEmpty ? kTokenText : kTokenNone;
            } else {
                result = s.Scan(skipped, &tokenEnd, &next);
                if (tokenEnd == skipped && !allowEmpty)
                    result = kTokenNone;
            }
        }
    }
    // After a cache error the token is emptied, and the result is still kTokenNone, so the offset
    // becomes -1.
    MgErr const set = SetToken(token, text + tokenStart, err ? 0 : tokenEnd - tokenStart);
    if (index)
        *index = result;
    if (offset)
        *offset = result == kTokenNone || (next == length && next == tokenEnd) ? -1 : next;
    return err ? err : set;
}
