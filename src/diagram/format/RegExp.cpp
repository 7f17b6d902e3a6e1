/*
 * Runs PCRE2 over string handles. Matching and replacing both copy the pattern into a std::string,
 * compile it, and search through a Runner, which holds the match data and limits for repeated
 * searches. Replace also expands references in the replacement with SubstituteBackReferences,
 * which itself uses two compiled patterns shared by the process, and then removes escapes.
 * Compiled code must outlive the Runner that borrows it. Results go back through Store, StoreVar
 * or StoreOffsets, and the exported functions turn a failed C++ allocation into mFullErr.
 */
#include "diagram/format/RegExp.h"

#include <pcre2.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"

namespace {

constexpr char kEscapedChars[] = ".?\\[]-~^+*$(){}|";
constexpr char kGroupTextChars[] = "$\\";
// Group 1 is an even run of backslashes and group 2 the number, in this pattern and the next, so
// one loop can serve both. The lookbehind keeps the run from starting in the middle of a longer
// one: \$1 does not match, \\$1 does.
constexpr char kDigitReference[] = R"((?<!\\)((?:\\\\)*)\$(\d))";
constexpr char kBracedReference[] = R"((?<!\\)((?:\\\\)*)\$\{(\d+)\})";

struct CodeFree {
    void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct MatchDataFree {
    void operator()(pcre2_match_data* d) const { pcre2_match_data_free(d); }
};
struct MatchContextFree {
    void operator()(pcre2_match_context* c) const { pcre2_match_context_free(c); }
};
using Code = std::unique_ptr<pcre2_code, CodeFree>;

// The matching errors by the values the engine reports for them.
struct MatchErrorRow {
    int32_t pcre2;
    MgErr engine;
};
constexpr MatchErrorRow kMatchErrors[] = {
    {PCRE2_ERROR_NULL, -2},         {PCRE2_ERROR_BADOPTION, -3},    {PCRE2_ERROR_BADMAGIC, -4},
    {PCRE2_ERROR_NOMEMORY, -6},     {PCRE2_ERROR_MATCHLIMIT, -8},   {PCRE2_ERROR_HEAPLIMIT, -8},
    {PCRE2_ERROR_CALLOUT, -9},      {PCRE2_ERROR_BADUTFOFFSET, -11}, {PCRE2_ERROR_PARTIAL, -12},
    {PCRE2_ERROR_INTERNAL, -14},    {PCRE2_ERROR_DEPTHLIMIT, -21},  {PCRE2_ERROR_BADOFFSET, -24},
    {PCRE2_ERROR_RECURSELOOP, -26},
};
constexpr MgErr kBadUtf8 = -10;

MgErr MatchErrorCode(int32_t e) {
    // The UTF-8 errors form one block of negative numbers running down from ERR1 to ERR21, hence
    // the reversed comparison.
    if (e <= PCRE2_ERROR_UTF8_ERR1 && e >= PCRE2_ERROR_UTF8_ERR21)
        return kBadUtf8;
    for (auto const& row : kMatchErrors)
        if (row.pcre2 == e)
            return row.engine;
    // An error without a row keeps its PCRE2 number, so it stays nonzero and still counts as a
    // failure.
    return e;
}

std::string Text(LStrHandle h) {
    return h && *h && (*h)->cnt > 0 ? std::string(reinterpret_cast<char const*>((*h)->str), size_t((*h)->cnt))
                                    : std::string();
}

// The text as far as its first NUL, as a C string sees it.
size_t CLength(std::string const& s) { return std::strlen(s.c_str()); }

std::string Escaped(std::string const& s, char const* set) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        // strchr also finds the terminator of set, so without the test of c a NUL byte would get a
        // backslash.
        if (c && std::strchr(set, c))
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

std::string UnEscaped(std::string const& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // Stepping over the backslash before the copy means the next byte is taken as it is, even
        // if it is a backslash: two become one. A last backslash has nothing after it and is
        // copied.
        if (s[i] == '\\' && i + 1 < s.size())
            ++i;
        out.push_back(s[i]);
    }
    return out;
}

MgErr Store(LStrHandle h, std::string const& s) {
    // The count is an int32_t, and the handle needs room for it in front of the bytes.
    if (s.size() > size_t(INT32_MAX) - 8)
        return mFullErr;
    if (MgErr err = DSSetHandleSize(reinterpret_cast<UHandle>(h), uint32_t(sizeof(int32_t) + s.size())))
        return err;
    (*h)->cnt = int32_t(s.size());
    if (!s.empty())
        std::memcpy((*h)->str, s.data(), s.size());
    return mgNoErr;
}

MgErr StoreVar(LStrHandle* var, std::string const& s) {
    if (s.size() > size_t(INT32_MAX) - 8)
        return mFullErr;
    // Makes the handle when *var is null, so that Store has one to fill.
    if (MgErr err = DSSetHandleSizeOrNewHandle(reinterpret_cast<UHandle*>(var), uint32_t(sizeof(int32_t) + s.size())))
        return err;
    return Store(*var, s);
}

MgErr Compile(std::string const& pattern, int32_t caseless, int32_t multiline, Code* out) {
    uint32_t const options = (caseless ? PCRE2_CASELESS : 0u) | (multiline ? PCRE2_MULTILINE : 0u);
    int error = 0;
    PCRE2_SIZE where = 0;
    // The length stops at the first NUL, so pattern bytes after it are ignored.
    out->reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.c_str()), CLength(pattern), options, &error, &where,
                             nullptr));
    if (*out)
        return mgNoErr;
    MgErr const code = RegExpCompileCode(error);
    // Compile must not report success without code, so an error number that maps to 0 becomes the
    // general code.
    return code ? code : kRegExpGeneralErr;
}

