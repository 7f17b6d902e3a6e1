// Numeric display codes.

#include "manager/format/KCode.h"

#include <algorithm>
#include <cstring>

#include "manager/format/FormatParser.h"
#include "manager/format/TextNum.h"
#include "manager/format/TimeFormatParser.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"
#include "manager/report/DebugStream.h"
#include "manager/report/MGConfigSettings.h"
#include "manager/text/StringSupport.h"
#include "manager/text/ZBSubString.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "manager/KCode";

// Settings that hold the separators of absolute-time codes.
constexpr int32_t kTimeSeparatorSetting = 36;
constexpr int32_t kDateSeparatorSetting = 37;

// These 14 bits hold all the flags and digits of an absolute-time code: 512 + 0x3FFF = 16895, the
// highest code that KCodeClass takes for one.
constexpr int32_t kMaxTimeBits = 0x3FFF;

// The sum comes in as 64 bits, so a precision near the top of int32_t plus a family's offset can't
// overflow before it is clamped.
int32_t PinCode(int64_t v, int32_t low, int32_t high) { return int32_t(std::clamp<int64_t>(v, low, high)); }

// The code of precision p in a family of the precision table; false for a
// family that has none.
bool CodeOfFamily(int32_t family, int32_t p, int32_t& code) {
    // A negative precision counts as 0 in each family.
    int64_t const q = p < 0 ? 0 : p;
    // Most families are an offset plus the precision, pinned to the family's range: precision 3
    // gives 103 for kKCodeSI, and 40 gives 130. kKCodeFixed differs: its codes run downwards, so 2
    // gives -2, and 64 or more gives 0 instead of staying at -63.
    switch (family) {
        case kKCodeSI: code = PinCode(q + 100, 100, 130); return true;
        case kKCodeRelTime: code = PinCode(q + 200, 200, 299); return true;
        case kKCodeEng: code = PinCode(q + 131, 131, 162); return true;
        case kKCodeFixed: code = q < 64 ? int32_t(-q) : 0; return true;
        case kKCodeExp: code = PinCode(q + 1, 1, 63); return true;
        // Precision 36 would be -64, a value of no family: it stays at 35.
        case kKCodeFixedAlt: code = q <= 36 ? int32_t(std::min<int64_t>(q, 35) - 100) : -100; return true;
        default: return false;
    }
}

// The bits of an absolute-time code with the flags that need another kept
// only together with it.
int32_t TidyTimeFlags(int32_t bits) {
    // The digits are cleared along with the flags, so that the caller can add its own count
    // without mixing it with the old one.
    int32_t flags = bits & ~kTimeDigitsMask;
    if (!(flags & kTimeShowTime))
        flags &= ~(kTimeLocaleTime | kTimeShowSeconds);
    if (!(flags & kTimeShowDate))
        flags &= ~(kTimeShowYear | kTimeLocaleDate);
    return flags;
}

// Appends one character of a format; a "%" stays literal.
MgErr AppendFormatChar(ZBSubString* out, char c) {
    // A lone "%" would start a specifier when the result is parsed again, so it is written as
    // "%%", which the parser reads back as one "%".
    char const pair[2] = {c, c};
    return out->Append(pair, c == '%' ? 2 : 1);
}

char SeparatorSetting(int32_t index, char otherwise) {
    // Only the low byte of the setting is used; 0 there selects the fallback.
    char const c = char(gMGConfigSettings[index] & 0xFF);
    return c ? c : otherwise;
}

