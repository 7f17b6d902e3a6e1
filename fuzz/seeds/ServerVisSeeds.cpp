// Seeds of the VI server's own readers of caller values: type descriptors
// as arrays of 16-bit integers (method 2028).
#include <cstdint>
#include <cstring>
#include <vector>

#include "SeedCorpus.h"

namespace {

// The array as it lies in memory: the count, then the elements.
Bytes ArrayForm(std::vector<int16_t> const& elements) {
    Bytes out(sizeof(int32_t) + 2 * elements.size());
    int32_t const count = static_cast<int32_t>(elements.size());
    std::memcpy(out.data(), &count, sizeof count);
    if (!elements.empty())
        std::memcpy(out.data() + sizeof count, elements.data(), 2 * elements.size());
    return out;
}

Bytes Pair(uint8_t options, Bytes const& a, Bytes const& b) {
    Bytes out{options, static_cast<uint8_t>(a.size())};
    out.insert(out.end(), a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

}  // namespace

void WriteServerVisSeeds(SeedCorpus& corpus) {
    Bytes const int32 = ArrayForm({0x0004, 0x0003});
    Bytes const dbl = ArrayForm({0x0004, 0x000A});
    corpus.Add("TypeArrayFormFuzz", "same", Pair(0, int32, int32));
    corpus.Add("TypeArrayFormFuzz", "different", Pair(0, int32, dbl));
    corpus.Add("TypeArrayFormFuzz", "one-absent", Pair(0, int32, ArrayForm({})));
    corpus.Add("TypeArrayFormFuzz", "size-mismatch", Pair(0, ArrayForm({0x0006, 0x0003}), int32));
}
