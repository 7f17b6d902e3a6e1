// Numbers as text by numeric display code, and integers as digits.

#include "manager/format/NumText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "manager/numeric/FloatClassify.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"
#include "manager/text/StringSupport.h"
#include "manager/text/ZbString.h"

// Turns numeric values into text in a caller's buffer, choosing the layout from a display code.
// NumToTextByType checks its arguments, wraps the buffer in a TextOut and hands over to
// NumToTextExt, which dispatches on the code's family to the integer, real, scaled or complex
// writers. Those append to the same TextOut and write "." as the separator; the caller's separator
// is put in and a cut text is reported once they have returned. Scaled texts are made by writing
// an exponential text into a scratch buffer, parsing it and regrouping its digits. The NumToStr
// overloads are a separate layer that makes plain digits, and the display writers use them for
// integers.
static const char _rcsid_[] = "";

extern "C" {

// The order matters, because PrefixIndexOfPower computes an index instead of searching: 0 is no
// prefix, 1 to 8 are the powers -24 to -3 and 9 to 16 the powers 3 to 24, in steps of 3. The last
// four entries are not multiples of 3 and lie outside that formula.
char const* const gEngPrefixStr[kEngPrefixCount] = {"",  "y", "z", "a", "f", "p", "n", "u", "m", "k", "M",
                                                     "G", "T", "P", "E", "Z", "Y", "c", "d", "da", "h"};
// Parallel to gEngPrefixStr: an entry added or moved in one must be added or moved in the other.
int32_t const gEngPrefixExp[kEngPrefixCount] = {0,  -24, -21, -18, -15, -12, -9, -6, -3, 3, 6,
                                                9, 12,  15,  18,  21,  24,  -2, -1, 1,  2};
// Indexed directly by base. NumToStrImpl adds room for the NUL and a sign itself, so the entries
// count digits only.
int32_t const gBuffSize32[17] = {0, 0, 32, 0, 0, 0, 0, 0, 12, 0, 12, 0, 0, 0, 0, 0, 8};
int32_t const gBuffSize64[17] = {0, 0, 64, 0, 0, 0, 0, 0, 24, 0, 20, 0, 0, 0, 0, 0, 16};

}  // extern "C"

namespace {

constexpr char kFile[] = "manager/NumText";
constexpr char kDigits[] = "0123456789ABCDEF";

// Room for any intermediate text of the SI and engineering writers and for
// the digits of a 64-bit integer.
constexpr int32_t kScratch = 128;

// A text built inside a caller's buffer: nothing is stored past the capacity,
// the text is always NUL-terminated, and a text that did not fit is marked.
class TextOut {
public:
    // Stores a NUL at once, so the capacity must be at least 1; NumToTextByType checks this before
    // it builds one.
    TextOut(char* buffer, int32_t capacity) : m_buf(buffer), m_cap(capacity) { m_buf[0] = 0; }

    char* Data() const { return m_buf; }
    int32_t Length() const { return m_len; }
    bool Cut() const { return m_cut; }
    char* Tail() const { return m_buf + m_len; }
    // Leaves out the byte kept for the NUL. Code that writes directly at Tail() therefore passes
    // Room() + 1 as its buffer size.
    int32_t Room() const { return m_cap - 1 - m_len; }

    void Put(char c) {
        if (Room() < 1) {
            m_cut = true;
            return;
        }
        m_buf[m_len++] = c;
        m_buf[m_len] = 0;
    }
    // Stores the part that fits and marks the cut: with n = 5 and Room() = 3, three characters go
    // in and the text is marked.
    void Put(char const* s, int32_t n) {
        int32_t const k = std::min(n, Room());
        std::memcpy(Tail(), s, size_t(k));
        m_len += k;
        m_buf[m_len] = 0;
        m_cut |= k < n;
    }
    void Put(char const* s) { Put(s, int32_t(std::strlen(s))); }
    void PutZeros(int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            Put('0');
    }
    void PutDecimal(int32_t v);

