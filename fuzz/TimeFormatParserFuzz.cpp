// Splits arbitrary bytes into a time format and an input text, walks the
// format with both time parsers, scans the text field by field and builds the
// placeholders and locale formats of every field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "manager/TimeFormatParser.h"
#include "manager/localeinfo.h"
#include "manager/DebugStream.h"
#include "manager/memory.h"

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

// Diagnostics are expected on bad input; only a fatal report ends the run.
void QuietReports(char const*, int, char const*, _DebugOutputLevel level, char const*) {
    if (level >= kDAbort)
        std::abort();
}

// A time text reader that takes a few bytes, as the real ones would.
int32_t TakeSome(ZBSubString const& format, ZBSubString const& text, int32_t* offset, double* seconds) {
    *offset = text.Length() < format.Length() ? text.Length() : format.Length();
    *seconds = 1.5;
    return text.Length() % 3 == 0 ? -1 : 0;
}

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

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (!MemManagerIsInitialized()) {
        MemManagerInit(nullptr);
        SetDebugStreamHandler(QuietReports);
    }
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

    SetTimeTextScanners({(data[0] & 1) ? TakeSome : nullptr, (data[0] & 2) ? TakeSome : nullptr});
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
    SetTimeTextScanners({nullptr, nullptr});

    double fraction = 0;
    std::memcpy(&fraction, data, size < sizeof fraction ? size : sizeof fraction);
    TextBuf digits;
    Check(FractionDigitsText(&digits, data[0] % 80, 0, size % 70, fraction) == mgNoErr);
    return 0;
}
