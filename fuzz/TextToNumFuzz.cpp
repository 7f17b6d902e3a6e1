// Reads arbitrary bytes as number text with every numeric type code under a
// display code taken from the input, and through every reader of number text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "FuzzSupport.h"
#include "manager/format/KCode.h"
#include "manager/format/NumText.h"
#include "manager/format/TextNum.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/NumTypes.h"
#include "manager/report/DebugStream.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    if (size < 3 || size > 1 << 16)
        return 0;
    KCode const code = KCode(uint16_t(data[0] | (data[1] << 8)));
    char const separator = (data[2] & 1) ? ',' : '.';
    size_t const length = size - 3;
    // An exact copy, so that a read past the end is caught.
    auto const copy = std::make_unique<char[]>(length == 0 ? 1 : length);
    std::memcpy(copy.get(), data + 3, length);
    char const* const text = copy.get();
    int32_t const n = int32_t(length);

    for (int32_t type = 0; type <= 16; ++type) {
        alignas(8) unsigned char value[16] = {};
        int32_t const r = TextToNumEx(text, n, type, value, &code, separator);
        Check(r == 0 || r == 1);
        TextToNumEx(text, n, type, nullptr, &code, separator);
        char out[64];
        NumToTextByType(value, type, &code, out, int32_t(sizeof out), separator, nullptr);
    }

    char const* end = ScanNumberEnd(text, n, separator);
    Check(end >= text && end <= text + n);
    for (int32_t outLength : {n + 4, n + 16}) {
        auto const out = std::make_unique<char[]>(size_t(outLength));
        int32_t const k = SIToSciText(text, n, out.get(), outLength, separator);
        Check(k >= 0 && k < outLength && (k == 0 || out[size_t(k)] == 0));
        int32_t const c = ComplexSIToSciText(text, n, out.get(), outLength, separator);
        Check(c >= 0 && c < outLength && (c == 0 || out[size_t(c)] == 0));
    }
    for (int32_t prefix : {0, 1}) {
        char const* p = text;
        SciStrToDouble(&p, n, separator, prefix);
        Check(p >= text && p <= text + n);
    }
    using Reader = int32_t (*)(char const**, int32_t, int32_t);
    for (Reader reader : {DecStrToNum, UDecStrToNum, HexStrToNum, OctStrToNum, BinStrToNum}) {
        char const* p = text;
        reader(&p, n, data[2] % 16);
        Check(p >= text && p <= text + n);
    }
    for (int32_t base = 2; base <= 36; base += 17) {
        char const* p = text;
        int64_t v = 0;
        RTStrToNum64(&p, n, data[2] % 16, base, data[2] & 2, &v);
        Check(p >= text && p <= text + n);
    }
    int32_t stored = 0;
    char const* p = text;
    RTSciStrToNum(&p, n, data[2] & 4, int32_t(kNumInt32) | ((data[2] & 8) << 13), &stored);
    Check(p >= text && p <= text + n);
    return 0;
}