    // Takes over n bytes that a snprintf-style writer put at Tail(), which
    // reported a full length of full.
    void Took(int32_t full) {
        // A negative length, as snprintf-style writers return on failure, counts as nothing
        // written; a length above Room() means that the writer cut its text.
        int32_t const k = std::clamp(full, 0, Room());
        m_len += k;
        m_buf[m_len] = 0;
        m_cut |= full > k;
    }
    void MarkCut() { m_cut = true; }
    void Truncate(int32_t len) {
        m_len = len;
        m_buf[m_len] = 0;
    }
    // Removes one character. The move takes m_len - at bytes, which includes the NUL.
    void Erase(int32_t at) {
        std::memmove(m_buf + at, m_buf + at + 1, size_t(m_len - at));
        --m_len;
    }

private:
    char* m_buf;
    int32_t m_cap;
    int32_t m_len = 0;
    bool m_cut = false;
};

// The digits of v from the least significant end; the base is a constant so
// that no digit costs a division.
template <unsigned kBase, typename U>
int32_t DigitsInBase(U v, char* rev) {
    int32_t n = 0;
    // The test comes after the first digit so that 0 gives "0" and not an empty text.
    do {
        rev[n++] = kDigits[v % kBase];
        v /= kBase;
    } while (v);
    return n;
}

// Bases 2, 8, 10 and 16.
template <typename U>
int32_t UnsignedDigits(U v, int32_t base, char* rev) {
    switch (base) {
        case 2: return DigitsInBase<2>(v, rev);
        case 8: return DigitsInBase<8>(v, rev);
        case 16: return DigitsInBase<16>(v, rev);
        default: return DigitsInBase<10>(v, rev);
    }
}

void TextOut::PutDecimal(int32_t v) {
    char rev[12];
    // The negation is done in unsigned arithmetic because the smallest int32_t has no positive
    // counterpart.
    uint32_t const mag = v < 0 ? 0u - uint32_t(v) : uint32_t(v);
    if (v < 0)
        Put('-');
    for (int32_t n = UnsignedDigits(mag, 10, rev); n > 0; --n)
        Put(rev[n - 1]);
}

bool IsBaseOfNumToStr(int32_t base) { return base == 2 || base == 8 || base == 10 || base == 16; }

// A shortfall clears the complete flag, or is to be reported when there is none.
bool ReportShortfall(uint8_t* complete) {
    // True tells the caller to report the shortfall itself; with a flag to clear, the report is
    // left to whoever passed the flag.
    if (!complete)
        return true;
    *complete = 0;
    return false;
}

// Makes the digits in reverse in rev, works out how many fit, then copies them out most
// significant first. The sign is decided after the digits, so digits take precedence over it: -123
// in 4 bytes gives "123" and counts as a shortfall.
template <typename U>
int32_t NumToStrImpl(U magnitude, bool negative, char* buffer, int32_t length, int32_t base, uint8_t* complete,
                     int32_t const (&capacity)[17]) {
    if (complete)
        *complete = 1;
    if (!buffer || length < 2) {
        if (ReportShortfall(complete))
            DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal)
                << "NumToStr requires at least 2 bytes in the input buffer.";
        if (buffer && length == 1)
            buffer[0] = 0;
        return 0;
    }
    bool const known = IsBaseOfNumToStr(base);
    // 64 is the longest case, a 64-bit value in base 2.
    char rev[64];
    int32_t n = known ? UnsignedDigits(magnitude, base, rev) : 0;
    // The field is the smaller of what the base can need and what the caller gave, NUL included.
    // An unknown base has capacity 0 and no digits, so it ends as an empty text and a shortfall.
    int32_t const field = std::min((known ? capacity[base] : 0) + 1 + (negative ? 1 : 0), length);
    int32_t const room = field - 1;
    bool const allDigits = known && n <= room;
    if (!allDigits) {
        if (ReportShortfall(complete))
            DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal)
                << "Incomplete conversion in NumToStr: buffer provided was not large enough to represent the number "
                   "in base "
                << base << ".";
        // rev starts at the least significant digit, so shortening n drops the leading ones: 12345
        // with room for 3 becomes "345".
        n = std::min(n, room);
    }
    bool const sign = negative && n < room;
    if (negative && allDigits && !sign && ReportShortfall(complete))
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "Unable to include sign in NumToStr: buffer too small.";
    int32_t len = 0;
    if (sign)
        buffer[len++] = '-';
    // The least significant digits when they do not all fit.
    while (n > 0)
        buffer[len++] = rev[--n];
    buffer[len] = 0;
    return len;
}

template <typename S>
int32_t SignedNumToStr(S value, char* buffer, int32_t length, int32_t base, uint8_t* complete,
                       int32_t const (&capacity)[17]) {
    using U = std::make_unsigned_t<S>;
    // Only base 10 shows a minus. In the other bases a negative value appears as its two's
    // complement bits, so int32_t -1 in base 16 is "FFFFFFFF".
    bool const negative = value < 0 && base == 10;
    // Subtracting from zero in the unsigned type gives the right magnitude for the smallest value
    // too, where negating the signed one would overflow.
    U const magnitude = negative ? U(0) - U(value) : U(value);
    return NumToStrImpl(magnitude, negative, buffer, length, base, complete, capacity);
}

