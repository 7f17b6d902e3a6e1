// Reads arbitrary 16-byte flattened extended values. Every pattern gives some
// double; writing that double and reading it back must give it again, a NaN
// must be one of the two NaN patterns and every other value keeps its sign.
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

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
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
    }
    return 0;
}
