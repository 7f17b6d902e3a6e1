#include "manager/format/RelTimeText.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "manager/format/PrintfEntry.h"
#include "manager/format/TextNum.h"
#include "manager/format/TimeFormatParser.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringSupport.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "manager/RelTimeText";
constexpr int32_t kDoubleType = 10;

struct Unit {
    char code;
    double seconds;
};

// Largest first; the fraction "u" is below the second.
constexpr Unit kUnits[] = {{'W', 604800}, {'D', 86400}, {'H', 3600}, {'M', 60}, {'S', 1}};

int32_t UnitIndex(char code) {
    for (int32_t i = 0; i < int32_t(std::size(kUnits)); ++i)
        if (kUnits[i].code == code)
            return i;
    return -1;
}

bool StartsWithNoCase(unsigned char const* p, unsigned char const* end, char const* word) {
    size_t const n = std::strlen(word);
    if (size_t(end - p) < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(p[i]) != word[i])
            return false;
    return true;
}

}  // namespace

int32_t RelTimeToText(double value, ZBSubString const* format, int32_t minFractionDigits, ZBSubString* out,
                      int32_t append) {
    if (!format || !out)
        return 1;
    if (!append)
        if (MgErr err = out->Resize(0))
            return err;
    bool const negative = value < 0;
    double rest = negative ? -value : value;

    RelTimeFormatParser parser(*format);
    bool present[std::size(kUnits)] = {};
    bool fractionPresent = false;
    for (int32_t r = parser.Restart(); r >= 0 && parser.HasField(); r = parser.Next()) {
        if (!parser.IsCode())
            continue;
        if (parser.Code() == 'u')
            fractionPresent = true;
        else if (int32_t i = UnitIndex(parser.Code()); i >= 0)
            present[i] = true;
    }
    double counts[std::size(kUnits)] = {};
    for (size_t i = 0; i < std::size(kUnits); ++i) {
        if (!present[i])
            continue;
        counts[i] = std::floor(rest / kUnits[i].seconds);
        rest -= counts[i] * kUnits[i].seconds;
        if (rest == 0)
            rest = 0;  // no negative zero
    }
    double fraction = 0;
    if (fractionPresent) {
        fraction = rest - std::floor(rest);
        rest = std::floor(rest);
    }

    bool signWritten = false;
    int32_t r = parser.Restart();
    for (; r >= 0 && parser.HasField(); r = parser.Next()) {
        MgErr err = mgNoErr;
        if (parser.IsLiteral()) {
            err = out->Append(parser.FieldText());
        } else if (parser.Code() == 'u') {
            err = FractionDigitsText(out, parser.Digits(), 1, minFractionDigits, fraction);
        } else if (int32_t const i = UnitIndex(parser.Code()); i >= 0) {
            if (negative && !signWritten)
                err = out->Append("-");
            signWritten = true;
            unsigned char text[400];
            int32_t const n = SPrintf(text, reinterpret_cast<unsigned char const*>("%.0f"), counts[i]);
            if (err == mgNoErr && n == 1 && parser.NoHashFlag())
                err = out->Append("0");
            if (err == mgNoErr)
                err = out->Append(text, n);
        }
        if (err != mgNoErr)
            return err;
    }
    return r < 0 ? 1 : 0;
}

int32_t TextToRelTime(ZBSubString const* format, ZBSubString const* text, int32_t* offset, double* value) {
    if (!format || !text)
        return 1;
    int32_t const start = offset ? *offset : 0;
    if (start < 0 || start > text->Length())
        return 1;
    unsigned char const* const begin = text->Text();
    unsigned char const* const end = begin + text->Length();
    unsigned char const* p = begin + start;
    bool negative = false;
    while (p < end && (std::isspace(*p) || *p == '-' || *p == '+')) {
        negative = negative || *p == '-';
        ++p;
    }
    if (StartsWithNoCase(p, end, "inf") || StartsWithNoCase(p, end, "nan")) {
        char const* position = reinterpret_cast<char const*>(begin + start);
        double number = 0;
        SciStrToTypedNum(&position, int32_t(end - (begin + start)), kDoubleType, &number, gDecimalPt);
        if (value)
            *value = number;
        if (offset)
            *offset = int32_t(reinterpret_cast<unsigned char const*>(position) - begin);
        return 0;
    }
    RelTimeFormatParser parser(*format);
    double units[std::size(kUnits)] = {};
    double fraction = 0;
    int32_t scan = 0;
    int32_t r = parser.Restart();
    for (; r >= 0 && parser.HasField(); r = parser.Next()) {
        unsigned char code = 0;
        double v = 0;
        scan = parser.IterText(&p, end, &code, &v);
        if (!parser.IsCode() || scan < 0)
            continue;
        if (code == 'u')
            fraction = v;
        else if (int32_t const i = UnitIndex(char(code)); i >= 0)
            units[i] = v;
        else
            DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Unknown code in TextToRelTime";
    }
    if (offset)
        *offset = int32_t(p - begin);
    double sum = fraction;
    for (size_t i = 0; i < std::size(kUnits); ++i)
        sum += units[i] * kUnits[i].seconds;
    if (value)
        *value = negative ? -sum : sum;
    if (r < 0)
        return 1;
    return scan < 0 ? 1 : 0;
}
