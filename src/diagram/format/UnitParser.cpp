/*
 * Turns a unit text into a UnitConversion: a factor, an offset and a vector of exponents.
 * ParseUnitString resets the result and runs a UnitReader over the text from left to right. Read
 * picks the reader for the next piece by its first character, and terms end in Apply, which folds
 * a row of gUtable into the running result. UnitTable.cpp calls the same code in definition mode
 * to build that table, so a unit with a definition can be used here only once its row has a
 * conversion.
 */
#include "diagram/format/UnitParser.h"

#include <charconv>
#include <cmath>
#include <numbers>

#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "diagram/format/UnitParser";
// Index of "kg" in gUtable; it must follow that row if the base units are reordered.
constexpr int32_t kKilogramSlot = 4;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Operators do not end a word: "m*5" is looked up as one symbol and fails, while "k-m" stays whole
// for FindUnit to split.
bool EndsSymbol(char c) { return IsBlank(c) || c == '^' || c == '/'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// One reading of a unit text.
class UnitReader {
public:
    UnitReader(char const* p, char const* end, UnitConversion* out, bool definitionMode)
        : m_p(p), m_end(end), m_out(out), m_definitionMode(definitionMode) {}

    int16_t Read(int16_t* prefix);
    char const* Position() const { return m_p; }

private:
    void SkipBlanks() {
        while (m_p < m_end && IsBlank(*m_p))
            ++m_p;
    }
    bool OnlyDash() const;
    // After blanks: "pi" (not followed by a letter) or a digit or point.
    bool NumberAhead() const;
    int16_t ReadNumber(double* value);
    int16_t ReadOperator(char op);
    int16_t ReadSlash();
    int16_t ReadTerm(int16_t* prefix);
    int16_t ReadExponent(int32_t* exponent);
    // The unit of the word at [start, wordEnd): its table index (-1 for a
    // placeholder, whose slot goes to *slot) and prefix index.
    int16_t FindUnit(char const* start, char const* wordEnd, int32_t* unit, int32_t* prefixIndex, int32_t* slot);
    int16_t Apply(int32_t unit, int32_t prefixIndex, int32_t slot, int32_t e);

    char const* m_p;
    char const* const m_end;
    UnitConversion* const m_out;
    bool const m_definitionMode;
    // Set by a "/" without a number and cleared by the next term, so in "J/kg K" only kg is
    // divided.
    bool m_denominator = false;
    bool m_firstTerm = true;
};

bool UnitReader::OnlyDash() const {
    char const* p = m_p;
    if (p == m_end || *p != '-')
        return false;
    for (++p; p < m_end; ++p)
        if (!IsBlank(*p))
            return false;
    return true;
}

bool UnitReader::NumberAhead() const {
    char const* p = m_p;
    while (p < m_end && IsBlank(*p))
        ++p;
    if (p == m_end)
        return false;
    // The letter test keeps "pint" a unit. ReadNumber repeats it, and the two must agree.
    if (m_end - p >= 2 && p[0] == 'p' && p[1] == 'i')
        return m_end - p == 2 || !IsLetter(p[2]);
    return IsDigit(*p) || *p == '.';
}

int16_t UnitReader::ReadNumber(double* value) {
    SkipBlanks();
    if (m_p == m_end)
        return kUnitBadNumber;
    if (m_end - m_p >= 2 && m_p[0] == 'p' && m_p[1] == 'i' && (m_end - m_p == 2 || !IsLetter(m_p[2]))) {
        m_p += 2;
        *value = std::numbers::pi;
        return kUnitOK;
    }
    // Digits, a point and digits, an exponent: the run from_chars reads.
    char const* q = m_p;
    int32_t digits = 0;
    for (; q < m_end && IsDigit(*q); ++q)
        ++digits;
    if (q < m_end && *q == '.')
        for (++q; q < m_end && IsDigit(*q); ++q)
            ++digits;
    // from_chars would also take "-5", "inf" or "nan"; asking for a digit first keeps them out.
    if (digits == 0)
        return kUnitBadNumber;
    // An "e" belongs to the number only when digits follow, so "2eV" gives 2 and leaves "eV" as
    // the next term.
    if (q < m_end && (*q == 'e' || *q == 'E')) {
        char const* e = q + 1;
        if (e < m_end && (*e == '+' || *e == '-'))
            ++e;
        if (e < m_end && IsDigit(*e)) {
            while (e < m_end && IsDigit(*e))
                ++e;
            q = e;
        }
    }
    auto const [stop, ec] = std::from_chars(m_p, q, *value);
    if (ec == std::errc::invalid_argument)
        return kUnitBadNumber;
    if (ec == std::errc::result_out_of_range)
        *value = HUGE_VAL;
    m_p = stop == m_p ? q : stop;
    return kUnitOK;
}

int16_t UnitReader::ReadOperator(char op) {
    if (!m_definitionMode || m_denominator)
        return kUnitNotAllowed;
    ++m_p;
    double n = 0;
    if (int16_t err = ReadNumber(&n))
        return err;
    // The result means base = (value + offset) * factor, so a number added later is divided by the
    // factor gathered so far. In "- 32 * 5 / 9 degC" the offset becomes -32 while the factor is
    // still 1, and then the factor becomes 5 / 9.
    if (op == '*')
        m_out->factor *= n;
    else if (op == '+')
        m_out->offset += n / m_out->factor;
    else
        m_out->offset -= n / m_out->factor;
    return kUnitOK;
}

int16_t UnitReader::ReadSlash() {
    if (m_denominator)
        return kUnitUnknown;
    ++m_p;
    // A number divides the factor at once, as in "/ 1000 kg"; otherwise the slash waits for the
    // next unit.
    if (!NumberAhead()) {
        m_denominator = true;
        return kUnitOK;
    }
    if (!m_definitionMode)
        return kUnitNotAllowed;
    double n = 0;
    if (int16_t err = ReadNumber(&n))
        return err;
    m_out->factor /= n;
    return kUnitOK;
}

int16_t UnitReader::FindUnit(char const* start, char const* wordEnd, int32_t* unit, int32_t* prefixIndex,
                             int32_t* slot) {
    int32_t const length = static_cast<int32_t>(wordEnd - start);
    *prefixIndex = 0;
    if (*start == '$') {
        int32_t n = 0;
        char const* q = start + 1;
        // Stopping once n reaches 10 keeps it small however many digits follow: "$12" ends with n
        // = 12, "$123" with a digit left over, and both are refused.
        for (; q < wordEnd && IsDigit(*q) && n < 10; ++q)
            n = n * 10 + (*q - '0');
        if (q != wordEnd || q == start + 1 || n < 1 || n > 9)
            return kUnitBadPlaceholder;
        *unit = -1;
        *slot = -n;
        return kUnitOK;
    }
    // The whole word goes before any split, so "min" is 60 s and not a thousandth of "in".
    if ((*unit = FindUnitSymbol(start, length)) >= 0)
        return kUnitOK;
    // Runs from the last prefix down, which tries "da" before "d"; index 0 is the empty prefix and
    // is left out.
    for (int32_t i = kPrefixCount - 1; i >= 1; --i) {
        char const* const p = gPrefixStr[i];
        int32_t const n = static_cast<int32_t>(std::char_traits<char>::length(p));
        if (n >= length || std::char_traits<char>::compare(start, p, static_cast<size_t>(n)) != 0)
            continue;
        char const* rest = start + n;
        // With nothing after the hyphen the length is 0, which FindUnitSymbol refuses.
        if (*rest == '-')
            ++rest;
        if ((*unit = FindUnitSymbol(rest, static_cast<int32_t>(wordEnd - rest))) >= 0) {
            *prefixIndex = i;
            return kUnitOK;
        }
    }
    return kUnitUnknown;
}

int16_t UnitReader::ReadExponent(int32_t* exponent) {
    *exponent = 1;
    if (m_p == m_end || *m_p != '^')
        return kUnitOK;
    ++m_p;
    char const* q = m_p;
    if (q < m_end && (*q == '-' || *q == '+'))
        ++q;
    if (q == m_end || !IsDigit(*q))
        return kUnitNoExponent;
    int32_t value = 0;
    // from_chars reads a minus but no plus, so a plus is stepped over; the digit test above has
    // already refused "^+-2".
    auto const [stop, ec] = std::from_chars(*m_p == '+' ? m_p + 1 : m_p, m_end, value);
    if (ec != std::errc{} || value < INT16_MIN || value > INT16_MAX)
        return kUnitNoExponent;
    m_p = stop;
    *exponent = value;
    return kUnitOK;
}

int16_t UnitReader::Apply(int32_t unit, int32_t prefixIndex, int32_t slot, int32_t e) {
    // The power covers the prefix too: "cm^2" gives 10^(-2 * 2) = 1e-4.
    if (prefixIndex)
        m_out->factor *= std::pow(10.0, static_cast<double>(gDecade[prefixIndex]) * e);
    if (unit < 0) {
        m_out->units.Add(slot, e);
        return kUnitOK;
    }
    UnitRecord const& record = gUtable[unit];
    if (!record.definition) {
        // "kg" already holds a prefix, so "mkg" is refused, while "mg" goes through the row of
        // "g".
        if (prefixIndex && unit == kKilogramSlot)
            return kUnitUnknown;
        m_out->units.Add(unit, e);
        return kUnitOK;
    }
    UnitConversion const* const cvt = record.conversion;
    if (!cvt) {
        // Only a definition naming a unit defined after it; the table is
        // the engine's own, so that is corruption.
        if (m_definitionMode)
            DebugStream(kModule, __LINE__, _rcsid_, kDAbort) << "bad (fwd) reference in gUtable";
        return kUnitUnknown;
    }
    if (prefixIndex && cvt->units.IsEmpty())
        return kUnitUnknown;
    // A unit with an offset cannot be squared or divided by: "degC^2" and "J/degC", where e is -1,
    // both end here.
    if (cvt->offset != 0 && e != 1)
        return kUnitOffsetPower;
    // Must run before the factor changes, because the unit's own offset is scaled by the factor in
    // front of it. For degF this gives -32 + 273.15 / (5 / 9) = 459.67.
    m_out->offset += cvt->offset / m_out->factor;
    m_out->factor *= std::pow(cvt->factor, e);
    m_out->units.AddScaled(cvt->units, e);
    return kUnitOK;
}

int16_t UnitReader::ReadTerm(int16_t* prefix) {
    char const* const start = m_p;
    while (m_p < m_end && !EndsSymbol(*m_p))
        ++m_p;
    int32_t unit = -1;
    int32_t prefixIndex = 0;
    int32_t slot = 0;
    if (int16_t err = FindUnit(start, m_p, &unit, &prefixIndex, &slot)) {
        // Leaves the caller's cursor at the start of the word that was not found.
        m_p = start;
        return err;
    }
    int32_t e = 1;
    if (int16_t err = ReadExponent(&e))
        return err;
    if (m_p < m_end && !IsBlank(*m_p) && *m_p != '/')
        return kUnitUnknown;
    if (m_firstTerm) {
        m_firstTerm = false;
        // "km/h" gives 3 from its first term; "km^2" and "/km" give kNoPrefix.
        if (prefix)
            *prefix = !m_definitionMode && !m_denominator && e == 1 ? gDecade[prefixIndex] : kNoPrefix;
    }
    if (m_denominator) {
        e = -e;
        m_denominator = false;
    }
    return Apply(unit, prefixIndex, slot, e);
}

int16_t UnitReader::Read(int16_t* prefix) {
    SkipBlanks();
    // Without this test a lone "-" would reach ReadOperator and fail; here it means no unit.
    if (OnlyDash()) {
        m_p = m_end;
        return kUnitOK;
    }
    // Each pass moves m_p forward or returns, so the loop ends. Empty text passes as no unit,
    // while "m/" fails because its slash still waits for a term.
    for (;;) {
        SkipBlanks();
        if (m_p == m_end)
            return m_denominator ? kUnitUnexpectedEnd : kUnitOK;
        char const c = *m_p;
        int16_t const err = c == '*' || c == '+' || c == '-' ? ReadOperator(c) : c == '/' ? ReadSlash() : ReadTerm(prefix);
        if (err)
            return err;
    }
}

}  // namespace

