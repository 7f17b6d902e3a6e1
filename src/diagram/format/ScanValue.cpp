/*
 * Reads one value from a stream under one specifier and stores it by the output's type.
 * ScanOneValue picks a reader from the type code and the specifier's letter; the readers peek at
 * the text, parse it and move the stream by what they used. ReadScanInteger, ReadScanReal and
 * StoreScannedNumber work on plain buffers, which lets FastScan share them and get the same
 * numbers. ApplyScanDefault fills an output that received no value.
 */
#include "diagram/format/ScanValue.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "diagram/format/FormatSpecText.h"
#include "diagram/format/ScanComplex.h"
#include "diagram/format/ScanEngine.h"
#include "diagram/format/FormatTypeCodes.h"
#include "manager/format/TextNum.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/report/LStr.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/core/descriptor/TDEnum.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/numeric/TDNumericHandles.h"

namespace {

using namespace fmtcode;

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The common number text: a "-" at most, digits, then the separator and its
// digits, and no exponent.
struct PlainNumber {
    int32_t end;        // 0 when the text is not one; the general readers take it
    int32_t digits;     // before the separator
    int32_t fraction;   // after it
    uint64_t mantissa;  // of all the digits, while they are 19 at most
};

// The plain number at text (n bytes); separator -1 reads no fraction.
PlainNumber ReadPlainNumber(char const* text, int32_t n, int32_t separator) {
    PlainNumber r{0, 0, 0, 0};
    int32_t i = n > 0 && text[0] == '-' ? 1 : 0;
    int32_t const first = i;
    // The mantissa can wrap on long texts, so its users check the digit counts first. The sign is
    // not in it: callers look at text[0].
    uint64_t m = 0;
    for (; i < n && IsDecimalDigit(text[i]); ++i)
        m = m * 10 + static_cast<uint64_t>(text[i] - '0');
    r.digits = i - first;
    if (r.digits == 0)
        return r;
    if (separator >= 0 && i < n && static_cast<unsigned char>(text[i]) == (separator & 0xFF)) {
        int32_t const point = ++i;
        for (; i < n && IsDecimalDigit(text[i]); ++i)
            m = m * 10 + static_cast<uint64_t>(text[i] - '0');
        r.fraction = i - point;
    }
    // The end stays 0 here, so 2e3 goes to the general readers although its digits were counted.
    if (i < n && (text[i] == 'e' || text[i] == 'E'))
        return r;
    // For -12.5 the fields become digits 2, fraction 1, mantissa 125 and end 5.
    r.end = i;
    r.mantissa = m;
    return r;
}

// The value of a plain number of at most 15 digits: digits and power of ten
// are exact doubles, so their one quotient is the correctly rounded value,
// as from_chars gives it. False for longer ones.
bool ShortDecimal(PlainNumber const& p, bool negative, double* v) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (p.digits + p.fraction > 15)
        return false;
    // 12.5 is 125 / 10. The digit limit also keeps the index within kPowers, and negating the
    // finished quotient lets -0 keep its sign.
    double const q = static_cast<double>(p.mantissa) / kPowers[p.fraction];
    *v = negative ? -q : q;
    return true;
}

// The number base of an integer letter; 0 sends ScanNumber to the real reader, as for f, g or s.
int32_t BaseOf(char letter) {
    switch (LowerLetter(letter)) {
    case 'd':
    case 'u': return 10;
    case 'o': return 8;
    case 'b': return 2;
    case 'x': return 16;
    default: return 0;
    }
}

