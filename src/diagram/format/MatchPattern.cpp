#include "diagram/format/MatchPattern.h"

#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"
#include "manager/text/StringSupport.h"

static const char _rcsid_[] = "";

extern "C" uint8_t const gLex[128] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    2, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 6, 6, 6, 6, 6, 6,
    6, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 6, 6, 6, 6, 6,
    6, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 1,
};

namespace {

constexpr char kModule[] = "diagram/format/MatchPattern";
constexpr int32_t kCodePageFont = 0;
// The most class bytes one size byte can count.
constexpr int32_t kMostClassBytes = 254;
// The most states whose failures a bit table holds (4 MB of bits).
constexpr uint64_t kMostTableBits = uint64_t(32) << 20;

int32_t Lex(unsigned char c) { return c < 128 ? int32_t(gLex[c]) : int32_t(kLexOther); }

bool IsRangeClass(int32_t lex) { return lex == kLexDigit || lex == kLexUpper || lex == kLexLower; }

bool InClass(unsigned char const* set, int32_t n, unsigned char c) {
    bool negate = false;
    int32_t i = 0;
    if (n > 0 && (set[0] == '^' || set[0] == '~')) {
        negate = true;
        if (set[0] == '^' && c < 32)
            return false;
        i = 1;
    }
    bool found = false;
    while (i < n && !found) {
        if (i + 2 < n && set[i + 1] == '-' && set[i] <= set[i + 2] && IsRangeClass(Lex(set[i])) &&
            Lex(set[i]) == Lex(set[i + 2])) {
            found = c >= set[i] && c <= set[i + 2];
            i += 3;
        } else {
            found = c == set[i++];
        }
    }
    return found != negate;
}

// One operation of the code: where its operand is and where the next one
// starts; false when the code ends inside it.
struct Op {
    uint8_t base;
    uint8_t quantifier;
    int32_t operand;
    int32_t operandLength;
    int32_t next;
};

bool Decode(unsigned char const* code, int32_t length, int32_t pc, Op* op) {
    if (pc >= length)
        return false;
    uint8_t const o = code[pc];
    op->operand = pc + 1;
    op->operandLength = 0;
    if (o == kPatEnd || o == kPatEndAnchor || o == kPatStartAnchor) {
        op->base = o;
        op->quantifier = 0;
    } else {
        op->base = o & ~(kPatStar | kPatPlus | kPatOptional);
        op->quantifier = o & (kPatStar | kPatPlus | kPatOptional);
        if (op->base == kPatLiteral) {
            op->operandLength = 1;
        } else if (op->base == kPatClass) {
            if (pc + 1 >= length || code[pc + 1] < 1)
                return false;
            op->operand = pc + 2;
            op->operandLength = code[pc + 1] - 1;
        } else if (op->base != kPatAny) {
            return false;
        }
        if (op->quantifier && op->quantifier != kPatStar && op->quantifier != kPatPlus &&
            op->quantifier != kPatOptional)
            return false;
    }
    op->next = op->operand + op->operandLength;
    return op->next <= length;
}

class Matcher {
public:
    // States at positions from first on; the failed ones are kept in a
    // bit table when it is small enough, else in a set.
    Matcher(unsigned char const* code, int32_t codeLength, unsigned char const* text, int32_t length, int32_t first)
        : m_code(code), m_codeLength(codeLength), m_text(text), m_length(length), m_first(first) {
        uint64_t const states = (uint64_t(length - first) + 1) * (uint64_t(codeLength) + 1) * 2;
        if (first <= length && states <= kMostTableBits)
            m_tableWords = size_t((states + 63) / 64);
    }

