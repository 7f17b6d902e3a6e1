#include "manager/format/DateTimeText.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <ctime>

#include "manager/format/PrintfEntry.h"
#include "manager/report/DebugStream.h"
#include "manager/text/Sort.h"
#include "manager/text/StringSupport.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "manager/DateTimeText";
constexpr size_t kTextLimit = 128;

// d/10 in units of 2^-64, rounded to nearest.
constexpr uint64_t kTenths[10] = {
    0u,
    1844674407370955162u,
    3689348814741910323u,
    5534023222112865485u,
    7378697629483820646u,
    9223372036854775808u,
    11068046444225730970u,
    12912720851596686131u,
    14757395258967641293u,
    16602069666338596454u,
};

char const* const kDateFormats[3] = {"%m/%d/%y", "%A, %B %d, %Y", "%a, %b %d, %Y"};

char* Strftime(uint32_t engineSeconds, char const* format, char* buffer) {
    uint32_t secs = engineSeconds;
    StdToT(&secs);
    time_t const t = time_t(secs);
    struct tm fields;
    if (!localtime_r(&t, &fields) || std::strftime(buffer, kTextLimit, format, &fields) == 0)
        buffer[0] = 0;
    return buffer;
}

}  // namespace

extern "C" {

char* FormatDateCString(uint32_t engineSeconds, int32_t mode, char* buffer) {
    if (mode < 0 || mode > 2) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "Invalid mode";
        return buffer;
    }
    return Strftime(engineSeconds, kDateFormats[mode], buffer);
}

char* FormatTimeCString(uint32_t engineSeconds, int32_t withSeconds, char* buffer) {
    return Strftime(engineSeconds, withSeconds ? "%I:%M:%S %p" : "%I:%M %p", buffer);
}

char* FormatASCIITime(uint32_t engineSeconds, char* buffer) {
    FormatDateCString(engineSeconds, 2, buffer);
    size_t const n = std::strlen(buffer);
    buffer[n] = ' ';
    FormatTimeCString(engineSeconds, 1, buffer + n + 1);
    return buffer;
}

char* DateCString(uint32_t engineSeconds, int32_t mode) {
    static char s_text[256];
    return FormatDateCString(engineSeconds, Pin(mode, 0, 2), s_text);
}

char* TimeCString(uint32_t engineSeconds, int32_t withSeconds) {
    static char s_text[128];
    return FormatTimeCString(engineSeconds, withSeconds, s_text);
}

char* ASCIITime(uint32_t engineSeconds) {
    static char s_text[256];
    return FormatASCIITime(engineSeconds, s_text);
}

}  // extern "C"

char* FormatTimeStamp(MilliTimeStamp stamp, char* buffer) {
    stamp.seconds += stamp.millis / 1000u;
    stamp.millis = uint16_t(stamp.millis % 1000u);
    char date[kTextLimit];
    char time[kTextLimit];
    FormatDateCString(stamp.seconds, 0, date);
    FormatTimeCString(stamp.seconds, 1, time);
    // The milliseconds go right after the last digit of the time, before the designator.
    size_t cut = std::strlen(time);
    while (cut > 0 && !std::isdigit(static_cast<unsigned char>(time[cut - 1])))
        --cut;
    char const* const designator = time + cut;
    char head[kTextLimit];
    std::memcpy(head, time, cut);
    head[cut] = 0;
    SNPrintf(reinterpret_cast<unsigned char*>(buffer), kTimeStampSize,
             reinterpret_cast<unsigned char const*>("%s %s.%03d%s"), date, head, int32_t(stamp.millis), designator);
    return buffer;
}

MgErr FractionToDecimalText(uint32_t upper, uint32_t lower, int32_t digits, ZBSubString* out, int32_t keepLength) {
    if (!out)
        return 1;
    if (digits < 0)
        digits = 0;
    MgErr const err = out->Resize(digits + 2 + (keepLength ? out->Length() : 0));
    unsigned char* text = err == mgNoErr ? out->Text() : nullptr;
    uint64_t f = (uint64_t{upper} << 32) | lower;
    int32_t const k = int32_t(digits / std::log10(2.0));
    if (k <= 63) {
        uint64_t const half = uint64_t{1} << (63 - k);
        if (f + half >= f)
            f += half;
    }
    if (text) {
        text[0] = '0';
        text[1] = gDecimalPt;
    }
    for (int32_t i = 0; i < digits; ++i) {
        int32_t d = 9;
        while (kTenths[d] > f)
            --d;
        if (text)
            text[2 + i] = static_cast<unsigned char>('0' + d);
        f = (f - kTenths[d]) * 10u;
    }
    return err;
}

int32_t ParseDecimalFraction(char const** cursor, char const* end, uint64_t* fraction) {
    char const* p = *cursor;
    while (p < end && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (end - p < 2 || static_cast<unsigned char>(p[0]) != gDecimalPt ||
        !std::isdigit(static_cast<unsigned char>(p[1])))
        return 1;
    char const* const first = p + 1;
    char const* last = first;
    while (last < end && std::isdigit(static_cast<unsigned char>(*last)))
        ++last;
    uint64_t v = 0;
    for (char const* q = last; q > first;) {
        --q;
        v = v / 10u + kTenths[*q - '0'];
    }
    *cursor = last;
    if (fraction)
        *fraction = v;
    return 0;
}

int32_t ParseDecimalFractionAt(ZBSubString const& text, int32_t* offset, uint64_t* fraction) {
    int32_t const start = offset ? *offset : 0;
    if (start < 0 || start > text.Length())
        return 1;
    char const* const begin = reinterpret_cast<char const*>(text.Text());
    char const* cursor = begin + start;
    int32_t const result = ParseDecimalFraction(&cursor, begin + text.Length(), fraction);
    if (offset && result == 0)
        *offset = int32_t(cursor - begin);
    return result;
}