// The letter, not the output type, chooses between the integer and the real reader.
// StoreScannedNumber then converts, so %f can fill an integer output.
MgErr ScanNumber(ByteStream& s, ScanSpec const& spec, TDR const& td, void* output, int32_t separator) {
    int32_t const code = td.GetTypeCode();
    // Blanks go first, so that the width counts from the number's first byte. They stay consumed
    // when no number follows.
    SkipBlanks(s);
    if (s.Remaining() <= 0)
        return kScanMismatch;
    char text[kScanNumberText];
    int32_t const n = PeekBytes(s, std::min(Limit(s, spec.width), kScanNumberText), text);
    int32_t const base = BaseOf(spec.letter);
    int32_t used = 0;
    if (base) {
        int32_t const type = code == kBoolean ? kNumUInt8 : Plain(code);
        int64_t v = 0;
        used = ReadScanInteger(text, n, type, base, LowerLetter(spec.letter) == 'u', &v);
        if (used <= 0)
            return kScanMismatch;
        if (IsEnum(code)) {
            int32_t const items = TDRNumeric(td.GetTDImpPtr(), 1).GetEnum().GetNumItems();
            // An index past the last item becomes the last one: with three items 7 becomes 2. An
            // enumeration without items gives 0.
            v = std::clamp<int64_t>(v, 0, std::max(0, items - 1));
        }
        StoreScannedNumber(code, output, 0, v, true);
    } else {
        bool const prefixes = LowerLetter(spec.letter) == 'p';
        double const v = ReadScanReal(text, n, separator, prefixes, &used);
        if (used <= 0)
            return kScanMismatch;
        StoreScannedNumber(code, output, v, 0, false);
    }
    s.Move(used);
    return mgNoErr;
}

// Time text is looked for within the length of 100000 s under the same
// specifier, with room for longer names of months and days.
int32_t TimeTextLimit(TimeSpecText const& spec) {
    constexpr double kSample = 100000;
    constexpr int32_t kNameRoom = 32;
    std::string text;
    // If the sample cannot be formatted, the name room alone is the limit; a sample of 8 bytes
    // gives 40.
    if (FormatTimeValue(spec, GetBuiltInTD(kNumDouble), &kSample, &text))
        return kNameRoom;
    return static_cast<int32_t>(std::min<size_t>(text.size(), kScanNumberText)) + kNameRoom;
}

MgErr ScanTime(ByteStream& s, ScanSpec const& spec, TDR const& td, void* output) {
    SkipBlanks(s);
    if (s.Remaining() <= 0)
        return kScanMismatch;
    std::string const text = PeekText(s, std::min(Limit(s, spec.width), TimeTextLimit(spec.time)));
    // Read into a temporary, so that a failed parse leaves the output (which
    // may be its own default) as it was.
    alignas(16) unsigned char value[32] = {};
    int32_t const size = td.DataSizeCore(0);
    if (size <= 0 || size > static_cast<int32_t>(sizeof value))
        return mgArgErr;
    // Starting from the current value preserves the bytes that ScanTimeValue does not set.
    if (output)
        std::memcpy(value, output, static_cast<size_t>(size));
    int32_t used = 0;
    if (MgErr err = ScanTimeValue(spec.time, td, text, value, &used))
        return err;
    if (output)
        std::memcpy(output, value, static_cast<size_t>(size));
    s.Move(used);
    return mgNoErr;
}

// Count of the characters the next text output takes, at most limit. The
// input is looked at a chunk at a time, so that a short token does not copy
// all that is left; the stream ends where it began.
int32_t TextLength(ByteStream& s, ScanSpec const& spec, int32_t limit) {
    constexpr int32_t kChunk = 64;
    unsigned char chunk[kChunk];
    int32_t n = 0;
    int32_t read = 0;
    while (n < limit) {
        int32_t got = 0;
        s.ReadBytes(std::min(kChunk, limit - n), &got, chunk);
        // read counts all the bytes taken, n only those of the token. With a 70-byte token and
        // plenty of input after it, the second chunk stops at 6: n is 70, read is 128, and the
        // move back undoes all 128.
        read += std::max(got, 0);
        int32_t i = 0;
        while (i < got && (spec.isSet ? spec.member[chunk[i]] : !IsScanBlank(chunk[i])))
            ++i;
        n += i;
        if (got <= 0 || i < got)
            break;
    }
    s.Move(-read);
    return n;
}

