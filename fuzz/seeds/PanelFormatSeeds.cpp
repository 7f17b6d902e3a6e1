// Seeds of the panel layer's formats: compressed data blocks written by the
// engine's compressor (empty, short, repetitive and noisy data at the levels
// that differ, and one whose stored size is wrong), and flat descriptors of
// every shape the standard-order walk knows, and ones it refuses (each part
// cut short, odd or open sizes, nesting too deep, unknown external data).
#include <cstdint>
#include <string>

#include "SeedCorpus.h"
#include "panel/formats/ZCompress.h"
#include "typedesc/core/flat/TDNesting.h"
#include "typedesc/support/FlatTestSupport.h"

namespace {

// Turns sample data and hand-shaped type descriptors into seeds for two targets, one that
// uncompresses blocks and one that walks descriptors. Compressed runs the engine's compressor over
// a temporary handle and yields no bytes if the allocation or the compression fails. Sized and
// Nested bend descriptors from the flat helpers, giving them a false size word or many levels of
// clusters. WriteStandardizeSeeds adds the well-formed shapes and then calls
// WriteRefusedStandardizeSeeds, so both sets reach the same target.
Bytes Compressed(Bytes const& data, int32_t level) {
    UHandle source = DSNewHandle(static_cast<uint32_t>(data.size()));
    if (!source)
        return {};
    std::copy(data.begin(), data.end(), *source);
    UHandle block = nullptr;
    // The result is kept so that the source handle can be disposed of before it is looked at,
    // which frees the source on failure too.
    MgErr const err = ZCompressData(source, &block, level);
    DSDisposeHandle(source);
    return err == mgNoErr ? TakeHandleBytes(block) : Bytes{};
}

void WriteCompressedSeeds(SeedCorpus& corpus) {
    Bytes noisy(3000);
    // A fixed start value gives the same noise, and so the same seed, on each run.
    uint32_t seed = 7;
    for (uint8_t& b : noisy) {
        seed = seed * 1103515245u + 12345u;
        // The top byte is taken because the low bits of a generator modulo 2^32 repeat after short
        // periods. The first step from 7 gives 3429651764, whose top byte is 0xCC.
        b = static_cast<uint8_t>(seed >> 24);
    }
    Bytes const text = BytesOf("a compressed block holds a VI's code and its default data, again and again");
    // The text appears at levels 0, 1 and 9, so those three seeds differ in the level alone.
    struct Seed {
        char const* name;
        Bytes data;
        int32_t level;
    } const seeds[] = {
        {"empty", {}, 6}, {"one-byte", {0x5A}, 6}, {"text-stored", text, 0},
        {"text-fast", text, 1}, {"text-best", text, 9}, {"zeros", Bytes(4096, 0), 6}, {"noisy", noisy, 6},
    };
    for (Seed const& s : seeds)
        corpus.Add("ZUncompressDataFuzz", s.name, Compressed(s.data, s.level));
    Bytes wrong = Compressed(text, 6);
    // A failed compression gives an empty vector, and byte 3 may be touched only if it exists.
    if (wrong.size() >= 4) {
        // Only this byte of the stored size changes, and the compressed data stays as written. The
        // cast makes 255 wrap to 0, which is still a different value.
        wrong[3] = static_cast<uint8_t>(wrong[3] + 1);
        corpus.Add("ZUncompressDataFuzz", "wrong-size", wrong);
    }
}

// A descriptor whose size word says size, whatever its parts take.
Bytes Sized(uint32_t size, uint8_t code, Bytes const& parts = {}) {
    Bytes d = flat::Desc(code, parts);
    // Overwriting the first two bytes leaves the vector's real length alone, so the two can
    // disagree: Sized(0x100, 0x03) claims 256 bytes for a descriptor without parts.
    flat::PutU16(d, 0, size);
    return d;
}

// Depth counts the clusters around the innermost int32: Nested(0) is the bare int32 and Nested(2)
// a cluster in a cluster.
Bytes Nested(uint32_t depth) {
    Bytes d = flat::I32();
    for (uint32_t i = 0; i < depth; ++i)
        d = flat::Cluster({d});
    return d;
}

void WriteRefusedStandardizeSeeds(SeedCorpus& corpus) {
    using namespace flat;
    struct Seed {
        char const* name;
        // The cut entries use Sized to end before their parts. The count entries use Desc and
        // claim more than they hold: "cluster-count-past" says three elements and has one.
        Bytes td;
    } const seeds[] = {
        {"short", {0x00, 0x04}},
        {"odd-size", Sized(5, 0x03, {0x00})},
        {"open-size", Sized(0xFFFF, 0x50, U16(0))},
        {"enum-cut", Sized(4, 0x15)},
        {"units-cut", Sized(4, 0x19)},
        {"array-cut", Sized(4, 0x40)},
        {"array-dims-past", Desc(0x40, U16(9))},
        {"cluster-count-past", Desc(0x50, Cat({U16(3), I32()}))},
        {"cluster-bad-element", Desc(0x50, Cat({U16(2), Sized(4, 0x15), I32()}))},
        {"refnum-cut", Sized(4, 0x70)},
        {"plain-refnum", Refnum(3, U16(0))},
        {"object-refnum", Refnum(8, Cat({U16(0), U32(0)}))},
        {"empty-queue", Refnum(17)},
        {"queue-bad-element", Refnum(17, Sized(0x100, 0x03))},
        {"external-data-cut", Sized(4, 0x84)},
        {"external-data-unknown", Desc(0x84, Cat({U16(9), U16(0)}))},
        {"function-cut", Sized(6, 0xF0, U16(0))},
        {"function-count-past", Desc(0xF0, Cat({U16(20), U16(0)}))},
        {"function-bad-element", Desc(0xF0, Cat({U16(1), U16(0), U16(0), Sized(4, 0x15)}))},
        {"typedef-cut", Sized(8, 0xF1, U32(0))},
        {"too-deep", Nested(kMaxNestingDepth + 2)},
    };
    for (Seed const& s : seeds)
        corpus.Add("TDStandardizeFuzz", s.name, s.td);
}

void WriteStandardizeSeeds(SeedCorpus& corpus) {
    using namespace flat;
    // Shared by three seeds: alone, inside a typedef, and in "deep", where cluster, array,
    // cluster, typedef and cluster surround it.
    Bytes const queue = Refnum(17, I32());
    struct Seed {
        char const* name;
        Bytes td;
    } const seeds[] = {
        {"int32", I32()},
        {"cluster", Cluster({I32(), Num(0x0A), Bool(), String()})},
        {"array", Array({-1, 3}, Cluster({I32(), Num(0x0A)}))},
        {"enum", Desc(0x15, Cat({U16(2), {0x01, 'a', 0x01, 'b'}}))},
        {"units", Desc(0x19, Cat({U16(1), U16(3), U16(0xFFFE)}))},
        {"measure", MeasureData(6, Cluster({I32(), I32()}))},
        {"type-block", Desc(0x61, I32())},
        {"repeated", Desc(0x64, Cat({U16(3), Num(0x01)}))},
        {"queue-refnum", queue},
        {"wrapped-queue", Typedef(queue, 1, "queue.ctl")},
        {"automation", Refnum(7, U16(0))},
        {"external-data", Desc(0x84, Cat({U16(2), U16(0)}))},
        {"function", Function({I32(), Cluster({Bool()})})},
        {"deep", Cluster({Array({-1}, Cluster({Typedef(Cluster({queue}), 2, "t")}))})},
    };
    for (Seed const& s : seeds)
        corpus.Add("TDStandardizeFuzz", s.name, s.td);
    WriteRefusedStandardizeSeeds(corpus);
}

}  // namespace

void WritePanelFormatSeeds(SeedCorpus& corpus) {
    WriteCompressedSeeds(corpus);
    WriteStandardizeSeeds(corpus);
}