// The bits that the time codes of a custom text select, plus digits.
int32_t TimeBitsOfCustomText(ZBSubString const& custom) {
    TimeFormatParser parser(custom);
    // Flags add up over all codes, but the digits are kept apart because a later digit count
    // replaces an earlier one. Combined with "or", 1 and then 2 digits would turn into 3.
    int32_t bits = 0;
    int32_t digits = 0;
    // A parse error ends the walk, and the bits gathered up to then are still returned.
    for (int32_t r = parser.Restart(); r >= 0 && parser.HasField(); r = parser.Next()) {
        if (parser.IsLiteral())
            continue;
        switch (parser.Code()) {
            case 'A':
            case 'B':
            case 'U':
            case 'W':
            case 'a':
            case 'b':
            case 'd':
            case 'j':
            case 'm':
            case 'w': bits |= kTimeShowDate; break;
            case 'H': bits |= kTimeShowTime | kTime24Hour; break;
            case 'I':
            case 'M': bits |= kTimeShowTime; break;
            case 'S': bits |= kTimeShowTime | kTimeShowSeconds; break;
            case 'X':
                bits |= kTimeLocaleTime | kTimeShowTime;
                digits = parser.Digits() & kTimeDigitsMask;
                break;
            case 'Y': bits |= kTimeFourDigitYear | kTimeShowYear | kTimeShowDate; break;
            case 'y': bits |= kTimeShowYear | kTimeShowDate; break;
            case 'x': bits |= kTimeLocaleDate | kTimeShowDate; break;
            case 'c':
                bits |= kTimeLocaleTime | kTimeLocaleDate;
                digits = parser.Digits() & kTimeDigitsMask;
                break;
            case 'u': digits = parser.Digits() & kTimeDigitsMask; break;
            default: break;
        }
    }
    return bits | digits;
}

// The code that a specifier of a format names, or code itself when it names none.
int32_t CodeOfSpecifier(FormatSpecParser const& parser, int32_t code) {
    // The precision only where it counts: asking for it reports conversions
    // that have no default.
    auto p = [&parser] { return int64_t(parser.GetPrecision()); };
    char const c = parser.Conversion();
    switch (c) {
        // A decimal-separator directive says nothing about the number's display, so the code stays
        // as it was.
        case '.': return code;
        case 'T':
            if (parser.HasCustomText())
                return kKCodeAbsTime + TimeBitsOfCustomText(parser.CustomText());
            return int32_t(kKCodeAbsTime) + int32_t(kTimeLocaleTime | kTimeLocaleDate) + int32_t(p() & kTimeDigitsMask);
        case 'b': return kKCodeBin;
        case 'd': return kKCodeDec;
        case 'h':
        case 'x': return kKCodeHex;
        case 'o': return kKCodeOct;
        case 'u': return kKCodeUDec;
        case 'e':
        // "g" shares the codes of "e", so "%.3e" and "%.3g" both give 4; with the engineering flag
        // they give 134. KCodeFromDisplayFormat turns "g" into "f" beforehand to get a fixed code
        // instead.
        case 'g': return parser.Engineering() ? PinCode(p() + 131, 131, 162) : PinCode(p() + 1, 1, 63);
        // "%.2f" gives -2. A precision above 63 is held at -63 here, whereas CodeOfFamily gives 0
        // for it.
        case 'f': return PinCode(-p(), -63, 0);
        case 'p': return PinCode(p() + 100, 100, 130);
        case 't': return PinCode(p() + 200, 200, 299);
        default:
            DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "unknown percentChar: [" << c << "]";
            return code;
    }
}

}  // namespace