// Resizes the string handle at output, then writes the count and the bytes; when the resize fails,
// neither is written. The text is a separate copy, so it may have come from this same handle.
MgErr SetString(void* output, std::string const& text) {
    if (!output)
        return mgNoErr;
    auto* h = static_cast<LStrHandle*>(output);
    if (MgErr err = DSSetHandleSizeOrNewHandle(reinterpret_cast<UHandle*>(h),
                                               static_cast<uint32_t>(sizeof(int32_t) + text.size())))
        return err;
    (**h)->cnt = static_cast<int32_t>(text.size());
    if (!text.empty())
        std::memcpy((**h)->str, text.data(), text.size());
    return mgNoErr;
}

// The path of text into the path variable at output.
MgErr SetPath(void* output, std::string const& text) {
    if (!output)
        return mgNoErr;
    auto* var = static_cast<Path_t***>(output);
    if (text.empty()) {
        Path_t** const p = FEmptyPath(*var);
        if (!p)
            return mFullErr;
        *var = p;
        return mgNoErr;
    }
    return FTextToPath(text.data(), static_cast<int32_t>(text.size()), var);
}

// The set's members, or after blanks a token, within the width, without
// consuming them; 85 when there are none.
MgErr PeekToken(ByteStream& s, ScanSpec const& spec, std::string* t) {
    // A blank may itself be a member of a set, so only a plain token skips blanks.
    if (!spec.isSet)
        SkipBlanks(s);
    int32_t const n = TextLength(s, spec, Limit(s, spec.width));
    if (n == 0)
        return kScanMismatch;
    *t = PeekText(s, n);
    return mgNoErr;
}

MgErr ScanPath(ByteStream& s, ScanSpec const& spec, TDR const& td, void const* defaultValue, void* output) {
    std::string text;
    if (MgErr err = PeekToken(s, spec, &text))
        return err;
    // The token is taken even if it makes no path: the output then gets its default, and the
    // status of ApplyScanDefault replaces that of the conversion.
    s.Move(static_cast<int32_t>(text.size()));
    if (SetPath(output, text))
        return ApplyScanDefault(td, defaultValue, output);
    return mgNoErr;
}

MgErr ScanBoolean(ByteStream& s, ScanSpec const& spec, TDR const& td, void const* defaultValue, void* output) {
    std::string t;
    if (MgErr err = PeekToken(s, spec, &t))
        return err;
    int32_t const n = static_cast<int32_t>(t.size());
    int32_t value = -1;
    if (n == 1) {
        // A single character is consumed whatever it is; one that means neither value gives the
        // default without a mismatch.
        char const c = t[0];
        value = (c == 't' || c == 'T' || c == 'y' || c == 'Y') ? 1 : ((c == 'f' || c == 'F') ? 0 : -1);
        s.Move(1);
        if (value < 0)
            return ApplyScanDefault(td, defaultValue, output);
    } else {
        // The comparison ignores case and sees the first five characters, so falsehood counts as
        // FALSE and is consumed whole, while truest matches nothing.
        std::string const head = t.substr(0, 5);
        for (char const* word : {"TRUE", "ON", "YES"})
            if (strcasecmp(head.c_str(), word) == 0)
                value = 1;
        for (char const* word : {"FALSE", "OFF", "NO"})
            if (strcasecmp(head.c_str(), word) == 0)
                value = 0;
        // An unknown word stays in the input and ends in a mismatch.
        if (value < 0) {
            ApplyScanDefault(td, defaultValue, output);
            return kScanMismatch;
        }
        s.Move(n);
    }
    if (output)
        *static_cast<unsigned char*>(output) = static_cast<unsigned char>(value);
    return mgNoErr;
}

