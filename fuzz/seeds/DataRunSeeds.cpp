// Seeds of the run-conversion target: numeric runs of several pairs of types,
// one within its own buffer, and arrays of numbers, enumerations and
// clusters of numbers as element descriptors.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "SeedCorpus.h"
#include "typedesc/support/FlatTestSupport.h"

namespace {

using namespace flat;

// Values as native doubles, edges among them.
Bytes Doubles() {
    double const values[] = {0.5, 1.5, 2.5, -2.5, 1e10, -1e10, 300.7, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(), -0.0, 2147483647.5, 65535.5};
    Bytes out(sizeof values);
    std::memcpy(out.data(), values, sizeof values);
    return out;
}

// A descriptor after its 16-bit big-endian length.
Bytes Sized(Bytes const& desc) {
    return Cat({Bytes{static_cast<uint8_t>(desc.size() >> 8), static_cast<uint8_t>(desc.size())}, desc});
}

}  // namespace

void WriteDataRunSeeds(SeedCorpus& corpus) {
    Bytes const values = Doubles();
    // Codes as the target reads them: (byte % 14) + 1.
    struct Pair {
        char const* name;
        uint8_t from;
        uint8_t to;
    } const pairs[] = {{"f64-i32", 9, 2}, {"i32-f64", 2, 9}, {"f64-u8", 9, 4}, {"i16-f64", 1, 9},
                       {"f64-c128", 9, 12}, {"u64-f32", 7, 8}, {"f64-i8-units", 9 | 0x80, 0}};
    for (Pair const& p : pairs) {
        corpus.Add("DataRunConvertFuzz", std::string("run-") + p.name, {0, p.from, p.to, 0}, values);
        corpus.Add("DataRunConvertFuzz", std::string("in-place-") + p.name, {2, p.from, p.to, 3}, values);
    }
    Bytes const items = Cat({U16(2), {1, 'a', 1, 'b'}});
    struct Elts {
        char const* name;
        Bytes from;
        Bytes to;
    } const elts[] = {
        {"f64-i32", Num(0x0A), I32()},
        {"i32-enum", I32(), Desc(0x16, items)},
        {"enum-f32", Desc(0x16, items), Num(0x09)},
        {"cluster", Cluster({Num(0x0A), Num(0x0A)}), Cluster({I32(), Num(0x09)})},
    };
    for (Elts const& e : elts)
        corpus.Add("DataRunConvertFuzz", std::string("array-") + e.name, {1},
                   Cat({Sized(e.from), Sized(e.to), values}));
}