    // The end of a match of the code from pc at pos, or -1.
    int32_t Run(int32_t pos, int32_t pc) {
        m_stack.clear();
        State root{pos, pc, false, 0};
        if (Failed(root))
            return -1;
        m_stack.push_back(root);
        while (!m_stack.empty()) {
            State& top = m_stack.back();
            Op op;
            if (!Decode(m_code, m_codeLength, top.pc, &op)) {
                Fail();
                continue;
            }
            if (!top.star && op.base == kPatEnd)
                return top.pos;
            State ways[2];
            if (top.alternative >= Ways(top, op, ways)) {
                Fail();
                continue;
            }
            State const next = ways[top.alternative++];
            if (!Failed(next))
                m_stack.push_back(next);
        }
        return -1;
    }

private:
    // A state: the code from pc at pos; star: inside a zero-or-more run.
    struct State {
        int32_t pos;
        int32_t pc;
        bool star;
        int32_t alternative;
    };

    bool Fits(Op const& op, int32_t pos) const {
        if (pos >= m_length)
            return false;
        unsigned char const c = m_text[pos];
        if (op.base == kPatAny)
            return true;
        if (op.base == kPatLiteral)
            return c == m_code[op.operand];
        return InClass(m_code + op.operand, op.operandLength, c);
    }

    // The ways on from s, in the order greedy backtracking tries them.
    int32_t Ways(State const& s, Op const& op, State* ways) const {
        int32_t const n = s.pos;
        bool const fits = Fits(op, n);
        int32_t count = 0;
        State const rest{n, op.next, false, 0};
        State const more{n + 1, s.pc, true, 0};
        if (s.star) {
            if (fits)
                ways[count++] = more;
            ways[count++] = rest;
        } else if (op.base == kPatEndAnchor) {
            if (n == m_length)
                ways[count++] = rest;
        } else if (op.base == kPatStartAnchor) {
            ways[count++] = rest;
        } else if (op.quantifier == kPatStar) {
            ways[count++] = State{n, s.pc, true, 0};
        } else if (op.quantifier == kPatPlus) {
            if (fits)
                ways[count++] = more;
        } else {
            if (fits)
                ways[count++] = State{n + 1, op.next, false, 0};
            if (op.quantifier == kPatOptional)
                ways[count++] = rest;
        }
        return count;
    }

    uint64_t Key(State const& s) const {
        return (uint64_t(s.pos - m_first) * (uint64_t(m_codeLength) + 1) + uint64_t(s.pc)) * 2 + (s.star ? 1u : 0u);
    }
    bool Failed(State const& s) const {
        uint64_t const k = Key(s);
        if (m_tableWords)
            return !m_table.empty() && (m_table[size_t(k / 64)] >> (k % 64)) & 1;
        return m_failed.count(k) != 0;
    }
    void Fail() {
        uint64_t const k = Key(m_stack.back());
        if (!m_tableWords) {
            m_failed.insert(k);
        } else {
            // Made at the first failure: a match found at once costs no table.
            if (m_table.empty())
                m_table.assign(m_tableWords, 0);
            m_table[size_t(k / 64)] |= uint64_t(1) << (k % 64);
        }
        m_stack.pop_back();
    }

    unsigned char const* m_code;
    int32_t m_codeLength;
    unsigned char const* m_text;
    int32_t m_length;
    int32_t m_first;
    std::vector<State> m_stack;
    size_t m_tableWords = 0;
    std::vector<uint64_t> m_table;
    std::unordered_set<uint64_t> m_failed;
};

MgErr StoreAll(StripOutput before, StripOutput match, StripOutput after, unsigned char const* text, int32_t length,
               int32_t start, int32_t end) {
    MgErr err = StoreStripResult(before, text, start);
    MgErr e = StoreStripResult(match, text ? text + start : nullptr, end - start);
    if (!err)
        err = e;
    e = StoreStripResult(after, text ? text + end : nullptr, length - end);
    return err ? err : e;
}

}  // namespace

extern "C" int32_t LexClass(int32_t c) { return c >= 0 && c < 128 ? int32_t(gLex[c]) : int32_t(kLexOther); }