// Stores the index of the item whose text starts the input. The longest match wins: with items On
// and Only, the input Only gives the second; of equal items the first wins. Blanks are not skipped
// and case counts, as the bytes are compared as they are.
MgErr ScanEnum(ByteStream& s, ScanSpec const& spec, TDR const& td, void const* defaultValue, void* output) {
    TDREnum const items = TDRNumeric(td.GetTDImpPtr(), 1).GetEnum();
    // No item is longer than a Pascal string.
    std::string const t = PeekText(s, std::min(Limit(s, spec.width), 255));
    int32_t best = -1;
    size_t bestLength = 0;
    for (int32_t i = 0, n = items.GetNumItems(); i < n; ++i) {
        ConstPStr const item = items.GetItem(i);
        size_t const length = item ? item[0] : 0;
        if (!length || length > t.size() || length <= bestLength || std::memcmp(t.data(), item + 1, length) != 0)
            continue;
        bool members = true;
        // Under a set, an item qualifies only if all its characters are members.
        for (size_t k = 0; spec.isSet && k < length; ++k)
            members = members && spec.member[item[1 + k]];
        if (members) {
            best = i;
            bestLength = length;
        }
    }
    if (best < 0) {
        ApplyScanDefault(td, defaultValue, output);
        return kScanMismatch;
    }
    s.Move(static_cast<int32_t>(bestLength));
    int64_t const v = best;
    StoreScannedNumber(td.GetTypeCode(), output, 0, v, true);
    return mgNoErr;
}

}  // namespace

void StoreScannedNumber(int32_t code, void* output, double real, int64_t integer, bool isInteger) {
    if (!output)
        return;
    // A Boolean output holds just 0 or 1, whatever number was read.
    if (code == kBoolean) {
        *static_cast<unsigned char*>(output) = (isInteger ? integer != 0 : real != 0) ? 1 : 0;
        return;
    }
    int32_t const plain = code & ~0x10;
    // The conversions of the common outputs, as ConvertNum makes them: an
    // integer keeps its low bytes, a real is stored as it is or as a single.
    if (isInteger && plain >= kNumInt8 && plain <= kNumUInt64) {
        // An 8-bit output given 300 stores 44, the low byte.
        switch (GetNumSize(plain)) {
        case 1: zb::StoreNative(output, static_cast<uint8_t>(integer)); return;
        case 2: zb::StoreNative(output, static_cast<uint16_t>(integer)); return;
        case 4: zb::StoreNative(output, static_cast<uint32_t>(integer)); return;
        default: zb::StoreNative(output, integer); return;
        }
    }
    if (!isInteger && (plain == kNumDouble || plain == kNumExtended)) {
        zb::StoreNative(output, real);
        return;
    }
    // This covers changes of kind, such as an integer into a real output, and reals stored as
    // singles.
    if (isInteger)
        ConvertNum(kNumInt64, &integer, plain, output);
    else
        ConvertNum(kNumDouble, &real, plain, output);
}

// Sets *used to the bytes taken; 0 there means no number, and callers check it before they use the
// result. Plain text with a point takes the short route, prefixes go to SciStrToDouble, and the
// rest is rewritten into C form for from_chars.
double ReadScanReal(char const* text, int32_t n, int32_t separator, bool prefixes, int32_t* used) {
    char const* p = text;
    // The bound also keeps the rewritten text within copy.
    n = std::clamp(n, 0, kScanNumberText);
    if (!prefixes && (separator & 0xFF) == '.') {
        // The common text is its own C form.
        PlainNumber const plain = ReadPlainNumber(text, n, separator);
        double v = 0;
        // Up to 15 digits need one division; longer plain text goes to from_chars, and a value out
        // of its range falls through to the general route.
        if (plain.end > 0 && (ShortDecimal(plain, text[0] == '-', &v) ||
                              std::from_chars(text, text + plain.end, v).ec == std::errc())) {
            *used = plain.end;
            return v;
        }
    }
    if (prefixes) {
        double const v = SciStrToDouble(&p, n, separator, 1);
        *used = static_cast<int32_t>(p - text);
        return v;
    }
    char const* const end = ScanNumberEnd(text, n, separator);
    *used = static_cast<int32_t>(end - text);
    // The C form of the text: no blanks or "+", "." for the separator.
    char copy[kScanNumberText + 1];
    int32_t k = 0;
    // With a comma as separator +1,5 becomes 1.5, while *used still counts the four original
    // bytes.
    for (; p < end; ++p) {
        char const c = *p;
        if (c != ' ' && c != '+')
            copy[k++] = c == static_cast<char>(separator) ? '.' : c;
    }
    double v = 0;
    auto const r = std::from_chars(copy, copy + k, v);
    // from_chars leaves v alone when the value does not fit, so strtod supplies the limit value:
    // 1e999 gives infinity. Unlike from_chars it needs a terminating zero.
    if (r.ec == std::errc::result_out_of_range) {
        copy[k] = 0;
        v = std::strtod(copy, nullptr);
    }
    return v;
}

