/*
 * Matches each conversion in a format string with the type of the value it takes, and builds a
 * format from the types when none is given. NodeFormat is the entry that chooses between the two.
 * CheckFormatSpecs puts a one-entry cache per thread in front of WalkFormatSpecs, which does the
 * parsing and reports the value at fault. The cache holds only because the outcome depends on
 * nothing but the format bytes, the counts and the type codes.
 */
#include "diagram/format/FormatCheck.h"

#include <cctype>
#include <cstring>

#include "diagram/format/FormatSpecText.h"
#include "diagram/format/FormatTypeCodes.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/descriptor/TDHandles.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "diagram/format/FormatCheck";

using namespace fmtcode;

// Whether the letter suits the type: 1 yes, 0 wrong type, -1 unknown letter.
int32_t LetterSuits(char letter, int32_t code) {
    char const l = LowerLetter(letter);
    // The test for zero is needed because strchr also finds the string's terminator, which would
    // make a zero letter look known.
    if (l && std::strchr("bdefgopux", l))
        return IsNumeric(code) || code == kBoolean;
    if (l == 's')
        return IsTextLike(code) || IsEnum(code) || code == kBoolean;
    // Case matters only here: a time stamp takes capital T alone, while real numbers take either
    // case.
    if (l == 't')
        return (IsNumeric(code) && !IsComplex(code)) || (letter == 'T' && code == kTimeStamp);
    return -1;
}

// The check depends on the format and the values' type codes only; the
// last pair that passed on this thread passes again without a walk.
constexpr int32_t kCachedValues = 16;
constexpr int32_t kCachedFormat = 256;

struct PassedCheck {
    unsigned char format[kCachedFormat];
    // A negative length never reaches the comparison, so -1 keeps a new thread's empty entry from
    // matching.
    int32_t length = -1;
    int32_t count = 0;
    int32_t codes[kCachedValues];
};

// One entry per thread, so it is read and replaced without a lock.
thread_local PassedCheck tPassed;

int32_t WalkFormatSpecs(unsigned char const* format, int32_t length, int32_t count, FormatValueList* values,
                        DSTM const* map);

}  // namespace

int32_t CheckFormatSpecs(unsigned char const* format, int32_t length, int32_t count, FormatValueList* values,
                         DSTM const* map) {
    // Whatever would not fit the fixed arrays is walked each time; 16 values and 256 format bytes
    // are the largest pair that is cached.
    if (count > kCachedValues || length > kCachedFormat || length < 0 || count < 0 || (length > 0 && !format))
        return WalkFormatSpecs(format, length, count, values, map);
    FormatValuePair* const pairs = FormatPairs(values);
    int32_t codes[kCachedValues];
    // The codes are read anew on each call, since the same format may come with values of other
    // types.
    for (int32_t i = 0; i < count; ++i)
        codes[i] = FormatPairTD(map, pairs, i).GetTypeCode();
    PassedCheck& passed = tPassed;
    // Length and count are compared first, so the memcmp calls read only entries that were stored.
    if (passed.length == length && passed.count == count &&
        std::memcmp(passed.codes, codes, sizeof codes[0] * static_cast<size_t>(count)) == 0 &&
        (length == 0 || std::memcmp(passed.format, format, static_cast<size_t>(length)) == 0))
        return 0;
    int32_t const result = WalkFormatSpecs(format, length, count, values, map);
    // Failures are not cached: a repeat has to walk again to set the result word in values.
    if (result == 0) {
        if (length)
            std::memcpy(passed.format, format, static_cast<size_t>(length));
        std::memcpy(passed.codes, codes, sizeof codes[0] * static_cast<size_t>(count));
        passed.length = length;
        passed.count = count;
    }
    return result;
}