extern "C" {

// Maps a code to its family by range; the other functions here rely on it to choose how to read
// the number. A null code counts as kKCodeFixed.
int32_t KCodeClass(KCode const* code) {
    if (!code)
        return kKCodeFixed;
    int32_t const v = *code;
    // These codes carry no precision, so each one is its own family, and callers recognise them
    // with this same range test.
    if (v >= kKCodeDec && v <= kKCodeBin)
        return v;
    if (v >= -63 && v <= 0)
        return kKCodeFixed;
    if (v >= 1 && v <= 63)
        return kKCodeExp;
    // Starts at -65, so -64 belongs to neither fixed family and ends at the warning below.
    if (v <= -65)
        return kKCodeFixedAlt;
    if (v >= 100 && v <= 130)
        return kKCodeSI;
    if (v >= 131 && v <= 162)
        return kKCodeEng;
    if (v >= 200 && v <= 299)
        return kKCodeRelTime;
    if (v >= 512 && v <= 16895)
        return kKCodeAbsTime;
    DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "Bad k_code: " << v;
    return kKCodeFixed;
}

// The inverse of CodeOfFamily: 103 gives 3, 4 gives 3 in kKCodeExp, and -98 gives 2 in
// kKCodeFixedAlt. Families without a precision give 0.
int32_t KCodePrecision(KCode const* code) {
    if (!code)
        return 0;
    int32_t const v = *code;
    switch (KCodeClass(code)) {
        // KCodeClass also answers kKCodeFixed for codes it doesn't know, so the range is tested
        // again. Without that, -64 would be read as precision 64.
        case kKCodeFixed: return v >= -63 && v <= 0 ? -v : 0;
        case kKCodeExp: return v - 1;
        case kKCodeFixedAlt: return v + 100;
        case kKCodeSI: return v - 100;
        case kKCodeEng: return v - 131;
        case kKCodeRelTime: return v - 200;
        case kKCodeAbsTime: return v & kTimeDigitsMask;
        default: return 0;
    }
}

// The result has a meaning only for codes of the family kKCodeAbsTime; the family is not checked
// here.
int32_t KCodeTimeBits(KCode const* code) { return code ? *code - kKCodeAbsTime : 0; }

// Changes the precision within the code's family and returns that family. For example, -2 with
// precision 4 becomes -4. Codes from kKCodeDec to kKCodeBin have no precision and stay as they
// are.
int32_t SetPrec(KCode* code, int32_t precision) {
    if (!code)
        return kKCodeFixed;
    int32_t const family = KCodeClass(code);
    if (family >= kKCodeDec && family <= kKCodeBin)
        return family;
    if (family == kKCodeAbsTime) {
        int32_t const bits = KCodeTimeBits(code);
        // A digit count outside 0 to 15 keeps the present one, unlike the other families, which
        // read a negative precision as 0 and pin or reset a large one.
        int32_t const digits = precision >= 0 && precision < 16 ? precision : bits & kTimeDigitsMask;
        *code = KCode(kKCodeAbsTime + TidyTimeFlags(bits) + digits);
        return family;
    }
    int32_t newCode;
    if (CodeOfFamily(family, precision, newCode))
        *code = KCode(newCode);
    else
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "Wrong k-code in SetPrec function: " << family;
    return family;
}

// Moves the code to another family, keeps its precision where the new family has one, and returns
// the old family. For example, -3 moved to kKCodeExp becomes 4.
int32_t SetFormat(KCode* code, int32_t family) {
    if (!code)
        return kKCodeFixed;
    // Both values must be read before *code is overwritten, since they are derived from it.
    int32_t const old = KCodeClass(code);
    int32_t const p = KCodePrecision(code);
    int32_t newCode;
    if (family == kKCodeAbsTime)
        *code = KCode(PinCode(int64_t(p) + kKCodeAbsTime, kKCodeAbsTime, 16895));
    else if (CodeOfFamily(family, p, newCode))
        *code = KCode(newCode);
    else if ((family >= kKCodeDec && family <= kKCodeBin) || (family > kKCodeAbsTime && family <= 16895))
        *code = KCode(family);
    else {
        // An unknown family leaves 0, a fixed code without decimals; the old family is returned
        // all the same.
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "Wrong output k-code in SetFormat function:"
                                                              << family;
        *code = 0;
    }
    return old;
}

// Returns 1 only if the whole text, apart from trailing spaces, was read as a number. Where other
// text follows the number, the result is 0 although the value has been stored, so callers must
// test the result before using the value.
int32_t TextToNumByKCode(KCode const* code, char const* text, int32_t length, int32_t typeCode, void* value) {
    int32_t const family = KCodeClass(code);
    int32_t const type = typeCode & 0xFF;
    int32_t const base = family == kKCodeHex ? 16 : family == kKCodeOct ? 8 : family == kKCodeBin ? 2 : 10;
    // kKCodeUDec forces an unsigned reading and kKCodeDec a signed one; for other families the
    // target type decides. The range test on the type comes first, so GetNumClass is asked only
    // about types 1 to 30.
    bool const unsignedReading =
        family == kKCodeUDec || (family != kKCodeDec && type >= 1 && type <= 30 && GetNumClass(type) == 1);
    if (!text)
        return 0;
    char const* p = text;
    int64_t v = 0;
    if (!RTStrToNum64(&p, length, type, base, unsignedReading ? 1 : 0, &v))
        return 0;
    char const* const end = text + length;
    while (p < end && *p == ' ')
        ++p;
    int32_t const used = p == end ? 1 : 0;
    // A null value pointer makes this a pure check of the text.
    if (!value)
        return used;
    switch (type) {
        case kNumInt8:
        case kNumUInt8: {
            // The signed and unsigned types of a width share a case because the stored bits are
            // the same. The cast keeps the low bits, so a v of 300 is stored as 44. Copying with
            // memcpy puts no alignment demand on the caller's pointer.
            uint8_t const b = uint8_t(v);
            std::memcpy(value, &b, sizeof b);
            return used;
        }
        case kNumInt16:
        case kNumUInt16: {
            uint16_t const h = uint16_t(v);
            std::memcpy(value, &h, sizeof h);
            return used;
        }
        case kNumInt32:
        case kNumUInt32: {
            uint32_t const w = uint32_t(v);
            std::memcpy(value, &w, sizeof w);
            return used;
        }
        case kNumInt64:
        case kNumUInt64: std::memcpy(value, &v, sizeof v); return used;
        case kNumSingle:
        case kNumDouble:
        case kNumExtended:
            // The 64 bits must be converted with the sign they were meant to have: all ones is
            // 18446744073709551615 for kKCodeUDec but -1 for the other families.
            ConvertNum(family == kKCodeUDec ? kNumUInt64 : kNumInt64, &v, type, value);
            return used;
        default:
            DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Cannot convert string to type " << typeCode << ".";
            return 0;
    }
}

// Converts between a layout with two digit bits below the flags and the current one with four.
// Nothing in a code tells which layout it uses, so the caller has to know, and converting twice in
// the same direction shifts the flags twice. Codes of other families come back unchanged.
int32_t ConvertTimeKCodeLayout(KCode* code, int32_t toCurrent) {
    if (!code)
        return 0;
    if (KCodeClass(code) != kKCodeAbsTime)
        return *code;
    int32_t const bits = KCodeTimeBits(code);
    // Bits 23 are flags 5 and digits 3; they become 5 * 16 + 3 = 83, and 83 turns back into 5 * 4
    // + 3 = 23. Going back, more than 3 digits are cut to 3, the most two bits can hold.
    int32_t const converted = toCurrent ? ((bits >> 2) << 4) + (bits & 3)
                                        : ((bits >> 4) << 2) + std::min(bits & kTimeDigitsMask, 3);
    *code = KCode(kKCodeAbsTime + (converted & kMaxTimeBits));
    return *code;
}

}  // extern "C"

