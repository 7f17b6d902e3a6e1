/*
 * Translates PCRE2 compile errors into the engine's own error codes and those codes into message
 * text, and keeps the match and depth limits shared by the whole process. Both translations rest
 * on one table in which a row's position gives the code, so RegExpCompileMessage undoes the sum of
 * RegExpCompileCode without a search. The limits are separate: two atomics that start from the
 * defaults of RegExpLimits, are replaced by SetRegExpLimits and copied out by GetRegExpLimits.
 */
#include <pcre2.h>

#include <atomic>

#include "diagram/format/RegExp.h"

namespace {

constexpr int32_t kNone = 0;

// One row per compile message of the engine's table, in code order from
// -4601, with the PCRE2 error number that stands for it (kNone: none does).
struct CompileRow {
    int32_t pcre2;
    char const* message;
};

// A row's index fixes its code as -4601 - index, so the quantifier order error in row 3 is -4604.
// Adding, dropping or moving a row in the middle renumbers others, which is why a message with no
// PCRE2 counterpart keeps its place with kNone.
constexpr CompileRow kRows[] = {
    {PCRE2_ERROR_END_BACKSLASH, "\\ at end of pattern"},
    {PCRE2_ERROR_END_BACKSLASH_C, "\\c at end of pattern"},
    {PCRE2_ERROR_UNKNOWN_ESCAPE, "unrecognized character follows \\"},
    {PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER, "numbers out of order in {} quantifier"},
    {PCRE2_ERROR_QUANTIFIER_TOO_BIG, "number too big in {} quantifier"},
    {PCRE2_ERROR_MISSING_SQUARE_BRACKET, "missing terminating ] for character class"},
    {PCRE2_ERROR_ESCAPE_INVALID_IN_CLASS, "invalid escape sequence in character class"},
    {PCRE2_ERROR_CLASS_RANGE_ORDER, "range out of order in character class"},
    {PCRE2_ERROR_QUANTIFIER_INVALID, "nothing to repeat"},
    {kNone, "operand of unlimited repeat could match the empty string"},
    {PCRE2_ERROR_INTERNAL_UNEXPECTED_REPEAT, "internal error: unexpected repeat"},
    {PCRE2_ERROR_INVALID_AFTER_PARENS_QUERY, "unrecognized character after (?"},
    {PCRE2_ERROR_POSIX_CLASS_NOT_IN_CLASS, "POSIX named classes are supported only within a class"},
    {PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS, "missing )"},
    {PCRE2_ERROR_BAD_SUBPATTERN_REFERENCE, "reference to non-existent subpattern"},
    {PCRE2_ERROR_NULL_PATTERN, "erroffset passed as NULL"},
    {PCRE2_ERROR_BAD_OPTIONS, "unknown option bit(s) set"},
    {PCRE2_ERROR_MISSING_COMMENT_CLOSING, "missing ) after comment"},
    {PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP, "parentheses nested too deeply"},
    {PCRE2_ERROR_PATTERN_TOO_LARGE, "regular expression too large"},
    {PCRE2_ERROR_HEAP_FAILED, "failed to get memory"},
    {PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS, "unmatched parentheses"},
    {PCRE2_ERROR_INTERNAL_CODE_OVERFLOW, "internal error: code overflow"},
    {PCRE2_ERROR_SUBPATTERN_NAME_EXPECTED, "unrecognized character after (?<"},
    {PCRE2_ERROR_LOOKBEHIND_NOT_FIXED_LENGTH, "lookbehind assertion is not fixed length"},
    {PCRE2_ERROR_MISSING_CONDITION_CLOSING, "malformed number after (?("},
    {PCRE2_ERROR_TOO_MANY_CONDITION_BRANCHES, "conditional group contains more than two branches"},
    {PCRE2_ERROR_CONDITION_ASSERTION_EXPECTED, "assertion expected after (?("},
    {PCRE2_ERROR_PARENS_QUERY_R_MISSING_CLOSING, "(?R or (?digits must be followed by )"},
    {PCRE2_ERROR_UNKNOWN_POSIX_CLASS, "unknown POSIX class name"},
    {PCRE2_ERROR_POSIX_NO_SUPPORT_COLLATING, "POSIX collating elements are not supported"},
    {PCRE2_ERROR_UNICODE_NOT_SUPPORTED, "this version of PCRE is not compiled with PCRE_UTF8 support"},
    {kNone, "spare error"},
    {PCRE2_ERROR_CODE_POINT_TOO_BIG, "character value in \\x{...} sequence is too large"},
    {kNone, "invalid condition (?(0)"},
    {PCRE2_ERROR_LOOKBEHIND_INVALID_BACKSLASH_C, "\\C not allowed in lookbehind assertion"},
    {PCRE2_ERROR_UNSUPPORTED_ESCAPE_SEQUENCE, "PCRE does not support \\L, \\l, \\N, \\P, \\p, \\U, \\u, or \\X"},
    {PCRE2_ERROR_CALLOUT_NUMBER_TOO_BIG, "number after (?C is > 255"},
    {PCRE2_ERROR_MISSING_CALLOUT_CLOSING, "closing ) for (?C expected"},
    {kNone, "recursive call could loop indefinitely"},
    {PCRE2_ERROR_UNRECOGNIZED_AFTER_QUERY_P, "unrecognized character after (?P"},
    {PCRE2_ERROR_MISSING_NAME_TERMINATOR, "syntax error after (?P"},
    {PCRE2_ERROR_DUPLICATE_SUBPATTERN_NAME, "two named groups have the same name"},
    {PCRE2_ERROR_UTF8_ERR1, "invalid UTF-8 string"},
};
constexpr int32_t kRowCount = sizeof kRows / sizeof kRows[0];
// The last row is therefore code -4644. This catches a lost or extra row, but not two rows that
// changed places.
static_assert(kRowCount == 44);

constexpr MgErr kFirstRowCode = -4601;

// PCRE2's UTF-8 errors are negative and run downward from ERR1 to ERR21, so ERR1 is the upper
// bound.
bool IsUtf8Error(int32_t e) { return e <= PCRE2_ERROR_UTF8_ERR1 && e >= PCRE2_ERROR_UTF8_ERR21; }

std::atomic<uint32_t> gMatchLimit{RegExpLimits{}.match};
std::atomic<uint32_t> gDepthLimit{RegExpLimits{}.depth};

}  // namespace

