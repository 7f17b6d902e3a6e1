// Seeds of the list blocks of the type-data modifications: a selector (0
// dimensions, 1 unit records, 2 connector entries, 3 a qualified name), then
// the block in native order, with counts that fit, overclaim or are negative.
#include <cstring>
#include <string>

#include "SeedCorpus.h"

namespace {

template <class T>
Bytes Block(int32_t count, std::initializer_list<T> elements) {
    Bytes out(sizeof count);
    std::memcpy(out.data(), &count, sizeof count);
    for (T const& e : elements) {
        size_t const at = out.size();
        out.resize(at + sizeof e);
        std::memcpy(out.data() + at, &e, sizeof e);
    }
    return out;
}

Bytes Name(std::string const& text, int32_t count) {
    Bytes out(sizeof count + text.size());
    std::memcpy(out.data(), &count, sizeof count);
    std::memcpy(out.data() + sizeof count, text.data(), text.size());
    return out;
}

}  // namespace

void WriteVariantTDRSeeds(SeedCorpus& corpus) {
    char const* const target = "VariantTDRListFuzz";
    corpus.Add(target, "dims", {0}, Block<int32_t>(2, {3, -1}));
    corpus.Add(target, "dims-overclaimed", {0}, Block<int32_t>(1000, {1}));
    corpus.Add(target, "units", {1}, Block<int16_t>(2, {-2, 1, 3, -1}));
    corpus.Add(target, "units-code-ten", {1}, Block<int16_t>(1, {10, 1}));
    corpus.Add(target, "entries", {2}, Block<int16_t>(3, {0, 1, -1}));
    corpus.Add(target, "entries-negative", {2}, Block<int16_t>(-4, {}));
    corpus.Add(target, "name", {3}, Name("lib.lvlib:t.ctl", 15));
    corpus.Add(target, "name-overclaimed", {3}, Name("a:b", 300));
    corpus.Add(target, "short", {2}, Bytes{1, 0});
}