// ---------------------------------------------------------------------------
// Reading values by type code.

bool IsComplexType(int32_t type) { return type >= kNumComplexSingle && type <= kNumComplexExtended; }
bool IsFloatType(int32_t type) { return type >= kNumSingle && type <= kNumExtended; }

// Integer types widened by their signedness.
int64_t IntegerValue(int32_t type, void const* value) {
    // Any type not listed is read as 8 bytes, so callers must have made sure that the type is an
    // integer one.
    switch (type) {
        case kNumInt8: return zb::LoadNative<int8_t>(value);
        case kNumInt16: return zb::LoadNative<int16_t>(value);
        case kNumInt32: return zb::LoadNative<int32_t>(value);
        case kNumUInt8: return zb::LoadNative<uint8_t>(value);
        case kNumUInt16: return zb::LoadNative<uint16_t>(value);
        case kNumUInt32: return zb::LoadNative<uint32_t>(value);
        default: return zb::LoadNative<int64_t>(value);
    }
}

// Integer types by their bits, zero-extended.
uint64_t IntegerBits(int32_t type, void const* value) {
    // IntegerValue sign-extends the signed types, so the widened bits are masked back to the
    // type's width: int8_t -1 becomes 0xFF, not sixteen F digits.
    uint64_t const v = uint64_t(IntegerValue(type, value));
    switch (type) {
        case kNumInt8:
        case kNumUInt8: return v & 0xFF;
        case kNumInt16:
        case kNumUInt16: return v & 0xFFFF;
        case kNumInt32:
        case kNumUInt32: return v & 0xFFFFFFFF;
        default: return v;
    }
}

// T must be the C++ type that toType stands for, since ConvertNum writes the result straight into
// out.
template <typename T>
T Converted(int32_t type, void const* value, int32_t toType) {
    T out{};
    ConvertNum(type, value, toType, &out);
    return out;
}

double AsDouble(int32_t type, void const* value) { return Converted<double>(type, value, kNumDouble); }

// ---------------------------------------------------------------------------
// Fixed and exponential texts.

// After every "e" or "E" of text[from..], the zeros after the sign go, one digit stays.
void StripExponentZeros(TextOut& out, int32_t from) {
    // "1.5E+02" becomes "1.5E+2" and "1E+00" becomes "1E+0": the scan for zeros stops while a
    // digit still follows. Starting at from leaves earlier text in the buffer, such as the first
    // part of a complex value, alone.
    char* s = out.Data();
    int32_t len = out.Length();
    for (int32_t i = from; i < len; ++i) {
        if (s[i] != 'e' && s[i] != 'E')
            continue;
        int32_t d = i + 1;
        if (d < len && (s[d] == '+' || s[d] == '-'))
            ++d;
        int32_t z = d;
        while (z + 1 < len && s[z] == '0' && IsDigit(s[z + 1]))
            ++z;
        if (z > d) {
            // The extra byte moves the NUL along with the tail.
            std::memmove(s + d, s + z, size_t(len - z + 1));
            len -= z - d;
        }
    }
    out.Truncate(len);
}

// Expects a class other than kFloatOrdinary; whatever is neither NaN nor negative infinity comes
// out as "Inf".
char const* SpecialText(int32_t cls) {
    return cls == kFloatNaN ? "NaN" : cls == kFloatNegInf ? "-Inf" : "Inf";
}

// The digit-string rule of 64-bit integers under a fixed (family 0) or
// exponential (family 1) code.
void PutInt64Digits(TextOut& out, int32_t type, void const* value, int32_t code) {
    // Works on the decimal digits instead of going through a double, which cannot hold every
    // integer above 2^53 exactly. The sign is split off first, so rounding works on the magnitude.
    char text[kScratch];
    int32_t len = type == kNumUInt64 ? NumToStr(uint64_t(IntegerValue(type, value)), text, kScratch, 10, nullptr)
                                     : NumToStr(IntegerValue(type, value), text, kScratch, 10, nullptr);
    char const* d = text;
    if (*d == '-') {
        out.Put('-');
        ++d;
        --len;
    }
    // An integer has no fraction, so a fixed code just appends zeros: 5 under code -2 is "5.00".
    if (code <= 0) {
        out.Put(d, len);
        if (code < 0) {
            out.Put('.');
            out.PutZeros(-code);
        }
        return;
    }
    // Under an exponential code the code equals the number of significant digits, one before the
    // separator and code - 1 after it. Short numbers are padded with zeros.
    int32_t const c = code;
    char kept[kScratch];
    int32_t exponent = len - 1;
    for (int32_t i = 0; i < c; ++i)
        kept[i] = i < len ? d[i] : '0';
    // Rounds half up on the first dropped digit, carrying through nines. With code 3, 12995 keeps
    // "129", and the next digit 9 makes that "130", giving "1.30E+4".
    if (len > c && d[c] >= '5') {
        int32_t i = c - 1;
        while (i >= 0 && kept[i] == '9')
            kept[i--] = '0';
        if (i >= 0) {
            ++kept[i];
        } else {
            // The carry ran off the front, so the kept digits are now all zeros: 9996 with code 3
            // goes from "999" to "100" and the exponent from 3 to 4, giving "1.00E+4".
            kept[0] = '1';
            ++exponent;
        }
    }
    out.Put(kept[0]);
    if (c > 1) {
        out.Put('.');
        out.Put(kept + 1, c - 1);
    }
    // The exponent is the digit count less one, possibly plus a carry, so it is never negative and
    // the plus can be fixed.
    out.Put("E+");
    out.PutDecimal(exponent);
}

