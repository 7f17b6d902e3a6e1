// Walks arbitrary bytes as a numeric format string: every field, the
// specifier grammar at every "%", the display code the format names, and
// that code written back as a specifier and used to write a number into an
// exactly sized buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "FuzzSupport.h"
#include "manager/format/FormatParser.h"
#include "manager/format/KCode.h"
#include "manager/format/NumText.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/NumTypes.h"
#include "manager/report/DebugStream.h"

namespace {

// A specifier written as text parses back to the same fields.
void CheckRoundTrip(FormatSpec const& spec) {
    // Specs with these fields skip the round trip; a precision of -1 still takes part.
    if (spec.conversion == '.' || spec.customLength > 0 || spec.width < 0 || spec.precision < -1)
        return;
    TextBuf text;
    Check(FormatSpecToText(spec, &text, 0) == mgNoErr);
    char const* p = reinterpret_cast<char const*>(text.Text());
    char const* const end = p + text.Length();
    FormatSpec again;
    // Parsing moves p, so p meeting end below shows that the text is one whole specifier with
    // nothing left over.
    Check(ParseFormatSpec(&p, end, &again) == 0);
    Check(p == end);
    Check(again.conversion == spec.conversion && again.width == spec.width && again.precision == spec.precision &&
          again.leftJustify == spec.leftJustify && again.hashFlag == spec.hashFlag &&
          again.showPlus == spec.showPlus && again.engineering == spec.engineering &&
          again.sigDigits == spec.sigDigits && again.padChar == spec.padChar);
}

// The result must leave room for its terminating zero: with a size of 1 only n == 0 passes, an
// empty string.
void WriteWithCode(KCode code, double value) {
    for (int32_t size : {1, 8, 16, 64}) {
        // Allocated anew at each size, so that a write past the end leaves the allocation instead
        // of landing in spare room.
        auto buffer = std::make_unique<char[]>(size_t(size));
        int32_t const n = NumToText(&value, kNumDouble, code, buffer.get(), size);
        Check(n >= 0 && n < size && buffer[size_t(n)] == 0);
    }
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    // At most 65536 bytes, which keeps the casts to int32_t below exact.
    if (size > 1 << 16)
        return 0;
    // An exact copy, so that a read past the end is caught.
    auto const text = std::make_unique<char[]>(size + 1);
    std::memcpy(text.get(), data, size);
    int32_t const length = int32_t(size);
    ZBSubString const format(text.get(), length);

    // Steps by one byte even after a parsed specifier, so "%%d" is tried at 0 and again at 1.
    for (int32_t at = 0; at < length; ++at) {
        if (text[size_t(at)] != '%')
            continue;
        char const* p = text.get() + at;
        FormatSpec spec;
        if (ParseFormatSpec(&p, text.get() + length, &spec) == 0) {
            // Success consumes at least one byte and stops within the text; a failure must leave p
            // where it started.
            Check(p > text.get() + at && p <= text.get() + length);
            CheckRoundTrip(spec);
        } else {
            Check(p == text.get() + at);
        }
    }

    FormatSpecParser parser(format);
    int32_t fields = 0;
    for (int32_t r = parser.Restart(); r >= 0 && parser.HasField(); r = parser.Next()) {
        ++fields;
        // Bounds the walk: a parser that stops advancing fails here instead of looping forever.
        Check(fields <= length);
        ZBSubString const& field = parser.FieldText();
        Check(field.Length() >= 0 && field.Length() <= length);
        parser.GetPrecision();
        parser.GetDecimalSeparator();
    }
    Check(parser.FieldCount() <= length);

    KCode code = -2;
    int32_t info[3];
    FormatInfo(&code, &format, info);
    // Keeps this result, as code is passed by address again further down.
    KCode const k = code;
    (void)KCodeClass(&k);
    TextBuf base;
    if (ToBase(&k, &base) == mgNoErr) {
        FormatSpecParser written(base);
        Check(written.IsValid());
    }
    double value = 0;
    // Fewer than eight bytes fill only the front of value and the rest stays zero; the bits may
    // also form a NaN or an infinity.
    std::memcpy(&value, data, size < sizeof value ? size : sizeof value);
    WriteWithCode(k, value);
    KCodeFromDisplayFormat(&format, &code);

    TextBuf mutated;
    mutated.Assign(format);
    Check(MutateFormatString(&mutated) == mgNoErr);
    // A valid format must stay valid once mutated; an invalid one may end up either way.
    Check(FormatSpecParser(mutated).IsValid() || !parser.IsValid());
    return 0;
}
