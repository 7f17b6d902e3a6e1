// Reads arbitrary 16-byte flattened extended values. Every pattern gives some
// double; writing that double and reading it back must give it again, a NaN
// must be one of the two NaN patterns and every other value keeps its sign.
// Each double is classified alike by both classifiers and reads back from
// its exponential text; the input itself is read as number text too.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "manager/numeric/FloatClassify.h"

namespace {

uint64_t BitsOf(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    for (size_t at = 0; at + kFlatExtSize <= size; at += kFlatExtSize) {
        double value = 0;
        FlatExtToDouble(data + at, &value);
        uint64_t const bits = BitsOf(value);
        int32_t const cls = GetFPClass(value);
        bool const isNaN = cls == kFPSignallingNaN || cls == kFPQuietNaN;
        if (isNaN) {
            if (bits != 0x7FFFFFFFFFFFFFFF && bits != 0x7FF0000000000001) {
                std::abort();
            }
        }
        unsigned char flat[kFlatExtSize];
        DoubleToFlatExt(&value, flat);
        double again = 0;
        FlatExtToDouble(flat, &again);
        if (BitsOf(again) != bits) {
            std::abort();
        }
        // Every value but a NaN keeps the sign of the flattened form.
        bool const negative = (data[at] & 0x80) != 0;
        if (!isNaN && negative != ((bits >> 63) != 0)) {
            std::abort();
        }
        int32_t const coarse = ClassifyFloatNumber(&value, kFloatTypeDouble);
        bool const infinite = cls == kFPNegInf || cls == kFPPosInf;
        if ((coarse == kFloatNaN) != isNaN || (coarse == kFloatNegInf || coarse == kFloatPosInf) != infinite)
            std::abort();
        char text[64];
        int32_t const n = DoubleToText(text, sizeof text, 16, &value, 1);
        double back = 0;
        TextToDouble(text, &back);
        if (n <= 0 || n >= int32_t(sizeof text) || (isNaN ? !std::isnan(back) : BitsOf(back) != bits))
            std::abort();
    }
    // The input as text, ended where a text of the engine's would end.
    char text[65] = {};
    std::memcpy(text, data, size < 64 ? size : 64);
    double read = 0;
    TextToDouble(text, &read);
    return 0;
}