// A real value (integer or float type) under a code of family 0 or 1.
void PutReal(TextOut& out, int32_t type, void const* value, int32_t code) {
    // 64-bit integers leave here before the conversion to double below, which could change their
    // last digits.
    if (type == kNumInt64 || type == kNumUInt64) {
        PutInt64Digits(out, type, value, code);
        return;
    }
    bool const exponential = code > 0;
    int32_t const precision = exponential ? code - 1 : -code;
    double d;
    if (IsFloatType(type)) {
        int32_t const cls = ClassifyFloatNumber(value, type);
        if (cls != kFloatOrdinary) {
            out.Put(SpecialText(cls));
            return;
        }
        d = type == kNumSingle ? double(zb::LoadNative<float>(value)) : zb::LoadNative<double>(value);
        // The minus of a negative zero is written by hand and the value made a positive zero, so
        // the formatter cannot add a second sign.
        if (gFixNegZero && d == 0 && std::signbit(d)) {
            out.Put('-');
            d = 0;
        }
    } else {
        d = double(IntegerValue(type, value));
    }
    int32_t const start = out.Length();
    // The full length reported by DoubleToText goes through Took, which marks the text as cut if
    // it did not fit.
    out.Took(DoubleToText(out.Tail(), size_t(out.Room() + 1), precision, &d, exponential ? 1 : 0));
    StripExponentZeros(out, start);
}

// The rough number of digits of a finite part.
int32_t DigitCount(double x) { return x == 0 ? 1 : int32_t(std::fabs(std::trunc(std::log10(std::fabs(x))))); }

// Whether the fixed text of the value takes at most limit characters (roughly).
bool NumberFitsFixed(int32_t type, void const* value, int32_t limit) {
    // An estimate made without writing the text. NaN and the infinities are handled before
    // DigitCount, which needs a finite value for its logarithm.
    if (!value)
        return true;
    double part[2] = {0, 0};
    bool const complex = IsComplexType(type);
    if (complex)
        ConvertNum(type, value, kNumComplexDouble, part);
    else
        part[0] = AsDouble(type, value);
    bool nan = false;
    bool inf = false;
    for (double x : part) {
        nan |= std::isnan(x);
        inf |= std::isinf(x);
    }
    if (nan || inf)
        return limit > 2 && !(inf && type == kNumExtended);
    int32_t count = 0;
    if (complex) {
        // The fixed allowance stands for the characters that join the two parts, such as the
        // space, the sign and " i".
        count = (part[1] < 0 ? 5 : 4) + DigitCount(part[1]);
    }
    count += (part[0] < 0 ? 1 : 0) + DigitCount(part[0]);
    return count <= limit;
}

// The code of family 0 or 1 that a fixed, second-family fixed or exponential
// code comes to for this value and buffer.
int32_t FixedOrExponential(int32_t type, void const* value, int32_t code, int32_t bufferLength) {
    // Ends after a few rounds at most: a code that is neither fixed nor exponential becomes -2,
    // which is a fixed code, and a fixed code returns or turns into an exponential one, which
    // returns on the next round.
    for (;;) {
        KCode const k = KCode(code);
        int32_t const family = KCodeClass(&k);
        if (family == kKCodeExp)
            return code;
        // Values of no family count as family 0 but are no fixed code either.
        if (family != kKCodeFixed || code < -63 || code > 0) {
            DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Bad KCode:" << code << " in NumToTextExt";
            code = -2;
            continue;
        }
        int32_t const p = -code;
        // Sets aside the decimals and 3 more characters. With code -2 and a 10-byte buffer the
        // limit is 5: 42 stays fixed, while 1000000 counts 6 digits and moves to code 3, giving
        // "1.00E+6".
        if (NumberFitsFixed(type, value, bufferLength - p - 3))
            return code;
        // Code p + 1 is the exponential code with the same p decimals; 63 is the last code of that
        // family.
        code = std::min(p + 1, 63);
    }
}

