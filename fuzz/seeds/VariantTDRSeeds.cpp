// Seeds of the list blocks of the type-data modifications: a selector (its
// low three bits the use: 0 dimensions, 1 unit records, 2 connector entries,
// 3 a qualified name, 4 enum item names, 5 element types, 6 the unsupported
// changes; its high five bits the kind modified, 0 the use's own), then the
// block in native order, with counts that fit, overclaim or are negative.
// Each use's block is also applied to every other kind.
#include <cstring>
#include <string>
#include <vector>

#include "SeedCorpus.h"

namespace {

constexpr char kTarget[] = "VariantTDRListFuzz";
// The kinds the target modifies besides each use's own.
constexpr uint8_t kKindCount = 17;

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

// Item names: each a count word and its text.
Bytes Items(std::vector<std::pair<int32_t, std::string>> const& items) {
    Bytes out = Block<int32_t>(static_cast<int32_t>(items.size()), {});
    for (auto const& [count, text] : items) {
        Bytes const item = Name(text, count);
        out.insert(out.end(), item.begin(), item.end());
    }
    return out;
}

// Element types: a count word, then one pick a byte.
Bytes Picks(Bytes const& picks) {
    return Concat({Block<int32_t>(static_cast<int32_t>(picks.size()), {}), picks});
}

uint8_t Selector(uint8_t use, uint8_t kind) {
    return static_cast<uint8_t>(use | kind << 3);
}

}  // namespace

void WriteVariantTDRSeeds(SeedCorpus& corpus) {
    Bytes every;
    for (uint8_t k = 0; k <= kKindCount; ++k)
        every.push_back(k);
    struct Case {
        char const* name;
        uint8_t use;
        Bytes block;
    } const cases[] = {
        {"dims", 0, Block<int32_t>(2, {3, -1})},
        {"dims-overclaimed", 0, Block<int32_t>(1000, {1})},
        {"dims-none", 0, Block<int32_t>(0, {})},
        {"units", 1, Block<int16_t>(2, {-2, 1, 3, -1})},
        {"units-code-ten", 1, Block<int16_t>(1, {10, 1})},
        {"units-repeated", 1, Block<int16_t>(3, {2, 1, 2, -1, 4, 2})},
        {"units-none", 1, Block<int16_t>(0, {})},
        {"entries", 2, Block<int16_t>(3, {0, 1, -1})},
        {"entries-negative", 2, Block<int16_t>(-4, {})},
        {"entries-past-types", 2, Concat({Block<int16_t>(70, {}), Bytes(140, 0)})},
        {"name", 3, Name("lib.lvlib:t.ctl", 15)},
        {"name-overclaimed", 3, Name("a:b", 300)},
        {"name-empty", 3, Name("", 0)},
        {"items", 4, Items({{1, "a"}, {2, "bb"}, {3, "ccc"}})},
        {"items-empty-text", 4, Items({{0, ""}, {1, "x"}})},
        {"items-overclaimed", 4, Items({{1, "a"}, {100, "bcd"}})},
        {"items-negative", 4, Items({{-1, "a"}})},
        {"items-repeated", 4, Items({{2, "on"}, {2, "on"}})},
        {"items-none", 4, Block<int32_t>(0, {})},
        {"types-every-kind", 5, Picks(every)},
        {"types-pair", 5, Picks({1, 2})},
        {"types-null-slot", 5, Picks({0, kKindCount})},
        {"types-none", 5, Block<int32_t>(0, {})},
        {"unsupported", 6, Block<int32_t>(0x20, {})},
    };
    for (Case const& c : cases) {
        corpus.Add(kTarget, c.name, {c.use}, c.block);
        for (uint8_t k = 1; k <= kKindCount; ++k)
            corpus.Add(kTarget, std::string(c.name) + "-kind-" + std::to_string(k), {Selector(c.use, k)}, c.block);
    }
    corpus.Add(kTarget, "short", {2}, Bytes{1, 0});
}