extern "C" MgErr MakePattern(int32_t patternLength, unsigned char const* pattern, LStrHandle* code) {
    if (!code) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "MakePat: no result ptr?";
        return mgArgErr;
    }
    if (patternLength < 0 || !pattern)
        patternLength = 0;
    if (patternLength > (INT32_MAX - 16) / 2)
        return mFullErr;
    bool const isNew = !*code;
    if (MgErr err = DSSetHandleSizeOrNewHandle(reinterpret_cast<UHandle*>(code),
                                               uint32_t(sizeof(int32_t) + 2 * patternLength + 10)))
        return isNew ? mFullErr : err;
    unsigned char* const out = (**code)->str;
    int32_t n = 0;
    int32_t atom = -1;
    char const* const end = reinterpret_cast<char const*>(pattern) + patternLength;
    for (int32_t i = 0; i < patternLength;) {
        unsigned char const c = pattern[i];
        int32_t const step = NextCharOffset(pattern, i, kCodePageFont) - i;
        if (step > 1 && i + step <= patternLength) {
            for (int32_t j = 0; j < step; ++j) {
                out[n++] = kPatLiteral;
                out[n++] = pattern[i + j];
            }
            atom = -1;
            i += step;
            continue;
        }
        if ((c == '*' || c == '+' || c == '?') && atom >= 0) {
            out[atom] |= c == '*' ? kPatStar : c == '+' ? kPatPlus : kPatOptional;
            atom = -1;
            ++i;
            continue;
        }
        if (c == '^' && i == 0) {
            out[n++] = kPatStartAnchor;
            ++i;
            continue;
        }
        if (c == '$' && i == patternLength - 1) {
            out[n++] = kPatEndAnchor;
            ++i;
            continue;
        }
        atom = n;
        if (c == '.') {
            out[n++] = kPatAny;
            ++i;
        } else if (c == '[') {
            out[n++] = kPatClass;
            int32_t const size = n++;
            char const* p = reinterpret_cast<char const*>(pattern) + i + 1;
            int32_t count = 0;
            while (p < end && *p != ']') {
                int32_t const b = DecodeBackslashCode(&p, end);
                if (count < kMostClassBytes)
                    out[n + count++] = static_cast<unsigned char>(b);
            }
            out[size] = static_cast<unsigned char>(1 + count);
            n += count;
            i = static_cast<int32_t>(p - reinterpret_cast<char const*>(pattern)) + (p < end ? 1 : 0);
        } else {
            char const* p = reinterpret_cast<char const*>(pattern) + i;
            out[n++] = kPatLiteral;
            out[n++] = static_cast<unsigned char>(DecodeBackslashCode(&p, end));
            i = static_cast<int32_t>(p - reinterpret_cast<char const*>(pattern));
        }
    }
    out[n++] = kPatEnd;
    (**code)->cnt = n;
    return mgNoErr;
}

extern "C" MgErr MatchPattern(LStrHandle code, int32_t length, unsigned char const* text, int32_t offset,
                              StripOutput before, StripOutput match, StripOutput after, int32_t* offsetPast) {
    if (!text || length < 0)
        length = 0;
    int32_t start = -1;
    int32_t end = -1;
    int32_t const codeLength = LHStrLen(code);
    if (codeLength > 0) {
        unsigned char const* const bytes = (*code)->str;
        int32_t const first = offset < 0 ? 0 : offset;
        try {
            Matcher matcher(bytes, codeLength, text, length, first);
            if (bytes[0] == kPatStartAnchor) {
                if (first < length && (end = matcher.Run(first, 1)) >= 0)
                    start = first;
            } else {
                Op op;
                bool const literal = Decode(bytes, codeLength, 0, &op) && op.base == kPatLiteral && !op.quantifier;
                for (int32_t p = first; p < length && start < 0; ++p) {
                    if (literal && text[p] != bytes[1])
                        continue;
                    if ((end = matcher.Run(p, 0)) >= 0)
                        start = p;
                }
            }
        } catch (std::bad_alloc const&) {
            return mFullErr;
        }
    }
    if (start < 0) {
        if (offsetPast)
            *offsetPast = -1;
        return StoreAll(before, match, after, text, length, length, length);
    }
    if (offsetPast)
        *offsetPast = end;
    return StoreAll(before, match, after, text, length, start, end);
}
