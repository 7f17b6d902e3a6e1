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
#include "typedesc/core/descriptor/TDHandles.h"

namespace {

using namespace fmtcode;

enum class FastLetter { kNone, kDecimal, kFixed, kString };

struct FastSpec {
    FastLetter letter = FastLetter::kNone;
    int32_t precision = 6;
    int32_t begin = 0;  // the "%"
    int32_t end = 0;    // past the letter
};

bool IsPlainLiteral(unsigned char c) { return c != '%' && c != '\\'; }

// Literal text without "%" or backslash around one of "%d", "%s", "%f" or "%."
// digits "f"; the precision pinned as the walk pins it.
FastSpec ReadFastFormat(unsigned char const* f, int32_t n) {
    FastSpec spec;
    int32_t i = 0;
    while (i < n && IsPlainLiteral(f[i]))
        ++i;
    if (i + 1 >= n || f[i] != '%')
        return {};
    spec.begin = i++;
    bool const point = f[i] == '.';
    if (point) {
        int32_t p = 0;
        for (++i; i < n && f[i] >= '0' && f[i] <= '9'; ++i)
            p = std::min(p * 10 + (f[i] - '0'), kMaxFormatPrecision);
        spec.precision = p;
        if (i >= n || f[i] != 'f')
            return {};
    }
    switch (f[i]) {
    case 'd': spec.letter = FastLetter::kDecimal; break;
    case 's': spec.letter = FastLetter::kString; break;
    case 'f': spec.letter = FastLetter::kFixed; break;
    default: return {};
    }
    if (point && spec.letter != FastLetter::kFixed)
        return {};
    spec.end = ++i;
    for (; i < n; ++i)
        if (!IsPlainLiteral(f[i]))
            return {};
    return spec;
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
    if (size < 2 || (code != kNumSingle && code != kNumDouble && code != kNumExtended) ||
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
    FastSpec const spec = ReadFastFormat(format, length);
    int32_t const suffix = length - spec.end;
    if (spec.letter == FastLetter::kNone || spec.begin + suffix > size)
        return -1;
    int32_t const code = td.GetTypeCode();
    char* const out = reinterpret_cast<char*>(buffer) + spec.begin;
    int32_t const room = size - spec.begin - suffix;
    int32_t n = -1;
    switch (spec.letter) {
    case FastLetter::kDecimal: n = DecimalText(code, data, out, room); break;
    case FastLetter::kFixed: n = FixedText(code, data, spec.precision, separator, out, room); break;
    case FastLetter::kString: n = code == kString ? StringText(data, out, room) : -1; break;
    default: break;
    }
    if (n < 0)
        return -1;
    if (spec.begin)
        std::memcpy(buffer, format, static_cast<size_t>(spec.begin));
    if (suffix)
        std::memcpy(out + n, format + spec.end, static_cast<size_t>(suffix));
    return spec.begin + n + suffix;
}