MgErr RegExpCompileCode(int32_t pcre2Error) {
    if (!pcre2Error)
        return mgNoErr;
    // The table has a single row for bad UTF-8, keyed by ERR1, so the whole family is folded onto
    // it before the search.
    if (IsUtf8Error(pcre2Error))
        pcre2Error = PCRE2_ERROR_UTF8_ERR1;
    for (int32_t row = 0; row < kRowCount; ++row)
        if (kRows[row].pcre2 != kNone && kRows[row].pcre2 == pcre2Error)
            return kFirstRowCode - row;
    return kRegExpGeneralErr;
}

char const* RegExpCompileMessage(MgErr code) {
    // -4604 gives -4601 + 4604 = row 3. Codes outside the table and kNone rows, such as -4610,
    // give null, so callers must be ready for it.
    int32_t const row = kFirstRowCode - code;
    return row >= 0 && row < kRowCount && kRows[row].pcre2 != kNone ? kRows[row].message : nullptr;
}

RegExpLimits GetRegExpLimits() {
    RegExpLimits limits;
    // Relaxed order is enough because neither value guards other data. The two loads are
    // independent: a call that overlaps SetRegExpLimits may see one new limit and one old.
    limits.match = gMatchLimit.load(std::memory_order_relaxed);
    limits.depth = gDepthLimit.load(std::memory_order_relaxed);
    return limits;
}

void SetRegExpLimits(RegExpLimits limits) {
    // Zero stands for the default, limit by limit: match 0 with depth 500 restores the default
    // match limit and sets the depth.
    gMatchLimit.store(limits.match ? limits.match : RegExpLimits{}.match, std::memory_order_relaxed);
    gDepthLimit.store(limits.depth ? limits.depth : RegExpLimits{}.depth, std::memory_order_relaxed);
}