// ---------------------------------------------------------------------------
// SI and engineering texts.

// Index of the SI prefix of a power that is a multiple of 3 within -24..24.
int32_t PrefixIndexOfPower(int32_t power) { return power < 0 ? (power + 27) / 3 : power == 0 ? 0 : power / 3 + 8; }

// An exponential text taken apart, so that PutScaled can place the separator after one, two or
// three digits without doing arithmetic on the value.
struct ExpText {
    bool negative = false;
    char digits[kScratch];  // mantissa digits, the decimal point left out
    int32_t count = 0;
    char letter = 'E';
    int32_t exponent = 0;
};

// Splits an exponential text "-d.dddE+x"; false when it has no exponent.
bool ParseExpText(char const* s, ExpText& t) {
    t = ExpText{};
    if (*s == '-') {
        t.negative = true;
        ++s;
    }
    for (; *s && *s != 'E' && *s != 'e'; ++s)
        if (IsDigit(*s) && t.count < kScratch)
            t.digits[t.count++] = *s;
    // Texts such as "NaN" or "Inf" end here, as does a mantissa without digits.
    if (!*s || t.count == 0)
        return false;
    t.letter = *s++;
    bool const negExp = *s == '-';
    if (*s == '+' || *s == '-')
        ++s;
    for (; IsDigit(*s); ++s)
        t.exponent = t.exponent * 10 + (*s - '0');
    if (negExp)
        t.exponent = -t.exponent;
    return true;
}

// The real value in exponential form with code, parsed; false when the text
// has no exponent.
bool ExponentialOf(int32_t type, void const* value, int32_t code, ExpText& t) {
    char text[kScratch];
    TextOut tmp(text, kScratch);
    // 63 is the highest exponential code, so a larger request yields fewer digits than asked for;
    // PutScaled fills the missing places with zeros.
    PutReal(tmp, type, value, std::min(code, 63));
    return ParseExpText(text, t);
}

// The % operator keeps the sign of its left side, so the result is shifted into 0..2: for -4 it is
// 2, since -4 = -6 + 2.
int32_t Mod3(int32_t e) { return ((e % 3) + 3) % 3; }

// A real value with p digits after the separator and an exponent that is a
// multiple of 3, written as a power (engineering) or an SI prefix.
void PutScaled(TextOut& out, int32_t type, void const* value, int32_t p, bool si, int32_t* state) {
    // This state value asks for no prefix. Dropping the pointer makes the power appear in the text
    // and leaves the caller's value as it is.
    if (state && *state == kNoPrefixExponent) {
        si = false;
        state = nullptr;
    }
    if (IsFloatType(type)) {
        int32_t const cls = ClassifyFloatNumber(value, type);
        if (cls != kFloatOrdinary) {
            out.Put(SpecialText(cls));
            return;
        }
    }
    int32_t const shift = state ? *state : 0;
    ExpText t;
    // Code p + 3 gives p + 3 significant digits, which is exact for three digits before the
    // separator. The exponent found tells whether fewer are needed.
    if (!ExponentialOf(type, value, p + 3, t)) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Bad result from NumToText recursion 1.";
        PutReal(out, type, value, std::min(p + 3, 63));
        return;
    }
    int32_t e = t.exponent + shift;
    int32_t r = Mod3(e);
    // With one or two digits before the separator, the value is formatted again with fewer digits
    // instead of trimming the first text, so it is rounded only once. 12340 with p = 2 has
    // exponent 4 and remainder 1, so it is rewritten with 4 digits as "1.234E+4" and shown as
    // "12.34" with "k" or "E+3".
    if (r != 2) {
        if (!ExponentialOf(type, value, p + 1 + (r != 0 ? 1 : 0), t)) {
            DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Bad result from NumToText recursion 2.";
            PutReal(out, type, value, std::min(p + 3, 63));
            return;
        }
        // Rounding to fewer digits can raise the exponent, so both numbers are worked out again.
        // 99.96 with p = 1 reads 9.996E+1 at first and 1.00E+2 the second time; the remainder goes
        // from 1 to 2 and the text is "100.0".
        e = t.exponent + shift;
        r = Mod3(e);
    }
    int32_t const power = e - r;
    bool const inSIRange = power >= -24 && power <= 24;
    if (si && !inSIRange)
        si = false;
    if (t.negative)
        out.Put('-');
    // Places beyond the parsed digits read as zero, which covers both the extra place gained by a
    // carry and the limit of 63 on the code.
    auto digit = [&](int32_t i) { return i < t.count ? t.digits[i] : '0'; };
    for (int32_t i = 0; i <= r; ++i)
        out.Put(digit(i));
    if (p > 0) {
        out.Put('.');
        for (int32_t i = 0; i < p; ++i)
            out.Put(digit(r + 1 + i));
    }
    // The power goes to the caller instead of into the text. With a state of 3, the value 5000 has
    // the total exponent 6: the text shows 5 and the state becomes 6.
    if (state && inSIRange) {
        *state = power;
        return;
    }
    // Past the prefixes the exponent carries the given power too: the
    // caller's label keeps no prefix.
    if (state)
        *state = 0;
    if (si) {
        // Power -3 gives index 8, "m"; power 3 gives index 9, "k"; power 0 gives the empty prefix.
        // The range check above keeps the index within 0 to 16.
        out.Put(gEngPrefixStr[PrefixIndexOfPower(power)]);
        return;
    }
    out.Put(t.letter);
    out.Put(power < 0 ? '-' : '+');
    out.PutDecimal(power < 0 ? -power : power);
}

