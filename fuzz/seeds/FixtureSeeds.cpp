// Seeds from the generated test files: every file whole for the readers of
// resource files and VI images, and its resources for the readers of each
// one (type maps, compressed blocks, link information, saved types, version
// resources, code blocks, built-application trailers).
#include <string>
#include <vector>

#include "FixCompress.h"
#include "FixGen.h"
#include "SeedCorpus.h"

namespace {

std::string SeedName(std::string name) {
    for (char& c : name)
        if (c == '/')
            c = '-';
    return name;
}

struct ResourceSeed {
    char const* type;
    char const* target;
    std::vector<uint8_t> selector;  // the selector bytes the target reads first
    bool expand;
};

// The selectors pick the current version of each reader.
ResourceSeed const kResourceSeeds[] = {
    {"TM80", "DSTMReadFuzz", {0}, false},        {"DFDS", "ZUncompressDataFuzz", {}, false},
    {"VICD", "ZUncompressDataFuzz", {}, false},  {"VICD", "CodeBlockFuzz", {0, 0, 0, 0}, true},
    {"LIvi", "UnFlattenRefsFuzz", {1}, false},   {"LIds", "UnFlattenRefsFuzz", {1}, false},
    {"CONP", "SavedTypeListFuzz", {0}, false},   {"vers", "VersResFuzz", {}, false},
};

uint32_t Code(char const* c) {
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
           uint32_t(uint8_t(c[3]));
}

}  // namespace

void WriteFixtureSeeds(SeedCorpus& corpus) {
    if (FixGenStart() != mgNoErr)
        return;
    for (FixtureDef const& f : FixtureDefs()) {
        Bytes file;
        if (f.build(&file) != mgNoErr)
            continue;
        std::string const name = "fixture-" + SeedName(f.name);
        corpus.Add("ResFileFuzz", name, file);
        corpus.Add("AppTrailerFuzz", name, file);
        if (std::string(f.name).ends_with(".vi")) {
            corpus.Add("OpenVIImageFuzz", name, file);
            corpus.Add("VIInfoFromDiskFuzz", name, file);
            // The loader's selector: without code, and as a remote-panel client; the second
            // connector-pane type, from a read-only file; remotely executed, locked or
            // unlocked by the caller, with the caller's flags, as a VI of type 0.
            static struct {
                char const* tag;
                uint8_t selector;
            } const kLoads[] = {{"nocode", 0},          {"remote", 1},         {"locked", 6},
                                {"executed", 0x08},     {"given-lock", 0x30},  {"given-unlock", 0x10},
                                {"caller-flags", 0x40}, {"type0", 0x80},       {"remote-all", 0x79}};
            for (auto const& load : kLoads)
                corpus.Add("LoadInstrumentFuzz", name + "-" + load.tag, Concat({{load.selector}, file}));
        }
        std::vector<FixResInfo> resources;
        if (FixListResources(file, &resources) != mgNoErr)
            continue;
        for (FixResInfo const& r : resources)
            for (ResourceSeed const& s : kResourceSeeds) {
                if (Code(s.type) != r.type)
                    continue;
                Bytes bytes;
                if (FixResourceBytes(file, r.type, r.id, &bytes) != mgNoErr)
                    continue;
                if (s.expand && FixExpand(FixBytes(bytes), &bytes) != mgNoErr)
                    continue;
                corpus.Add(s.target, name + "-" + s.type + "-" + std::to_string(r.id), Concat({s.selector, bytes}));
            }
    }
}
