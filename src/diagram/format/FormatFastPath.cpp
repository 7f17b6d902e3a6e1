#include "diagram/format/FormatFastPath.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "diagram/format/FormatEngine.h"
#include "diagram/format/FormatTypeCodes.h"
#include "manager/numeric/FloatClassify.h"
#include "manager/numeric/NumTypes.h"
#include "manager/report/NativeBytes.h"
#include "manager/text/StringSupport.h"
#include "typedesc/core/TDHandles.h"

namespace {

using namespace fmtcode;

enum class FastLetter { kNone, kDecimal, kFixed, kString };

struct FastSpec {
    FastLetter letter = FastLetter::kNone;
    int32_t precision = 6;
};

// "%d", "%s", "%f" or "%." digits "f"; the precision pinned as the walk
// pins it.
FastSpec ReadFastSpec(unsigned char const* f, int32_t n) {
    if (n < 2 || f[0] != '%')
        return {};
    if (n == 2) {
        switch (f[1]) {
        case 'd': return {FastLetter::kDecimal};
        case 's': return {FastLetter::kString};
        case 'f': return {FastLetter::kFixed, 6};
        default: return {};
        }
    }
    if (f[1] != '.' || f[n - 1] != 'f')
        return {};
    int32_t p = 0;
    for (int32_t i = 2; i < n - 1; ++i) {
        if (f[i] < '0' || f[i] > '9')
            return {};
        p = std::min(p * 10 + (f[i] - '0'), kMaxFormatPrecision);
    }
    return {FastLetter::kFixed, p};
}

int32_t Chars(std::to_chars_result r, char const* begin) { return r.ec == std::errc() ? int32_t(r.ptr - begin) : -1; }

int32_t DecimalText(int32_t code, void const* data, char* out, int32_t size) {
    char* const end = out + size;
    switch (code) {
    case kNumInt8: return Chars(std::to_chars(out, end, zb::LoadNative<int8_t>(data)), out);
    case kNumInt16: return Chars(std::to_chars(out, end, zb::LoadNative<int16_t>(data)), out);
    case kNumInt32: return Chars(std::to_chars(out, end, zb::LoadNative<int32_t>(data)), out);
    case kNumInt64: return Chars(std::to_chars(out, end, zb::LoadNative<int64_t>(data)), out);
    case kNumUInt8: return Chars(std::to_chars(out, end, zb::LoadNative<uint8_t>(data)), out);
    case kNumUInt16: return Chars(std::to_chars(out, end, zb::LoadNative<uint16_t>(data)), out);
    case kNumUInt32: return Chars(std::to_chars(out, end, zb::LoadNative<uint32_t>(data)), out);
    case kNumUInt64: return Chars(std::to_chars(out, end, zb::LoadNative<uint64_t>(data)), out);
    default: return -1;
    }
}

// Finite reals only: NaN and the infinities take the walk.
int32_t FixedText(int32_t code, void const* data, int32_t precision, int32_t separator, char* out, int32_t size) {
    if ((code != kNumSingle && code != kNumDouble && code != kNumExtended) ||
        ClassifyFloatNumber(data, code) != kFloatOrdinary)
        return -1;
    double d = code == kNumSingle ? double(zb::LoadNative<float>(data)) : zb::LoadNative<double>(data);
    int32_t n = 0;
    if (gFixNegZero && d == 0 && std::signbit(d)) {
        out[n++] = '-';
        d = 0;
    }
    int32_t const full = DoubleToText(out + n, size_t(size - n), precision, &d, 0);
    if (full < 0 || full >= size - n)
        return -1;
    n += full;
    char const sep = char(separator & 0xFF);
    if (sep != '.' && sep != 0)
        std::replace(out, out + n, '.', sep);
    return n;
}

int32_t StringText(void const* data, char* out, int32_t size) {
    LStrHandle const h = zb::LoadNative<LStrHandle>(data);
    int32_t const n = h && *h && (*h)->cnt > 0 ? (*h)->cnt : 0;
    if (n > size)
        return -1;
    if (n)
        std::memcpy(out, (*h)->str, size_t(n));
    return n;
}

}  // namespace

int32_t FastFormatOne(unsigned char const* format, int32_t length, TDR const& td, void const* data,
                      int32_t separator, unsigned char* buffer, int32_t size) {
    if (!format || !data || !buffer || size < 2)
        return -1;
    FastSpec const spec = ReadFastSpec(format, length);
    if (spec.letter == FastLetter::kNone)
        return -1;
    int32_t const code = td.GetTypeCode();
    char* const out = reinterpret_cast<char*>(buffer);
    switch (spec.letter) {
    case FastLetter::kDecimal: return DecimalText(code, data, out, size);
    case FastLetter::kFixed: return FixedText(code, data, spec.precision, separator, out, size);
    case FastLetter::kString: return code == kString ? StringText(data, out, size) : -1;
    default: return -1;
    }
}
