// Seeds of the binary read primitive: files of each element type of its
// table, whole and cut short.
#include <cstdint>

#include "SeedCorpus.h"

namespace {

Bytes BE32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

}  // namespace

void WriteFileReadSeeds(SeedCorpus& corpus) {
    Bytes const strings = Concat({BE32(2), BytesOf("ab"), BE32(1), BytesOf("c")});
    Bytes const cluster = Concat({BE32(7), BE32(1), BytesOf("x"), BE32(1), Bytes(8, 0x3F)});
    Bytes const files[8] = {
        Concat({BE32(1), BE32(2), Bytes{9, 9}}), strings, Concat({BE32(2), strings}), Bytes{0, 1, 0, 2, 0, 3, 0, 4},
        Concat({cluster, cluster}), Bytes{0x80, 0, 0xC0, 0}, Bytes(16, 0x40), Bytes{1, 0, 2, 0, 0, 3},
    };
    for (uint8_t type = 0; type < 8; ++type) {
        for (uint8_t how : {0x00, 0x40, 0xC0, 0x48, 0x70}) {
            auto const selector = static_cast<uint8_t>(type | how);
            Bytes const& file = files[type];
            corpus.Add("FPReadBinaryFuzz", "file-" + std::to_string(selector), {selector, 3}, file);
            corpus.Add("FPReadBinaryFuzz", "short-" + std::to_string(selector), {selector, 3},
                       Bytes(file.begin(), file.begin() + static_cast<long>(file.size() / 2)));
        }
    }
}
