// Format specifiers of numbers and times, and the iterator over a format
// string. A format is literal text and specifiers:
//
//   "%" [directive ";"] | "%" flags [width] ["." | "_" [precision]] ["<" custom ">"] letter
//
// flags are "-" "^" "#" "+" "0", each at most once; the custom text (in which
// "%>" does not close it) carries the time codes of "T" and "t".
//
// Result codes: 0 success, positive warnings that do not stop a walk,
// negative errors.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZBSubString.h"

inline constexpr int32_t kFmtNoErr = 0;
inline constexpr int32_t kFmtMemFull = 2;  // memory full while un-escaping a literal field
inline constexpr int32_t kFmtUnknownCode = 12;  // an unknown time code, read as literal text
inline constexpr int32_t kFmtPastLastField = 21;  // Next after the last field
inline constexpr int32_t kFmtFractionMissing = 142;  // a relative fraction field that did not match
inline constexpr int32_t kFmtPlaceholder = 154;  // a field matched by its placeholder text
inline constexpr int32_t kFmtBadArgs = -10;
inline constexpr int32_t kFmtCustomNotAllowed = -12;  // custom text on a conversion other than "t" and "T"
inline constexpr int32_t kFmtHashAtEnd = -13;
inline constexpr int32_t kFmtBeyondEnd = -15;
inline constexpr int32_t kFmtLiteralMismatch = -16;
inline constexpr int32_t kFmtNoConversion = -17;  // no conversion letter, unknown or unscannable code
inline constexpr int32_t kFmtNotRelative = -18;  // a code not allowed in a relative time
inline constexpr int32_t kFmtRepeatedFlag = -22;
inline constexpr int32_t kFmtNoPercent = -23;
inline constexpr int32_t kFmtNoLocaleFormat = -153;

// One parsed specifier.
struct FormatSpec {
    char conversion = 'f';  // "." for a decimal-separator directive; 0 when nothing was parsed
    int32_t leftJustify = 0;
    int32_t hashFlag = 0;
    int32_t sigDigits = 0;  // the precision came after "_"
    char padChar = ' ';
    int32_t precision = 0;  // -1 when none was given (after ParseFormatSpec)
    int32_t width = 0;
    int32_t engineering = 0;
    int32_t showPlus = 0;
    int32_t customLength = 0;
    int32_t customOffset = 0;  // from the specifier's "%"
    char decimalSep = 0;       // of a directive: '.', ',' or 0 for the engine's decimal point
};

// Parses the specifier at *pos (its "%"); on success *pos is just after it.
int32_t ParseFormatSpec(char const** pos, char const* end, FormatSpec* spec);
// ParseFormatSpec at text + *offset (0 when offset is null), storing the
// offset after the specifier; 0 for success or a warning, else 42.
int32_t ParseFormatSpecAt(ZBSubString const* text, int32_t* offset, FormatSpec* spec);
// The text of a specifier without its custom text; 42 when spec has no conversion.
MgErr FormatSpecToText(FormatSpec const& spec, ZBSubString* out, int32_t append);
// The precision of a conversion that gives none.
int32_t DefaultPrecision(char conversion);
// One literal field from *pos: up to a "%" that starts a specifier, "%%" read
// as "%" (then held in *unescaped). *pos moves past it.
MgErr ScanLiteralText(char const** pos, char const* end, ZBSubString* field, LStrHandle* unescaped);
// "%<%.<digits>X\n%x>T" (-1 digits stand for 3): time of day and date in the
// locale's formats. 1 when out is null.
MgErr DefaultAbsTimeSpec(ZBSubString* out, int32_t digits);
MgErr DefaultAbsTimeSpec(LStrHandle out, int32_t digits);

// Walks a format string field by field. It works on its own copy, so the
// caller's text may change afterwards; the field views stay valid until the
// next step. A walk: Restart(), then while the result is not negative and
// HasField(), use the field and call Next().
class FormatSpecParser {
public:
    explicit FormatSpecParser(ZBSubString const& format);
    ~FormatSpecParser();
    FormatSpecParser(FormatSpecParser const&) = delete;
    FormatSpecParser& operator=(FormatSpecParser const&) = delete;

    int32_t Restart();
    int32_t Next();
    bool HasField() const;

    ZBSubString const& FieldText() const { return m_fieldText; }
    ZBSubString const& CustomText() const { return m_customText; }
    bool HasCustomText() const { return m_spec.customLength > 0; }
    bool IsLiteral() const { return m_isLiteral != 0; }
    bool IsSpecifier() const { return m_isLiteral == 0; }
    FormatSpec const& Spec() const { return m_spec; }
    char Conversion() const { return m_spec.conversion; }
    bool IsGeneral() const { return m_spec.conversion == 'g'; }
    char PadChar() const { return m_spec.padChar; }
    bool LeftJustify() const { return m_spec.leftJustify != 0; }
    bool ShowPlus() const { return m_spec.showPlus != 0; }
    bool HashFlag() const { return m_spec.hashFlag != 0; }
    bool SigDigits() const { return m_spec.sigDigits != 0; }
    bool Engineering() const { return m_spec.engineering != 0; }
    int32_t Width() const { return m_spec.width; }
    // The separator of a directive, the engine's decimal point for 0.
    char GetDecimalSeparator() const;
    // The precision of the current specifier, from its custom time codes for "T" and "t".
    int32_t GetPrecision() const;

    bool IsValid() const { return m_valid != 0; }
    int32_t FieldCount() const { return m_fieldCount; }

private:
    bool IsFieldValid() const;
    char const* Begin() const;
    char const* End() const;

    ZBSubString m_fieldText{"", 0};
    ZBSubString m_customText{"", 0};
    int32_t m_isLiteral = 0;
    FormatSpec m_spec;
    LStrHandle m_text = nullptr;
    char const* m_pos = nullptr;
    char const* m_fieldStart = nullptr;
    LStrHandle m_unescaped = nullptr;
    int32_t m_valid = 1;
    int32_t m_fieldCount = 0;
};