// ---------------------------------------------------------------------------
// Complex texts.

struct Part {
    int32_t type;
    void const* value;
};

// How each part of a complex value is written.
struct PartWriter {
    int32_t code;     // family 0 or 1, or the precision of an SI or engineering code
    int32_t scaled;   // 0 fixed or exponential, kKCodeSI or kKCodeEng
    // A null state is allowed; fixed and exponential parts ignore it altogether.
    void Write(TextOut& out, Part part, int32_t* state) const {
        if (scaled)
            PutScaled(out, part.type, part.value, code, scaled == kKCodeSI, state);
        else
            PutReal(out, part.type, part.value, code);
    }
};

// Writes "re +im i", or "r arg a" for polar values. Both rectangular parts start from the same
// incoming power, because one label has to serve the pair.
void PutComplexParts(TextOut& out, Part re, Part im, bool polar, PartWriter const& w, int32_t* state) {
    int32_t const start = out.Length();
    int32_t const saved = state ? *state : 0;
    w.Write(out, re, state);
    out.Put(' ');
    if (polar) {
        out.Put("arg ");
        w.Write(out, im, state);
        return;
    }
    int32_t const plus = out.Length();
    out.Put('+');
    // A copy, so that the power stored by the real part neither shifts the imaginary part nor is
    // overwritten before the two are compared.
    int32_t imState = saved;
    w.Write(out, im, state ? &imState : nullptr);
    // The plus is written before the sign of the part is known and removed if the part brings its
    // own minus: "1 +-2 i" becomes "1 -2 i".
    if (out.Length() > plus + 1 && out.Data()[plus + 1] == '-')
        out.Erase(plus);
    out.Put(" i");
    // The parts came to different powers, as with 5000 and 2, so no single label fits. The text is
    // thrown away, the caller's power restored, and both parts are written again with their own
    // prefix or exponent. The null state keeps this from happening twice.
    if (state && imState != *state) {
        *state = saved;
        out.Truncate(start);
        PutComplexParts(out, re, im, polar, w, nullptr);
    }
}

void PutComplex(TextOut& out, int32_t type, void const* value, int32_t code, int32_t bufferLength, int32_t* state) {
    // Relies on each complex type code being 3 above the code of its part type, and on the real
    // part coming first in memory.
    int32_t const partType = type - 3;
    int32_t const partSize = GetNumSize(partType);
    Part re{partType, value};
    Part im{partType, static_cast<char const*>(value) + partSize};
    KCode const k = KCode(code);
    int32_t const family = KCodeClass(&k);
    if (family == kKCodeSI || family == kKCodeEng) {
        // For scaled parts the writer takes the precision, not the display code.
        PutComplexParts(out, re, im, false, PartWriter{KCodePrecision(&k), family}, state);
        return;
    }
    double polar[2];
    // For complex values the second fixed family means magnitude and angle in radians. Code -98
    // has precision 2, so 3 + 4i becomes "5.00 arg 0.93".
    bool const isPolar = family == kKCodeFixedAlt;
    if (isPolar) {
        double rect[2];
        ConvertNum(type, value, kNumComplexDouble, rect);
        polar[0] = std::sqrt(rect[0] * rect[0] + rect[1] * rect[1]);
        // The angle of zero is set to 0 explicitly, because atan2 can give pi when the zeros are
        // signed.
        polar[1] = (rect[0] == 0 && rect[1] == 0) ? 0 : std::atan2(rect[1], rect[0]);
        re = Part{kNumDouble, &polar[0]};
        im = Part{kNumDouble, &polar[1]};
        code = -std::clamp(KCodePrecision(&k), 0, 63);
        // Type and value now point at the polar pair, so that the fit test below measures the
        // numbers that will be shown.
        type = kNumComplexDouble;
        value = polar;
    }
    // One code is chosen for the whole value, so both parts are either fixed or exponential.
    code = FixedOrExponential(type, value, code, bufferLength);
    PutComplexParts(out, re, im, isPolar, PartWriter{code, 0}, nullptr);
}

