/*
 * Assembles two waveform type descriptors from small builder functions that each return a byte
 * vector, then freezes them into fixed-size arrays. Nested descriptors are built first and
 * appended whole to the parts of the enclosing one, so the size words come out right from the
 * inside outward. The declared array sizes must equal the built lengths, so a change to an
 * element, its order or its name also means changing the matching constant.
 */
#include "data/mutation/MDTFlatClusters.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/measure/TDMeasureFlavor.h"

namespace {

using Flat = std::vector<uint8_t>;

constexpr uint8_t kFloat64Code = 0x0A;
constexpr uint8_t kInt32Code = 0x03;
constexpr uint8_t kBooleanCode = 0x21;
constexpr uint8_t kStringCode = 0x30;
constexpr uint8_t kArrayCode = 0x40;
constexpr uint8_t kClusterCode = 0x50;
constexpr uint8_t kVariantCode = 0x53;

void AppendWord(Flat& b, int32_t v) {
    uint8_t w[2];
    SetAWord(w, v);
    b.insert(b.end(), w, w + 2);
}

void AppendLong(Flat& b, int32_t v) {
    uint8_t l[4];
    SetALong(l, v);
    b.insert(b.end(), l, l + 4);
}

// A descriptor of the code: its size word, flags, code, then the parts and
// the name (a Pascal string padded to even) when one is given.
Flat Desc(uint8_t code, Flat const& parts = {}, char const* name = nullptr) {
    Flat b = {0, 0, 0, code};
    b.insert(b.end(), parts.begin(), parts.end());
    if (name) {
        // The flag announces the name that follows the parts. Length byte plus text is padded to
        // an even count: "t0" takes 1 + 2 + 1 = 4 bytes, "code" takes 1 + 4 + 1 = 6.
        b[2] |= kFlatFlagName;
        auto const n = static_cast<uint8_t>(std::strlen(name));
        b.push_back(n);
        b.insert(b.end(), name, name + n);
        if ((n + 1) & 1)
            b.push_back(0);
    }
    // Written last, since the size covers the header, the parts and the padded name.
    SetAWord(b.data(), static_cast<int32_t>(b.size()));
    return b;
}

Flat Cluster(std::initializer_list<Flat> elts, char const* name = nullptr) {
    Flat parts;
    AppendWord(parts, static_cast<int32_t>(elts.size()));
    for (Flat const& e : elts)
        parts.insert(parts.end(), e.begin(), e.end());
    return Desc(kClusterCode, parts, name);
}

// One variable dimension of the element.
Flat Array1D(Flat const& elt, char const* name = nullptr) {
    Flat parts;
    AppendWord(parts, 1);
    // The dimension word of -1 marks a variable length, as in the string descriptor of the error
    // cluster.
    AppendLong(parts, -1);
    parts.insert(parts.end(), elt.begin(), elt.end());
    return Desc(kArrayCode, parts, name);
}

Flat Measure(int32_t flavor, Flat const& cluster, char const* name = nullptr) {
    Flat parts;
    AppendWord(parts, flavor);
    parts.insert(parts.end(), cluster.begin(), cluster.end());
    return Desc(kMeasureDataCode, parts, name);
}

Flat ErrorCluster() {
    Flat source;
    AppendLong(source, -1);
    return Cluster({Desc(kBooleanCode, {}, "status"), Desc(kInt32Code, {}, "code"), Desc(kStringCode, source, "source")},
                   "error");
}

template <size_t N>
std::array<uint8_t, N> Fixed(Flat const& b) {
    // A shorter vector would leave zeros at the end and a longer one would be cut, both silently.
    std::array<uint8_t, N> out{};
    std::copy_n(b.begin(), std::min(b.size(), N), out.begin());
    return out;
}

// The elements take 32 + 8 + 16 + 50 + 16 = 122 bytes; the cluster's header and count make 128,
// and the measure's header and flavor make 134.
Flat Float64Waveform() {
    Flat const i32 = Desc(kInt32Code);
    return Measure(kFloat64WaveformFlavor,
                   Cluster({Measure(kTimestampFlavor, Cluster({i32, i32, i32, i32}), "t0"),
                            Desc(kFloat64Code, {}, "dt"), Array1D(Desc(kFloat64Code), "Y"), ErrorCluster(),
                            Desc(kVariantCode, {}, "attributes")}));
}

// The elements again total 122 bytes, so the measure is 134, and the array's header, count and
// dimension word add 10 for 144.
Flat ArrayOldFloat64Waveform() {
    Flat const f64 = Desc(kFloat64Code);
    return Array1D(Measure(kOldFloat64WaveformFlavor,
                           Cluster({Desc(kFloat64Code, {}, "t0"), Desc(kFloat64Code, {}, "dt"), Array1D(f64, "Y"),
                                    ErrorCluster(), Cluster({f64, f64}, "hi res t0"),
                                    Desc(kVariantCode, {}, "attributes")})));
}

}  // namespace

std::array<uint8_t, kFloat64WaveClustTDSize> const gFloat64WaveClustTD =
    Fixed<kFloat64WaveClustTDSize>(Float64Waveform());
std::array<uint8_t, kArrayOldFloat64WaveClustTDSize> const gArrayOldFloat64WaveClustTD =
    Fixed<kArrayOldFloat64WaveClustTDSize>(ArrayOldFloat64Waveform());