// Matches of one compiled pattern, with the match data and the limits
// made once for all of them.
class Runner {
public:
    // A constructor failure is kept in m_status and returned by each Run. The match data gets one
    // pair more than the group count, for the whole match, so no group is dropped for lack of
    // room.
    explicit Runner(pcre2_code const* code) : m_code(code) {
        if (pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &m_groups) != 0)
            m_status = kRegExpGeneralErr;
        else if (!(m_data.reset(pcre2_match_data_create(m_groups + 1, nullptr)), m_data) ||
                 !(m_context.reset(pcre2_match_context_create(nullptr)), m_context))
            m_status = mFullErr;
        if (m_status)
            return;
        // Read once per Runner: limits changed later apply to the next one made.
        RegExpLimits const limits = GetRegExpLimits();
        pcre2_set_match_limit(m_context.get(), limits.match);
        pcre2_set_depth_limit(m_context.get(), limits.depth);
    }

    // One match in the first length bytes of subject from offset: *offsets
    // gets 2 x (groups + 1) offsets, -1 where nothing matched.
    MgErr Run(char const* subject, size_t length, int32_t offset, std::vector<int32_t>* offsets) const {
        if (m_status)
            return m_status;
        offsets->assign(2 * (size_t(m_groups) + 1), -1);
        if (offset < 0 || size_t(offset) > length)
            return MatchErrorCode(PCRE2_ERROR_BADOFFSET);
        int const rc = pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(subject), length, PCRE2_SIZE(offset), 0,
                                   m_data.get(), m_context.get());
        // No match is a success; the caller sees it by the -1 in the first offset.
        if (rc == PCRE2_ERROR_NOMATCH)
            return mgNoErr;
        if (rc < 0)
            return MatchErrorCode(rc);
        // The vector belongs to the match data and is overwritten by the next Run, so the offsets
        // are copied out.
        PCRE2_SIZE const* vector = pcre2_get_ovector_pointer(m_data.get());
        for (size_t i = 0; i < offsets->size(); ++i)
            (*offsets)[i] = vector[i] == PCRE2_UNSET ? -1 : int32_t(vector[i]);
        return mgNoErr;
    }

private:
    // Borrowed, not owned.
    pcre2_code const* m_code;
    uint32_t m_groups = 0;
    MgErr m_status = mgNoErr;
    std::unique_ptr<pcre2_match_data, MatchDataFree> m_data;
    std::unique_ptr<pcre2_match_context, MatchContextFree> m_context;
};

// The two back-reference patterns, made once for the process.
struct ReferencePatterns {
    Code digit;
    Code braced;
    ReferencePatterns() {
        Compile(kDigitReference, 0, 0, &digit);
        Compile(kBracedReference, 0, 0, &braced);
    }
};
ReferencePatterns const& References() {
    // The static is initialised once even when threads race for it. Compiled code is read-only
    // during matching, and each Runner brings its own match data, so the patterns can be shared.
    static ReferencePatterns const patterns;
    return patterns;
}

