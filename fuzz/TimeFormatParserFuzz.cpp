// Splits arbitrary bytes into a time format and an input text, walks the
// format with both time parsers, scans the text field by field and builds the
// placeholders and locale formats of every field; then expands the format,
// writes times under it and reads the text back as absolute and relative
// times.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "FuzzSupport.h"
#include "manager/format/AbsTimeText.h"
#include "manager/format/FormatParser.h"
#include "manager/format/RelTimeText.h"
#include "manager/format/TimeFormatExpand.h"
#include "manager/format/TimeFormatParser.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/time/LocaleInfo.h"

namespace {

template <class Parser>
void Walk(Parser& parser, unsigned char const* text, int32_t length) {
    unsigned char const* p = text;
    unsigned char const* const end = text + length;
    int32_t fields = 0;
    for (int32_t r = parser.Restart(); r >= 0 && parser.HasField(); r = parser.Next()) {
        Check(++fields <= 1 << 17);
        unsigned char code = 0;
        double value = 0;
        parser.IterText(&p, end, &code, &value);
        Check(p >= text && p <= end);
        TextBuf placeholder;
        FieldPlaceholderText(parser, &placeholder, 0);
        if (parser.IsCode() && (parser.Code() == 'c' || parser.Code() == 'X' || parser.Code() == 'x')) {
            TextBuf format;
            if (parser.GetOSTimeFormat(&format) == 0)
                Check(TimeFormatParser(format).IsValid(1));
        }
    }
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    GetLocaleTimeInfo()->InitLocaleTime();
    if (size < 1 || size > 1 << 16)
        return 0;
    size_t const split = data[0] < size ? data[0] : size - 1;
    size_t const formatLength = split;
    size_t const textLength = size - 1 - split;
    // Exact copies, so that a read past either end is caught.
    auto const format = std::make_unique<unsigned char[]>(formatLength + 1);
    auto const text = std::make_unique<unsigned char[]>(textLength + 1);
    std::memcpy(format.get(), data + 1, formatLength);
    std::memcpy(text.get(), data + 1 + formatLength, textLength);
    ZBSubString const formatView(format.get(), int32_t(formatLength));
    ZBSubString const textView(text.get(), int32_t(textLength));

    TimeFormatParser absolute(formatView);
    absolute.IsValid(1);
    Walk(absolute, text.get(), int32_t(textLength));
    absolute.IsTextValid(textView);
    int32_t start = 0;
    int32_t end = 0;
    int32_t field = 0;
    absolute.GetFieldStartEnd(textView, int32_t(textLength / 2), &start, &end, &field);

    RelTimeFormatParser relative(formatView);
    relative.IsValid();
    relative.IsValid(1);
    Walk(relative, text.get(), int32_t(textLength));
    relative.IsTextValid(textView);

    TextBuf expanded;
    GetExpandedTimeFormat(nullptr, &formatView, &expanded, 0);
    FormatSpecParser specs(formatView);
    for (int32_t r = specs.Restart(); r >= 0 && specs.HasField(); r = specs.Next()) {
        if (specs.IsSpecifier() && (specs.Conversion() == 'T' || specs.Conversion() == 't')) {
            GetExpandedTimeFormat(&specs, &textView, &expanded, 0);
            GetExpandedTimeFormat(&specs, nullptr, &expanded, double(size) * 97);
        }
    }
    int32_t offset = int32_t(textLength / 3);
    Check(RelTimeFormatFromText(&textView, &offset, nullptr, &expanded) == mgNoErr);
    Check(offset >= 0 && offset <= int32_t(textLength));

    TextBuf written;
    ATime128 time(int64_t(data[0]) * 123456789 - 4000000000, uint64_t(size) << 52);
    AbsTimeToText(&formatView, &time, &written, 0, data[0] % 20, data[0] & 1);
    RelTimeToText(double(time), &formatView, data[0] % 20, &written, 1);
    offset = 0;
    TextToAbsTime(&formatView, &textView, &offset, &time, data[0] & 1);
    Check(offset >= 0 && offset <= int32_t(textLength));
    Check(!(time < kMinParsedTime) && !(kMaxParsedTime < time));
    double seconds = 0;
    offset = 0;
    TextToRelTime(&formatView, &textView, &offset, &seconds);
    Check(offset >= 0 && offset <= int32_t(textLength));

    double fraction = 0;
    std::memcpy(&fraction, data, size < sizeof fraction ? size : sizeof fraction);
    TextBuf digits;
    Check(FractionDigitsText(&digits, data[0] % 80, 0, size % 70, fraction) == mgNoErr);
    return 0;
}