// ---------------------------------------------------------------------------
// Integer display codes.

void PutDigits(TextOut& out, uint64_t v, int32_t base, bool wide) {
    // NumToStr returns the length it stored, which Took cannot tell from a full text, so the cut
    // is taken from the flag. Passing the flag also keeps NumToStr from reporting it separately.
    uint8_t complete = 1;
    int32_t const n = wide ? NumToStr(v, out.Tail(), out.Room() + 1, base, &complete)
                           : NumToStr(uint32_t(v), out.Tail(), out.Room() + 1, base, &complete);
    out.Took(n);
    if (!complete)
        out.MarkCut();
}

void PutSignedDecimal(TextOut& out, int64_t v, bool wide) {
    uint8_t complete = 1;
    int32_t const n = wide ? NumToStr(v, out.Tail(), out.Room() + 1, 10, &complete)
                           : NumToStr(int32_t(v), out.Tail(), out.Room() + 1, 10, &complete);
    out.Took(n);
    if (!complete)
        out.MarkCut();
}

void PutIntegerCode(TextOut& out, int32_t type, void const* value, int32_t family, bool wide) {
    int32_t const cls = GetNumClass(type);
    bool const integer = cls == 0 || cls == 1;
    if (family == kKCodeDec) {
        // Unsigned types stay unsigned under the decimal code too. Non-integer values are first
        // converted to 32 bits, whatever wide says.
        if (cls == 1)
            PutDigits(out, IntegerBits(type, value), 10, wide);
        else if (integer)
            PutSignedDecimal(out, IntegerValue(type, value), wide);
        else
            PutSignedDecimal(out, Converted<int32_t>(type, value, kNumInt32), false);
        return;
    }
    if (family == kKCodeUDec) {
        // Signed integers are shown by the bits of their own width, so int8_t -1 reads "255".
        if (integer)
            PutDigits(out, IntegerBits(type, value), 10, wide);
        else
            PutDigits(out, Converted<uint32_t>(type, value, kNumUInt32), 10, false);
        return;
    }
    int32_t const base = family == kKCodeHex ? 16 : family == kKCodeOct ? 8 : 2;
    uint64_t bits;
    if (integer) {
        bits = IntegerBits(type, value);
    } else if (cls == 3) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Complex number can't be shown in bin/hex/oct";
        bits = Converted<uint32_t>(type, value, kNumUInt32);
    } else if (AsDouble(type, value) < 0) {
        // Negative values go through the signed type to get two's complement bits: -1.0 in
        // hexadecimal is sixteen F digits.
        bits = uint64_t(Converted<int64_t>(type, value, kNumInt64));
    } else {
        bits = Converted<uint64_t>(type, value, kNumUInt64);
    }
    PutDigits(out, bits, base, wide);
}

// Every "." becomes the separator.
void ApplySeparator(TextOut& out, int32_t separator) {
    char const sep = char(separator & 0xFF);
    // A zero byte would end the text at its first ".", so it means no replacement.
    if (sep == '.' || sep == 0)
        return;
    char* s = out.Data();
    for (int32_t i = 0; i < out.Length(); ++i)
        if (s[i] == '.')
            s[i] = sep;
}

void NumToTextExt(TextOut& out, void const* value, int32_t type, int32_t code, int32_t bufferLength,
                  int32_t* state, bool wide) {
    KCode k = KCode(code);
    int32_t const family = KCodeClass(&k);
    bool const complex = IsComplexType(type);
    switch (family) {
        case kKCodeRelTime:
        case kKCodeAbsTime:
            // Time codes produce no text for a real value. A complex value is shown as fixed
            // instead, with the precision limited to 63, where that family ends.
            if (!complex)
                return;
            code = -std::min(KCodePrecision(&k), 63);
            break;
        case kKCodeSI:
        case kKCodeEng:
            // Complex values fall through to PutComplex, which reads the SI or engineering family
            // from the code again.
            if (!complex) {
                PutScaled(out, type, value, KCodePrecision(&k), family == kKCodeSI, state);
                return;
            }
            break;
        case kKCodeDec:
        case kKCodeUDec:
        case kKCodeHex:
        case kKCodeOct:
        case kKCodeBin:
            PutIntegerCode(out, type, value, family, wide);
            return;
        default:
            break;
    }
    if (complex) {
        PutComplex(out, type, value, code, bufferLength, state);
        return;
    }
    PutReal(out, type, value, FixedOrExponential(type, value, code, bufferLength));
}

}  // namespace