// Writes the format text for a code, roughly the reverse of CodeOfSpecifier. It is not a full
// round trip: -2 and -98 both become "%.2f", which reads back as -2.
MgErr ToBase(KCode const* code, ZBSubString* out) {
    if (!code || !out)
        return mgArgErr;
    int32_t const family = KCodeClass(code);
    int32_t const p = KCodePrecision(code);
    // Code 203 gives "%<%H:%M:%S%3u>t". Both time families are handled before FormatSpecToText,
    // because that function leaves out custom text.
    if (family == kKCodeRelTime) {
        MgErr err = out->Assign("%<%H:%M:%S%");
        if (!err)
            err = out->AppendDecimal(p);
        return err ? err : out->Append("u>t");
    }
    if (family == kKCodeAbsTime)
        return KCodeToTimeFormat(KCodeTimeBits(code), out);
    FormatSpec spec;
    spec.precision = p;
    switch (family) {
        case kKCodeUDec: spec.conversion = 'u'; break;
        case kKCodeExp: spec.conversion = 'e'; break;
        case kKCodeDec: spec.conversion = 'd'; break;
        case kKCodeHex: spec.conversion = 'x'; break;
        case kKCodeOct: spec.conversion = 'o'; break;
        case kKCodeBin: spec.conversion = 'b'; break;
        case kKCodeSI: spec.conversion = 'p'; break;
        case kKCodeEng:
            spec.conversion = 'e';
            spec.engineering = 1;
            break;
        default: spec.conversion = 'f'; break;
    }
    MgErr const err = FormatSpecToText(spec, out, 0);
    if (err)
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Bad DisplayFormat from KCode";
    return err;
}

MgErr ToBase(KCode const* code, LStrHandle out) {
    if (!out)
        return mgArgErr;
    LStrHandle var = out;
    ZBSubString s(&var);
    return ToBase(code, &s);
}

