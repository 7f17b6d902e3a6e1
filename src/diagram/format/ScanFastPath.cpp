/*
 * Tries simple numeric formats in one pass over a byte buffer. FastScan follows the format as the
 * general walk does, but gives up with -1 at the first thing it does not handle, so that the walk
 * can start afresh. For that reason the numbers wait in a local array and are stored only after
 * the whole format has matched.
 */
#include "diagram/format/ScanFastPath.h"

#include <algorithm>

#include "diagram/format/ScanEngine.h"
#include "diagram/format/ScanValue.h"
#include "manager/numeric/NumTypes.h"
#include "typedesc/core/descriptor/TDHandles.h"

namespace {

// Outputs read before any is stored.
constexpr int32_t kFastScanValues = 8;

// Filled by ReadNumber; left uninitialised, as most are never used.
struct ScannedNumber {
    int32_t code;
    bool isInteger;
    int64_t integer;
    double real;
};

int32_t SkipScanBlanks(char const* text, int32_t length, int32_t pos) {
    while (pos < length && IsScanBlank(static_cast<unsigned char>(text[pos])))
        ++pos;
    return pos;
}

// The conversion letter for the output of type code into r; the bytes it
// takes of text (n bytes), 0 when it reads nothing or is not a common one.
int32_t ReadNumber(char letter, int32_t code, char const* text, int32_t n, int32_t separator, ScannedNumber* r) {
    r->code = code;
    // Both values are passed to StoreScannedNumber whichever kind was read, so both must be
    // defined.
    r->integer = 0;
    r->real = 0;
    if (letter == 'd' && code >= kNumInt8 && code <= kNumUInt64) {
        r->isInteger = true;
        return ReadScanInteger(text, n, code, 10, false, &r->integer);
    }
    if ((letter == 'f' || letter == 'e' || letter == 'g') && code >= kNumSingle && code <= kNumExtended) {
        int32_t used = 0;
        r->isInteger = false;
        r->real = ReadScanReal(text, n, separator, false, &used);
        return used;
    }
    // Anything else, such as the 5 of %5d or the second sign of %%, reads nothing and so leaves
    // the format to the walk.
    return 0;
}

}  // namespace

int32_t FastScan(unsigned char const* format, int32_t formatLength, unsigned char const* input, int32_t length,
                 int32_t count, FormatValueList* values, DSTM const* map, int32_t separator) {
    // The upper bound on count also keeps k inside the read array.
    if (!format || !input || !values || !map || count <= 0 || count > kFastScanValues || length < 0)
        return -1;
    char const* const text = reinterpret_cast<char const*>(input);
    FormatValuePair* const pairs = FormatPairs(values);
    ScannedNumber read[kFastScanValues];
    int32_t k = 0;
    int32_t pos = 0;
    int32_t i = 0;
    // As the walk: the format is followed while input is left.
    while (i < formatLength && pos < length) {
        unsigned char const c = format[i];
        if (IsScanFormatBlank(c)) {
            pos = SkipScanBlanks(text, length, pos);
            ++i;
        } else if (c == '\\') {
            return -1;
        } else if (c != '%') {
            if (static_cast<unsigned char>(text[pos]) != c)
                return -1;
            ++pos;
            ++i;
        } else {
            if (i + 1 >= formatLength || k >= count)
                return -1;
            pos = SkipScanBlanks(text, length, pos);
            // Missing input is left to the walk, which applies the defaults and records the stop
            // position.
            if (pos >= length)
                return -1;
            int32_t const window = std::min(length - pos, kScanNumberText);
            int32_t const used = ReadNumber(static_cast<char>(format[i + 1]), FormatPairTD(map, pairs, k).GetTypeCode(),
                                            text + pos, window, separator, &read[k]);
            if (used <= 0)
                return -1;
            pos += used;
            i += 2;
            ++k;
        }
    }
    while (i < formatLength && IsScanFormatBlank(format[i]))
        ++i;
    if (i < formatLength || k != count)
        return -1;
    // Nothing turns back from here. For the format "%d, %f" and the text "12, 3.5" the conversions
    // take 2 and 3 bytes, and with the comma and the blank pos ends at 7.
    for (int32_t j = 0; j < count; ++j)
        StoreScannedNumber(read[j].code, pairs[j].data, read[j].real, read[j].integer, read[j].isInteger);
    values->result = 0;
    return pos;
}
