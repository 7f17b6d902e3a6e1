// Seeds of instance VI names, made by the engine's own name maker.
#include <string>

#include "SeedCorpus.h"
#include "vi/InstanceVINames.h"

namespace {

Bytes NameBytes(unsigned char const* name) {
    return Bytes(name + 1, name + 1 + name[0]);
}

}  // namespace

void WriteInstanceVINameSeeds(SeedCorpus& corpus) {
    struct Seed {
        char const* name;
        std::string owner;
        int32_t number;
    } const seeds[] = {
        {"short", "abc", 7},
        {"blank-owner", " ", 1},
        {"largest-number", "Owner.vi", 2147483647},
        {"long-owner", std::string(250, 'o'), 42},
    };
    for (Seed const& s : seeds) {
        unsigned char owner[256];
        owner[0] = static_cast<unsigned char>(s.owner.size());
        s.owner.copy(reinterpret_cast<char*>(owner + 1), s.owner.size());
        unsigned char name[256] = {};
        MakeInstanceVIName(owner, s.number, name);
        corpus.Add("InstanceVINameFuzz", s.name, NameBytes(name));
    }
    corpus.Add("InstanceVINameFuzz", "not-instance", BytesOf("Main.vi"));
    corpus.Add("InstanceVINameFuzz", "zero-number", BytesOf("Instance 00000000000  3abc .vi"));
}