// "$n" and "${n}" (after an even run of backslashes) become group n's text
// for n from 1 to the group count; other numbers stay.
MgErr SubstituteBackReferences(std::string* text, std::vector<std::string> const& groups) {
    // Both patterns need a dollar sign.
    if (text->find('$') == std::string::npos)
        return mgNoErr;
    for (pcre2_code const* code : {References().digit.get(), References().braced.get()}) {
        // The constructor drops compile errors, so a failed pattern shows up here as a null
        // pointer.
        if (!code)
            return mFullErr;
        Runner const runner(code);
        size_t pos = 0;
        std::vector<int32_t> at;
        while (pos <= CLength(*text)) {
            if (MgErr err = runner.Run(text->c_str(), CLength(*text), int32_t(pos), &at))
                return err;
            if (at[0] < 0)
                break;
            // Elements 2 and 3 bound the backslash run, 4 and 5 the number. The first pattern
            // takes a single digit, so $12 means group 1 followed by the character 2.
            std::string const digits = text->substr(size_t(at[4]), size_t(at[5] - at[4]));
            size_t n = 0;
            // n stops growing once it passes the group count, so a long row of digits cannot
            // overflow it: with 3 groups, 123 stops at 12.
            for (char c : digits)
                n = n > groups.size() ? n : n * 10 + size_t(c - '0');
            if (n < 1 || n > groups.size()) {
                pos = size_t(at[1]);
                continue;
            }
            // The backslash run is put back unchanged; Replace halves it later when it removes the
            // escapes.
            std::string const inserted = text->substr(size_t(at[2]), size_t(at[3] - at[2])) + groups[n - 1];
            text->replace(size_t(at[0]), size_t(at[1] - at[0]), inserted);
            // The search goes on behind the inserted text, so this pass does not expand references
            // inside it.
            pos = size_t(at[0]) + inserted.size();
        }
    }
    return mgNoErr;
}

MgErr StoreOffsets(RegExpOffsetsHandle result, std::vector<int32_t> const& offsets) {
    if (!result)
        return mgNoErr;
    // Room for one element is kept even for an empty result, since the struct declares one;
    // dimSize is then 0.
    if (MgErr err = DSSetHandleSize(reinterpret_cast<UHandle>(result),
                                    uint32_t(sizeof(int32_t) * (1 + (offsets.empty() ? 1 : offsets.size())))))
        return err;
    (*result)->dimSize = int32_t(offsets.size());
    if (!offsets.empty())
        std::memcpy((*result)->elt, offsets.data(), offsets.size() * sizeof(int32_t));
    return mgNoErr;
}

// The subject's text as far as its first NUL.
size_t SubjectLength(LStrHandle subject) {
    int32_t const n = LHStrLen(subject);
    void const* const nul = n ? std::memchr((*subject)->str, 0, size_t(n)) : nullptr;
    return nul ? size_t(static_cast<unsigned char const*>(nul) - (*subject)->str) : size_t(n);
}

// The subject must not be empty or null here, as its bytes are read directly; MatchRegExp checks
// that first.
MgErr Match(std::string pattern, LStrHandle subject, int32_t caseless, int32_t multiline, int32_t literal,
            int32_t offset, std::vector<int32_t>* offsets) {
    if (literal)
        pattern = Escaped(pattern, kEscapedChars);
    Code code;
    if (MgErr err = Compile(pattern, caseless, multiline, &code))
        return err;
    // Matched in place: the subject is not copied.
    return Runner(code.get()).Run(reinterpret_cast<char const*>((*subject)->str), SubjectLength(subject), offset,
                                  offsets);
}

MgErr ReplaceEmptyPattern(std::string const& replacement, LStrHandle* input, int32_t replaceAll) {
    std::string const text = Text(*input);
    // Worked out in 64 bits before anything is built. Replacing all puts the text before each byte
    // and at the end: "ab" with "-" gives "-a-b-", 2 + 1 x 3 = 5 bytes. Otherwise it goes in front
    // once.
    uint64_t const length =
        replaceAll ? uint64_t(text.size()) + uint64_t(replacement.size()) * (uint64_t(text.size()) + 1)
                   : uint64_t(text.size()) + replacement.size();
    if (length > uint64_t(INT32_MAX) - 8)
        return mFullErr;
    std::string out;
    out.reserve(size_t(length));
    if (replaceAll) {
        for (char c : text) {
            out += replacement;
            out.push_back(c);
        }
        out += replacement;
    } else {
        out = replacement + text;
    }
    return StoreVar(input, out);
}