namespace {

int32_t WalkFormatSpecs(unsigned char const* format, int32_t length, int32_t count, FormatValueList* values,
                        DSTM const* map) {
    FormatValuePair* const pairs = FormatPairs(values);
    // Number of values taken so far; once a conversion has taken its value, this is that value's
    // 1-based number, which fail reports.
    int32_t counter = 0;
    bool positional = false;
    auto fail = [&](int32_t code) {
        if (values)
            values->result = counter;
        return code;
    };
    FormatSpecifier spec;
    int32_t i = 0;
    while (i < length) {
        unsigned char const c = format[i];
        // Skips the escaped character too, so a percent sign after a backslash starts no
        // conversion. A backslash at the end steps past length and ends the loop.
        if (c == '\\') {
            i += 2;
            continue;
        }
        if (c != '%') {
            ++i;
            continue;
        }
        if (i + 1 < length && format[i + 1] == '%') {
            i += 2;
            continue;
        }
        int32_t sep = 0;
        int32_t next = 0;
        // A decimal separator setting takes no value, so the counter stays.
        if (ReadDecimalSeparatorSpec(format, length, i + 1, &sep, &next)) {
            i = next;
            continue;
        }
        // A specifier that cannot be read ends the walk; if no position was used, values still
        // untaken then give 83.
        if (!ReadFormatSpecifier(format, length, i + 1, true, &spec, &next))
            break;
        // Position 2 sets the counter to 1 and the increment below makes it 2, so pair index 1 is
        // used; a following conversion without a position takes value 3.
        if (spec.position > 0) {
            counter = spec.position - 1;
            positional = true;
        }
        if (++counter > count)
            return kFormatTooManySpecs;
        int32_t const code = FormatPairTD(map, pairs, counter - 1).GetTypeCode();
        if (spec.hasUnit && !HasUnit(code))
            return fail(kFormatBadType);
        int32_t const suits = LetterSuits(spec.letter, code);
        if (suits < 0)
            return fail(kFormatBadLetter);
        if (suits == 0)
            return fail(kFormatBadType);
        i = next;
    }
    // Explicit positions may leave values out on purpose, so the shortage test applies only
    // without them: two plain conversions for three values give 83.
    return !positional && counter < count ? kFormatTooFewSpecs : 0;
}

}  // namespace

int32_t BuildDefaultFormat(FormatValueList* values, DSTM const* map, int32_t count, unsigned char out[256]) {
    FormatValuePair* const pairs = FormatPairs(values);
    out[0] = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t const code = FormatPairTD(map, pairs, i).GetTypeCode();
        char const* s = nullptr;
        // Text, boolean and enum are tested before the numeric case, so they get "%s " whatever
        // IsNumeric says. For numbers, bit 0x10 is masked off before the comparison: 0x13 is
        // tested as 3 and gets "%d ".
        if (IsTextLike(code) || code == kBoolean || IsEnum(code))
            s = "%s ";
        else if (IsNumeric(code))
            s = (code & ~0x10) <= 8 ? "%d " : "%f ";
        else if (code == kTimeStamp)
            s = "%T ";
        if (!s) {
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "unhandled type";
            if (values)
                values->result = i;
            return kFormatBadType;
        }
        // Each entry takes 3 characters, so 85 values fill the 255 exactly and the next one gives
        // 84.
        if (out[0] + 3 > 255)
            return kFormatTooManySpecs;
        // No terminator is copied; the length byte alone marks the end.
        std::memcpy(out + 1 + out[0], s, 3);
        out[0] = static_cast<unsigned char>(out[0] + 3);
    }
    return 0;
}

int32_t NodeFormat(LStrHandle format, int32_t count, FormatValueList* values, DSTM const* map,
                   unsigned char defaults[256], unsigned char const** text, int32_t* length) {
    // The text returned points into the handle or into defaults, not to a copy, so neither may be
    // changed or freed while it is in use.
    if (format && *format && (*format)->cnt > 0) {
        *text = (*format)->str;
        *length = (*format)->cnt;
        return CheckFormatSpecs(*text, *length, count, values, map);
    }
    // A default format needs no check, as it was built from the same types. If building fails,
    // text and length still describe the part built, so the result must be tested first.
    int32_t const check = BuildDefaultFormat(values, map, count, defaults);
    *text = defaults + 1;
    *length = defaults[0];
    return check;
}
