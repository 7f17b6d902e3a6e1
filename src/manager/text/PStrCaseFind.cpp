#include "manager/text/PStrCaseFind.h"

#include "manager/memory/MemoryManager.h"
#include "manager/text/StringSupport.h"

namespace {

// The font whose characters the engine's strings use.
constexpr int32_t kEngineFont = 0;

// The next character boundary, never behind offset + 1 nor past the string's end.
int32_t Next(PStrNextCharProc next, ConstPStr s, int32_t offset) {
    int32_t const end = next(s, offset);
    int32_t const at = end > offset ? end : offset + 1;
    return at < s[0] ? at : s[0];
}

bool SameChar(ConstPStr text, int32_t t, int32_t tEnd, ConstPStr pattern, int32_t p, int32_t pEnd) {
    int32_t const length = tEnd - t;
    if (length != pEnd - p)
        return false;
    if (length == 1)
        return ToUpper(text[1 + t]) == ToUpper(pattern[1 + p]);
    return BlockCmp(text + 1 + t, pattern + 1 + p, length) == 0;
}

}  // namespace

int32_t PStrNextChar(ConstPStr text, int32_t offset) {
    return NextCharOffset(text + 1, offset, kEngineFont);
}

int32_t PStrCaseFindStepped(ConstPStr text, int32_t start, ConstPStr pattern, PStrNextCharProc next) {
    int32_t const n = text[0];
    int32_t const m = pattern[0];
    if (m == 0 || m > n || start >= n)
        return -1;
    int32_t from = 0;
    while (from < start && from < n)
        from = Next(next, text, from);
    // A partial match that breaks off is tried again from the character after its first.
    for (; from < n; from = Next(next, text, from)) {
        int32_t t = from;
        int32_t p = 0;
        while (t < n) {
            int32_t const tEnd = Next(next, text, t);
            int32_t const pEnd = Next(next, pattern, p);
            if (!SameChar(text, t, tEnd, pattern, p, pEnd))
                break;
            t = tEnd;
            p = pEnd;
            if (p >= m)
                return t;
        }
    }
    return -1;
}

extern "C" int32_t PStrCaseFind(ConstPStr text, int32_t start, ConstPStr pattern) {
    return PStrCaseFindStepped(text, start, pattern, PStrNextChar);
}