MgErr Replace(std::string const& pattern, std::string const& replacement, LStrHandle* input, int32_t caseless,
              int32_t multiline, int32_t literal, int32_t offset, int32_t replaceAll, int32_t* count,
              int32_t* offsetPast) {
    Code code;
    if (MgErr err = Compile(literal ? Escaped(pattern, kEscapedChars) : pattern, caseless, multiline, &code))
        return err;
    std::string text = Text(*input);
    size_t length = CLength(text);
    Runner const runner(code.get());
    std::vector<int32_t> at;
    std::vector<std::string> groups;
    int32_t replaced = 0;
    int32_t past = -1;
    MgErr err = mgNoErr;
    // Each round edits text in place and searches on behind the insertion. With (\d+) and [$1],
    // "a1b22" becomes "a[1]b22": length goes from 5 to 7, offset becomes 4, and the next match is
    // at 5. A starting offset past the end is left for Run to report.
    for (;;) {
        // A NUL put in by a replacement ends the text before the offset.
        if (replaced && size_t(offset) > length)
            break;
        err = runner.Run(text.c_str(), length, offset, &at);
        // An empty match ends the loop as well: the offset might not advance, and the same place
        // could match forever.
        if (err || at[0] < 0 || at[1] <= at[0])
            break;
        groups.assign(at.size() / 2 - 1, std::string());
        // Backslashes and dollar signs in group text are escaped, so that the braced pass does not
        // read "${2}" from the subject as a reference and UnEscaped gives back the original bytes.
        // A group that took no part stays empty.
        for (size_t g = 0; g < groups.size(); ++g)
            if (at[2 * g + 2] >= 0)
                groups[g] = Escaped(text.substr(size_t(at[2 * g + 2]), size_t(at[2 * g + 3] - at[2 * g + 2])),
                                    kGroupTextChars);
        std::string inserted = replacement;
        if ((err = SubstituteBackReferences(&inserted, groups)))
            break;
        // Escapes go after the references are expanded, because the backslashes decide which
        // dollar signs are references.
        if (inserted.find('\\') != std::string::npos)
            inserted = UnEscaped(inserted);
        if (text.size() - size_t(at[1] - at[0]) + inserted.size() > size_t(INT32_MAX) - 8) {
            err = mFullErr;
            break;
        }
        text.replace(size_t(at[0]), size_t(at[1] - at[0]), inserted);
        // The text a C string sees ends at the first NUL, which the
        // inserted bytes may hold.
        size_t const nul = inserted.find('\0');
        length = nul != std::string::npos ? size_t(at[0]) + nul : length - size_t(at[1] - at[0]) + inserted.size();
        ++replaced;
        offset = at[0] + int32_t(inserted.size());
        past = offset;
        if (count)
            *count = replaced;
        if (!replaceAll)
            break;
    }
    // Replacements made before an error are still stored, and the error is returned after them.
    // Without any, *input is left alone.
    if (replaced) {
        if (MgErr stored = StoreVar(input, text))
            return stored;
    }
    if (offsetPast)
        *offsetPast = past;
    return err;
}

// s rewritten in place.
template <class Rewriter>
MgErr Rewrite(LStrHandle s, Rewriter rewrite) {
    if (!LHStrLen(s))
        return mgNoErr;
    try {
        return Store(s, rewrite(Text(s)));
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
}

}  // namespace

extern "C" MgErr MatchRegExp(LStrHandle pattern, LStrHandle subject, int32_t caseless, int32_t multiline,
                             int32_t literal, int32_t offset, RegExpOffsetsHandle result) {
    std::vector<int32_t> offsets;
    MgErr err = mgNoErr;
    try {
        std::string const p = Text(pattern);
        // An empty pattern or subject gives an empty array, whereas a search without a match gives
        // an array of -1.
        if (!p.empty() && LHStrLen(subject))
            err = Match(p, subject, caseless, multiline, literal, offset, &offsets);
    } catch (std::bad_alloc const&) {
        err = mFullErr;
    }
    if (err)
        offsets.clear();
    MgErr const stored = StoreOffsets(result, offsets);
    // The match error takes precedence over a failure to store the empty result.
    return err ? err : stored;
}

extern "C" MgErr RegExpReplace(LStrHandle pattern, LStrHandle replacement, LStrHandle* input, int32_t caseless,
                               int32_t multiline, int32_t literal, int32_t offset, int32_t replaceAll, int32_t* count,
                               int32_t* offsetPastReplacement) {
    // Set first, so that the early returns below leave defined values.
    if (count)
        *count = 0;
    if (offsetPastReplacement)
        *offsetPastReplacement = -1;
    if (!input || !LHStrLen(*input))
        return mgNoErr;
    try {
        std::string const p = Text(pattern);
        std::string const r = Text(replacement);
        if (p.empty())
            return r.empty() ? mgNoErr : ReplaceEmptyPattern(r, input, replaceAll);
        return Replace(p, r, input, caseless, multiline, literal, offset, replaceAll, count, offsetPastReplacement);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
}

extern "C" MgErr EscapeRegExp(LStrHandle s) {
    return Rewrite(s, [](std::string const& text) { return Escaped(text, kEscapedChars); });
}

extern "C" MgErr UnEscapeRegExp(LStrHandle s) { return Rewrite(s, UnEscaped); }