// After an error *out may hold the terms read so far, so callers must go by the result.
int16_t ParseUnitString(char const** cursor, char const* end, UnitConversion* out, bool definitionMode,
                        int16_t* prefix) {
    if (prefix)
        *prefix = kNoPrefix;
    if (!cursor || !*cursor || !out || end < *cursor)
        return kUnitUnexpectedEnd;
    *out = UnitConversion{};
    UnitReader reader(*cursor, end, out, definitionMode);
    int16_t const err = reader.Read(prefix);
    *cursor = reader.Position();
    return err;
}

int32_t UnitTextToConversion(char const* text, int32_t length, double* offset, double* factor,
                             TDRUnits const& expected, int16_t* prefix) {
    UnitConversion cvt;
    char const* cursor = text;
    // For "km/h" the factor is 1000 / 3600, so a base value of 10 m/s becomes 36. The units are
    // compared after parsing, so *prefix may be set even when the result is 0.
    bool const ok = text && length >= 0 && ParseUnitString(&cursor, text + length, &cvt, false, prefix) == kUnitOK &&
                    cvt.units.Equals(expected);
    if (offset)
        *offset = ok ? cvt.offset : 0;
    if (factor)
        *factor = ok ? cvt.factor : 0;
    return ok ? 1 : 0;
}
