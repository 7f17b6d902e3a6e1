// Seeds of the object managers' readers: "STRG" resource data, a big-endian
// count and the text.
#include <cstddef>
#include <string>

#include "SeedCorpus.h"

namespace {

constexpr char kTarget[] = "STRGResFuzz";

Bytes LongString(std::string const& text, uint32_t count) {
    Bytes b(4 + text.size());
    for (size_t i = 0; i < 4; ++i)
        b[i] = static_cast<uint8_t>(count >> (24 - 8 * i));
    for (size_t i = 0; i < text.size(); ++i)
        b[4 + i] = static_cast<uint8_t>(text[i]);
    return b;
}

}  // namespace

void WriteObjMgrSeeds(SeedCorpus& corpus) {
    corpus.Add(kTarget, "hello", LongString("hello", 5));
    corpus.Add(kTarget, "empty", LongString("", 0));
    corpus.Add(kTarget, "count-past-bytes", LongString("hi", 9));
    corpus.Add(kTarget, "negative-count", LongString("x", 0xFFFFFFFF));
    corpus.Add(kTarget, "short", Bytes{0, 0});
}