extern "C" {

int32_t NumToText(void const* value, int32_t typeCode, int32_t code, char* buffer, int32_t bufferLength) {
    // Narrowing restores the sign of the code: 0xFFFE becomes -2, two decimals.
    KCode const k = KCode(code & 0xFFFF);
    return NumToTextByType(value, typeCode, &k, buffer, bufferLength, gDecimalPt, nullptr);
}

int32_t NumToTextByType(void const* value, int32_t typeCode, KCode const* code, char* buffer, int32_t bufferLength,
                        int32_t decimalSeparator, int32_t* exponentState) {
    if (!buffer || bufferLength < 1)
        return 0;
    // Built before the remaining checks, so that a rejected call leaves an empty text in the
    // buffer.
    TextOut out(buffer, bufferLength);
    int32_t const type = typeCode & 0xFF;
    if (type < kNumInt8 || type > kNumComplexExtended || !value || !code) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "unsupported type in NumToText";
        return 0;
    }
    KCode const k = *code;
    int32_t const family = KCodeClass(&k);
    bool const integerCode = family >= kKCodeHex && family <= kKCodeBin;
    // Non-integer values under the hexadecimal, octal and binary codes count as wide because they
    // are converted to 64 bits.
    bool const wide = type == kNumInt64 || type == kNumUInt64 || (integerCode && GetNumClass(type) >= 2);
    NumToTextExt(out, value, type, k, bufferLength, exponentState, wide);
    ApplySeparator(out, decimalSeparator);
    if (out.Cut())
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "buffer overflow";
    return out.Length();
}

int32_t NumToDecStr(int32_t value, char* buffer, int32_t bufferLength) {
    return NumToStr(value, buffer, bufferLength, 10, nullptr);
}

int32_t UNumToDecStr(uint32_t value, char* buffer, int32_t bufferLength) {
    return NumToStr(value, buffer, bufferLength, 10, nullptr);
}

int32_t IntToTextInBase(void const* value, char* buffer, int32_t bufferLength, int32_t base, int32_t signedFlag,
                        int32_t typeCode) {
    int32_t const type = typeCode & 0xFF;
    // Null and non-integer types give an empty text without a report.
    if (!value || GetNumClass(type) > 1) {
        if (buffer && bufferLength > 0)
            buffer[0] = 0;
        return 0;
    }
    // The value is widened by the signedness of its type and then reinterpreted, not masked to its
    // width as in IntegerBits. int8_t -1 with signedFlag 0 in base 16 is therefore "FFFFFFFF", and
    // uint32_t 4294967295 with signedFlag set in base 10 is "-1".
    int64_t const v = IntegerValue(type, value);
    if (type == kNumInt64 || type == kNumUInt64)
        return signedFlag ? NumToStr(v, buffer, bufferLength, base, nullptr)
                          : NumToStr(uint64_t(v), buffer, bufferLength, base, nullptr);
    return signedFlag ? NumToStr(int32_t(v), buffer, bufferLength, base, nullptr)
                      : NumToStr(uint32_t(v), buffer, bufferLength, base, nullptr);
}

}  // extern "C"

int32_t NumToStr(int32_t value, char* buffer, int32_t bufferLength, int32_t base, uint8_t* complete) {
    // The table has to match the width of the value, since it limits the digits kept even in a
    // larger buffer.
    return SignedNumToStr(value, buffer, bufferLength, base, complete, gBuffSize32);
}

int32_t NumToStr(uint32_t value, char* buffer, int32_t bufferLength, int32_t base, uint8_t* complete) {
    return NumToStrImpl(value, false, buffer, bufferLength, base, complete, gBuffSize32);
}

int32_t NumToStr(int64_t value, char* buffer, int32_t bufferLength, int32_t base, uint8_t* complete) {
    return SignedNumToStr(value, buffer, bufferLength, base, complete, gBuffSize64);
}

int32_t NumToStr(uint64_t value, char* buffer, int32_t bufferLength, int32_t base, uint8_t* complete) {
    return NumToStrImpl(value, false, buffer, bufferLength, base, complete, gBuffSize64);
}
