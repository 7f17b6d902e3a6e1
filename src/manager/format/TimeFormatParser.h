// Time formats: literal text and time codes "%" ["#"] [digits] ["." digits]
// letter, for absolute times (TimeFormatParser) and relative times in seconds
// (RelTimeFormatParser). The parsers walk a format field by field and scan
// input text under it.
//
// Codes: a A b B weekday and month names; c X x the locale's date and time,
// time, date; d H I j m M S U w W y Y numbers; p AM/PM; u fraction of a
// second; z offset from UTC; Z zone name; % a "%"; D days (relative times).
//
// A walk: Restart(), then while the result is not negative and HasField(),
// use the field and call Next().
#pragma once

#include <cstdint>

#include "manager/format/FormatParser.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class TimeFormatParser {
public:
    explicit TimeFormatParser(ZBSubString const& format);
    virtual ~TimeFormatParser();
    TimeFormatParser(TimeFormatParser const&) = delete;
    TimeFormatParser& operator=(TimeFormatParser const&) = delete;

    virtual int32_t Restart();
    virtual int32_t Next();
    // The span [*start, *end] of the first code field of text that contains
    // index; *fieldNumber the field's number. True when the walk did not fail.
    virtual bool GetFieldStartEnd(ZBSubString const& text, int32_t index, int32_t* start, int32_t* end,
                                  int32_t* fieldNumber);
    // The walk over the format succeeds (with warnings when acceptWarnings).
    virtual bool IsValid(int32_t acceptWarnings);
    // The text scans under the format.
    virtual bool IsTextValid(ZBSubString const& text);
    // Scans the current field from *pText (not beyond end) and moves *pText
    // past what it used; *codeOut gets the code (0 for literal text). "z"
    // reads a relative time under the locale's clock format (value: seconds);
    // "c", "X" and "x" read a local time under the locale's format from the
    // zero time stamp (value: seconds since 1904).
    virtual int32_t IterText(unsigned char const** pText, unsigned char const* end, unsigned char* codeOut,
                             double* valueOut) const;
    // The locale format of a "c", "X" or "x" field, with this field's "#" and
    // fraction digits carried into it.
    virtual int32_t GetOSTimeFormat(ZBSubString* out) const;

    bool HasField() const;
    ZBSubString const& FieldText() const { return m_fieldText; }
    bool IsLiteral() const { return m_isLiteral != 0; }
    bool IsCode() const { return m_isLiteral == 0; }
    char Code() const { return m_code; }
    int32_t Digits() const { return m_digits; }
    bool NoHashFlag() const { return m_hashFlag == 0; }

protected:
    int32_t IterLiteral(unsigned char const** pText, unsigned char const* end) const;
    char const* Begin() const;
    char const* End() const;

    ZBSubString m_fieldText{"", 0};
    int32_t m_isLiteral = 0;
    char m_code = 0;
    int32_t m_digits = 0;
    int32_t m_hashFlag = 0;
    int32_t m_twentyFour = 0;
    LStrHandle m_text = nullptr;
    char const* m_pos = nullptr;
    char const* m_fieldStart = nullptr;
    LStrHandle m_unescaped = nullptr;

private:
    int32_t ScanCode(unsigned char const** pText, unsigned char const* end, double* valueOut) const;
    int32_t ScanZoneName(unsigned char const** pText, unsigned char const* end) const;
    int32_t ScanZoneOffset(unsigned char const** pText, unsigned char const* end, double* valueOut) const;
    int32_t ScanLocaleFormat(unsigned char const** pText, unsigned char const* end, double* valueOut) const;
};

class RelTimeFormatParser : public TimeFormatParser {
public:
    using TimeFormatParser::IsValid;
    using TimeFormatParser::IterText;

    explicit RelTimeFormatParser(ZBSubString const& format) : TimeFormatParser(format) {}

    int32_t Restart() override;
    int32_t Next() override;
    // Scans a relative field; a "-" before any field makes the rest negative.
    virtual int32_t IterText(unsigned char const** pText, unsigned char const* end, unsigned char* codeOut,
                             double* valueOut);
    // At least one unit (D H M S W), "u" at most once and no other code.
    virtual bool IsValid();

private:
    int32_t m_negative = 0;
};

// Appends literal text to a time format, each "%" doubled so that it stays
// literal.
MgErr AppendFormatLiteral(ZBSubString* out, ZBSubString const& text);

// The placeholder shown for the parser's current field when a time cannot be
// shown ("DD", "YYYY", "00"...). 1 when out is null.
MgErr FieldPlaceholderText(TimeFormatParser const& parser, ZBSubString* out, int32_t append);

// Skips white space, then reads up to maxDigits digits (no limit when
// negative). False when no digit follows.
bool ReadDigits(unsigned char const** pText, unsigned char const* end, int32_t maxDigits, double* valueOut);
// Digits, the engine's decimal point and more digits; false when nothing moved.
bool ReadDecimal(unsigned char const** pText, unsigned char const* end, double* valueOut);
// Clamps *value into [low, high]; always true.
bool PinDouble(double* value, double low, double high);
// The decimal point and the first digits of a fraction in [0, 1), rounded at
// max(digits, minDigits) places and then cut to digits, never reaching 1.
MgErr FractionDigitsText(ZBSubString* out, int32_t digits, int32_t append, int32_t minDigits, double fraction);