int32_t ReadScanInteger(char const* text, int32_t n, int32_t type, int32_t base, bool unsignedReader, int64_t* v) {
    // Nine digits cannot overflow a 32-bit signed value, eighteen a 64-bit one.
    if (base == 10 && !unsignedReader && (type == kNumInt32 || type == kNumInt64)) {
        // With -1 for the separator, 12.5 reads as 12 and the rest is left. Longer numbers and
        // other types go to RTStrToNum64.
        PlainNumber const plain = ReadPlainNumber(text, n, -1);
        if (plain.end > 0 && plain.digits <= (type == kNumInt64 ? 18 : 9)) {
            int64_t const magnitude = static_cast<int64_t>(plain.mantissa);
            *v = text[0] == '-' ? -magnitude : magnitude;
            return plain.end;
        }
    }
    char const* p = text;
    return RTStrToNum64(&p, n, type, base, unsignedReader, v) ? static_cast<int32_t>(p - text) : 0;
}

// Turns the text between the brackets into 256 flags, so that a reader tests a byte with one
// lookup. A leading ^ inverts them: ^0-9 holds all byte values but the ten digits.
void BuildScanSet(std::string const& body, ScanSpec* spec) {
    size_t i = 0;
    bool negate = false;
    if (i < body.size() && body[i] == '^') {
        negate = true;
        ++i;
    }
    bool member[256] = {};
    bool first = true;
    while (i < body.size()) {
        unsigned char c = static_cast<unsigned char>(body[i++]);
        if (c == '\\' && i < body.size())
            c = static_cast<unsigned char>(body[i++]);
        else if (c == '-' && !first && i < body.size()) {
            // i is already past the minus, so i - 2 is the character before it: a-c adds a, b and
            // c, and a reversed range adds nothing. A minus at the start or the end does not get
            // here and is a member itself.
            unsigned char const from = static_cast<unsigned char>(body[i - 2]);
            unsigned char const to = static_cast<unsigned char>(body[i++]);
            // k is wider than a byte, because an unsigned char could never pass an upper end of
            // 255.
            for (int32_t k = from; k <= to; ++k)
                member[k] = true;
            continue;
        }
        member[c] = true;
        first = false;
    }
    for (int32_t k = 0; k < 256; ++k)
        spec->member[k] = member[k] != negate;
    spec->isSet = true;
}

std::string PeekText(ByteStream& s, int32_t n) {
    std::string text(static_cast<size_t>(std::max(0, std::min(n, s.Remaining()))), '\0');
    text.resize(static_cast<size_t>(PeekBytes(s, static_cast<int32_t>(text.size()), text.data())));
    return text;
}

// The buffer must have room for n bytes and gets no terminating zero. Moving back by the count
// received, not by n, restores the position near the end of the input too.
int32_t PeekBytes(ByteStream& s, int32_t n, char* buffer) {
    int32_t got = 0;
    s.ReadBytes(std::max(0, n), &got, reinterpret_cast<unsigned char*>(buffer));
    s.Move(-got);
    return got;
}

// A width of 0 means no limit but the rest of the stream; a larger width than that is cut to it.
int32_t Limit(ByteStream& s, int32_t width) {
    return width > 0 && width < s.Remaining() ? width : s.Remaining();
}