MgErr KCodeToTimeFormat(int32_t bits, ZBSubString* out) {
    if (!out)
        return mgArgErr;
    char const dateSep = SeparatorSetting(kDateSeparatorSetting, '/');
    char const timeSep = SeparatorSetting(kTimeSeparatorSetting, ':');
    int32_t const digits = bits & kTimeDigitsMask;
    bool const yearFour = (bits & kTimeFourDigitYear) != 0;
    // From here on the helpers do nothing once err is set, so the steps need no checks of their
    // own and the first error is the one returned. With the default separators, a 24-hour time
    // with seconds and 3 digits gives "%<%H:%M:%S%3u>T".
    MgErr err = out->Assign("%<");
    auto put = [&](char const* s) {
        if (!err)
            err = out->Append(s);
    };
    auto sep = [&](char c) {
        if (!err)
            err = AppendFormatChar(out, c);
    };
    auto fractionDigits = [&] {
        if (digits == 0)
            return;
        put("%");
        if (!err)
            err = out->AppendDecimal(digits);
        put("u");
    };
    if (bits & kTimeShowTime) {
        if (!(bits & kTimeLocaleTime)) {
            put((bits & kTime24Hour) ? "%H" : "%I");
            sep(timeSep);
            put("%M");
            if (bits & kTimeShowSeconds) {
                sep(timeSep);
                put("%S");
            }
            fractionDigits();
            if (!(bits & kTime24Hour))
                put(" %p");
        } else {
            put("%X");
            fractionDigits();
        }
    }
    if (bits & kTimeShowDate) {
        // The line break separates time from date, so it is written only when both are shown.
        if (bits & kTimeShowTime)
            put("\n");
        if (!(bits & kTimeLocaleDate)) {
            // The year goes either before or after day and month. This test and the one below
            // exclude each other, so it is written at most once.
            bool const yearFirst = (bits & kTimeYearFirst) && (bits & kTimeShowYear);
            if (yearFirst) {
                put(yearFour ? "%Y" : "%y");
                sep(dateSep);
            }
            put((bits & kTimeDayFirst) ? "%d" : "%m");
            sep(dateSep);
            put((bits & kTimeDayFirst) ? "%m" : "%d");
            if ((bits & kTimeShowYear) && !(bits & kTimeYearFirst)) {
                sep(dateSep);
                put(yearFour ? "%Y" : "%y");
            }
        } else {
            put("%x");
        }
    }
    put(">T");
    if (err)
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Bad Time FormatString created from KCode";
    return err;
}

int32_t FormatInfo(KCode* code, ZBSubString const* format, int32_t info[3]) {
    // Cleared before the arguments are checked, so the caller finds defined values even after
    // kFmtBadArgs.
    if (info)
        info[0] = info[1] = info[2] = 0;
    if (!code || !format || !info)
        return kFmtBadArgs;
    FormatSpecParser parser(*format);
    int32_t fields = 0;
    bool decided = false;
    int32_t r = parser.Restart();
    for (; r >= 0 && parser.HasField(); r = parser.Next()) {
        ++fields;
        // The first specifier alone sets code and info; later fields are still walked so that they
        // are counted and their errors reach the result. A negative result can therefore come with
        // a code already set.
        if (decided || parser.IsLiteral())
            continue;
        decided = true;
        if (!parser.HasCustomText()) {
            info[0] = parser.LeftJustify() ? 1 : 0;
            info[1] = parser.PadChar() == '0' ? 1 : 0;
            info[2] = parser.Width();
        }
        *code = KCode(CodeOfSpecifier(parser, *code));
    }
    // Literal text counts as a field, so "%d V" has two and is logged, although its code has been
    // set normally.
    if (fields != 1) {
        char text[101];
        int32_t const n = std::min(format->Length(), 100);
        std::memcpy(text, format->Text(), size_t(n));
        text[n] = 0;
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "FormatInfo called with bad KCode: " << text;
    }
    return r;
}

// The code starts as -2, fixed with two decimals, and keeps that value when format is null or has
// no specifier.
int32_t KCodeFromFormat(KCode* code, ZBSubString const* format) {
    if (!code)
        return kFmtBadArgs;
    *code = -2;
    int32_t info[3];
    return FormatInfo(code, format, info);
}

