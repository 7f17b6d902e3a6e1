// Seeds of the rewrite of older descriptors (a selector, a version, then the
// descriptor), of object-id blocks (a version selector, then the block) and
// of type strings: every rule's descriptor at the version that fires it,
// rewritten both ways, and descriptors at the current version.
#include <cstdint>
#include <string>
#include <vector>

#include "SeedCorpus.h"
#include "data/mutation/TypeMutation.h"
#include "typedesc/support/FlatTestSupport.h"

namespace {

using namespace flat;

Bytes Versioned(uint8_t selector, uint32_t version, Bytes const& td) {
    return Concat({Bytes{selector}, U32(version), td});
}

}  // namespace

void WriteTypeMutationSeeds(SeedCorpus& corpus) {
    Bytes const oldString = Desc(0x30);
    Bytes const viRef = Refnum(8, Cat({U16(2), Function({oldString})}));
    struct Seed {
        char const* name;
        uint8_t selector;
        uint32_t version;
        Bytes td;
    } const seeds[] = {
        {"string", 0, 0x04502004, oldString},
        {"string-written", 1, 0x04502004, String()},
        {"tag", 0, 0x04502000, Desc(0x37)},
        {"tag-kind", 0, 0x07002005, Desc(0x37, Cat({U32(0xFFFFFFFF), U16(0x0C00)}))},
        {"variant", 1, 0x06002054, Desc(0x53)},
        {"cluster", 0, 0x04502000, Cluster({Desc(0x20), oldString})},
        {"code-31", 0, 0x08002088, Desc(0x31, U16(0))},
        {"array", 0, 0x04502007, Array({3}, oldString)},
        {"function", 0, 0x06102006, Function({I32()})},
        {"wrapper", 1, 0x06102000, Typedef(I32(), 0, "ab")},
        {"ivi", 0, 0x06001FFF, Refnum(10, Bytes{2, 'a', 'b', 0})},
        {"ivi-written", 1, 0x06102024, Refnum(15, Bytes{4, 2, 'a', 'b', 0, 0})},
        {"user-defined", 0, 0x08002034, Desc(0x70, Cat({U16(20), U16(0x0100)}), 0x01)},
        {"vi-reference", 0, 0x04502004, viRef},
        {"saturate", 2, 0x04502004, Cluster({Desc(0x30, Bytes(0xFFF2, 'x'))})},
    };
    for (Seed const& s : seeds) {
        corpus.Add("TypeMutationFuzz", s.name, Versioned(s.selector, s.version, s.td));
        corpus.Add("TypeMutationFuzz", std::string(s.name) + "-other-way", Versioned(s.selector ^ 1, s.version, s.td));
    }
    corpus.Add("TypeMutationFuzz", "current", Versioned(0, uint32_t(kTypeMutationCurrentVersion), I32()));

    Bytes const names = Concat({U32(2), Bytes{4, 0, 0, 0, 1}, Bytes{3, 'a', 'b', 'c', 0}});
    struct Block {
        char const* name;
        uint8_t version;
        Bytes block;
    } const blocks[] = {
        {"object-reference", 0, Cat({U16(8), U16(2), U16(3), I32(), names})},
        {"old-object-reference", 4, Cat({U16(8), U16(2), I32()})},
        {"renumbered", 2, Cat({U16(8), U16(122), U16(0)})},
        {"swapped-flags", 3, Cat({U16(8), U16(1), U16(0x0100), I32()})},
        {"user-defined", 0, Cat({U16(20), Bytes{5, 'D', 'I', 'D', 'O', 'Z', 2, 'c', 'l', 0}})},
        {"dotnet", 0, Cat({U16(24), U16(0x0110), Bytes{1, 'a', 1, 'b'}})},
        {"event-registration", 0, Cat({U16(23), U16(10), U16(1), U16(2), I32()})},
        {"automation", 0, Cat({U16(7), Bytes{8, 2, 'o', 'k', 1}, U16(1), U16(4)})},
        {"queue", 0, Cat({U16(18), I32()})},
    };
    for (Block const& b : blocks)
        corpus.Add("ObjectIdFuzz", b.name, {b.version}, b.block);

    corpus.Add("TypeStringFuzz", "old-cluster", Cluster({Named(oldString, "ab"), I32(), Desc(0x37)}));
    corpus.Add("TypeStringFuzz", "current-cluster", {1}, Cluster({Named(String(), "ab"), Bool()}));
    corpus.Add("TypeStringFuzz", "function", Function({oldString, Refnum(1, oldString)}));
    // Descriptors after a selector that read and go to the old form, with (bit 1) and without
    // their typedefs.
    Bytes const typed = Cluster({Typedef(Named(String(), "s"), 1, "T.ctl"), Array({-1}, Bool()), I32()});
    corpus.Add("TypeStringFuzz", "typedef-stripped", {3}, typed);
    corpus.Add("TypeStringFuzz", "typedef-kept", {1}, typed);
    // The form of every kind of descriptor that holds others or decides alone.
    struct Form {
        char const* name;
        Bytes td;
    } const forms[] = {
        {"array", Array({-1}, oldString)},       {"old-bool", Desc(0x20)},
        {"current-bool", Desc(0x21)},            {"cluster-of-ints", Cluster({I32(), I32()})},
        {"refnum-queue", Refnum(1, String())},   {"refnum-dotnet", Refnum(24)},
        {"refnum-plain", Refnum(3)},             {"typedef", Typedef(I32(), 1, "T.ctl")},
        {"waveform", Desc(0x54, Cat({U16(3), Cluster({I32()})}))}, {"named-old", Named(Desc(0x30), "x")},
        {"set", Desc(0x61, I32())},              {"int", I32()},
    };
    for (Form const& f : forms)
        corpus.Add("TypeStringFuzz", f.name, f.td);
}