void SkipBlanks(ByteStream& s) {
    unsigned char c = 0;
    while (s.Remaining() > 0 && s.PeekCh(c) == mgNoErr && IsScanBlank(c))
        s.GetCh(c);
}

MgErr ApplyScanDefault(TDR const& td, void const* defaultValue, void* output) {
    // An output may be its own default; it then already holds the right value. Otherwise a null
    // default gives an empty string or path, or zero bytes.
    if (!output || output == defaultValue)
        return mgNoErr;
    int32_t const code = td.GetTypeCode();
    if (code == kString) {
        LStrHandle const d = defaultValue ? *static_cast<LStrHandle const*>(defaultValue) : nullptr;
        // Copied first, because SetString resizes the output's handle, which the default may
        // share.
        std::string const text = d && *d ? std::string(reinterpret_cast<char const*>((*d)->str), (*d)->cnt) : "";
        return SetString(output, text);
    }
    if (code == kPath) {
        Path_t** const d = defaultValue ? *static_cast<Path_t** const*>(defaultValue) : nullptr;
        return SetPath(output, d ? PathTextString(d) : std::string());
    }
    // Types outside these get size 0 and are left as they are.
    int32_t const size = IsNumeric(code) || code == kBoolean || td.IsTimestamp() ? td.DataSizeCore(0) : 0;
    if (size <= 0 || size > 32)
        return mgNoErr;
    if (defaultValue)
        std::memmove(output, defaultValue, static_cast<size_t>(size));
    else
        std::memset(output, 0, static_cast<size_t>(size));
    return mgNoErr;
}

// The order of the tests matters: time letters and the word forms of Booleans and enumerations
// must be picked out before ScanNumber, which would take them as plain numbers. An enumeration
// under d does reach ScanNumber and is read as an index.
MgErr ScanOneValue(ByteStream& s, ScanSpec const& spec, TDR const& td, void const* defaultValue, void* output,
                   int32_t separator, bool listMode) {
    int32_t const code = td.GetTypeCode();
    bool const asText = spec.isSet || spec.letter == 's' || spec.letter == 'S';
    if (code == kString) {
        if (s.Remaining() <= 0)
            return kScanMismatch;
        // A lone string output under a letter takes the rest of the input, blanks included, up to
        // the width; in list mode it gets one token.
        if (!listMode && !spec.isSet) {
            std::string const rest = PeekText(s, Limit(s, spec.width));
            s.Move(static_cast<int32_t>(rest.size()));
            return SetString(output, rest);
        }
        std::string text;
        if (MgErr err = PeekToken(s, spec, &text))
            return err;
        s.Move(static_cast<int32_t>(text.size()));
        return SetString(output, text);
    }
    if (code == kPath)
        return s.Remaining() > 0 ? ScanPath(s, spec, td, defaultValue, output) : kScanMismatch;
    if (code == kSubString || code == kTag) {
        // A substring cannot hold scanned text: in single-value mode under
        // "s" the rest is only taken.
        if (s.Remaining() <= 0)
            return kScanMismatch;
        if (code == kSubString && !listMode && !spec.isSet)
            s.Move(Limit(s, spec.width));
        return mgNoErr;
    }
    bool const complex = IsComplex(code);
    if (IsTimeLetter(spec.letter) && (td.IsTimestamp() || (IsNumeric(code) && !complex)))
        return ScanTime(s, spec, td, output);
    if (complex)
        return ScanComplexValue(s, spec.width, td, output, separator);
    if (code == kBoolean && asText)
        return s.Remaining() > 0 ? ScanBoolean(s, spec, td, defaultValue, output) : kScanMismatch;
    if (IsEnum(code) && asText)
        return s.Remaining() > 0 ? ScanEnum(s, spec, td, defaultValue, output) : kScanMismatch;
    if (IsNumeric(code) || code == kBoolean)
        return ScanNumber(s, spec, td, output, separator);
    return mgArgErr;
}