int32_t KCodeFromDisplayFormat(ZBSubString const* format, KCode* code) {
    if (!code) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Null kc";
        return 1;
    }
    if (!format)
        return kFmtBadArgs;
    FormatSpecParser parser(*format);
    int32_t r = parser.Restart();
    while (r >= 0 && parser.HasField() && parser.IsLiteral())
        r = parser.Next();
    char const c = parser.Conversion();
    // "T" and "t" carry their meaning in the custom text, which FormatSpecToText would drop, so
    // the original format is used for them. Without a usable specifier the same call leaves the
    // default code.
    if (r < 0 || !parser.HasField() || c == 'T' || c == 't') {
        KCodeFromFormat(code, format);
        return r;
    }
    FormatSpec spec = parser.Spec();
    // The "#" flag replaces whatever precision was given: "%#.6f" is treated as "%.2f" and gives
    // -2.
    if (spec.hashFlag) {
        spec.hashFlag = 0;
        spec.precision = 2;
    }
    if (spec.conversion == 'g')
        spec.conversion = 'f';
    spec.sigDigits = 0;
    // The adjusted specifier is written out by itself and parsed again, so FormatInfo sees a
    // single field without the surrounding text. The result returned is still that of the walk
    // over the original format.
    TextBuf text;
    FormatSpecToText(spec, &text, 0);
    KCodeFromFormat(code, &text);
    return r;
}

// Rewrites "g" conversions as engineering "e": "%.3g" becomes "%^.3e". An invalid format is
// replaced by "%.2f".
MgErr MutateFormatString(ZBSubString* format) {
    if (!format)
        return mgArgErr;
    FormatSpecParser parser(*format);
    if (!parser.IsValid()) {
        char text[101];
        int32_t const n = std::min(format->Length(), 100);
        std::memcpy(text, format->Text(), size_t(n));
        text[n] = 0;
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "Mutating bad format string: " << text << " to %.2f";
        return format->Assign("%.2f");
    }
    bool general = false;
    // This first walk only searches, so a format without "g" is left untouched.
    for (int32_t r = parser.Restart(); r >= 0 && parser.HasField() && !general; r = parser.Next())
        general = parser.IsSpecifier() && parser.IsGeneral();
    if (!general)
        return mgNoErr;
    TextBuf out;
    MgErr err = mgNoErr;
    // The result is built in a separate buffer and assigned at the end, so an error on the way
    // leaves format as it was.
    for (int32_t r = parser.Restart(); !err && r >= 0 && parser.HasField(); r = parser.Next()) {
        ZBSubString const& field = parser.FieldText();
        unsigned char const* const t = field.Text();
        int32_t const n = field.Length();
        if (parser.IsLiteral()) {
            // The text of a literal field has its "%%" already reduced to "%", so each one must be
            // doubled again.
            for (int32_t i = 0; i < n && !err; ++i)
                err = AppendFormatChar(&out, char(t[i]));
        } else if (!parser.IsGeneral()) {
            err = out.Append(field);
        } else {
            // A flag may occur only once in a specifier, so "^" is added only if it isn't there
            // yet. The loop starts at 1 because the "%" is written here.
            err = out.Append(parser.Engineering() ? "%" : "%^");
            for (int32_t i = 1; i < n && !err; ++i) {
                char const c = t[i] == 'g' ? 'e' : char(t[i]);
                err = out.Append(&c, 1);
            }
        }
    }
    return err ? err : format->Assign(out);
}

// The order of the list decides, not the position in the text: in "%S %H" the result points to
// "%H" at offset 3. The pointer leads into the text's own characters and is good only as long as
// they are.
unsigned char const* FindTimeOfDayCode(ZBSubString const* text) {
    if (!text || !text->Text())
        return nullptr;
    unsigned char const* const t = text->Text();
    int32_t const n = text->Length();
    for (char const* code : {"%H", "%M", "%I", "%S", "%X", "%c"}) {
        for (int32_t i = 0; i + 1 < n; ++i)
            if (t[i] == code[0] && t[i + 1] == code[1])
                return t + i;
    }
    return nullptr;
}
