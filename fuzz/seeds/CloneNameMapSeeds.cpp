// Seeds of saved clone name maps: empty, sorted, unsorted, with qualified
// callers and repeated numbers, and a map of another tag.
#include <string>
#include <vector>

#include "SeedCorpus.h"
#include "linker/vilife/CloneNameMap.h"
#include "linker/vilife/CloneNameMapFlatten.h"

namespace {

struct SeedEntry {
    int32_t cNum;
    int32_t objId;
    int32_t callerCNum;
    std::vector<std::string> caller;
};

// Written in the order given, as a file may hold them.
Bytes Saved(std::vector<SeedEntry> const& entries) {
    CloneNameMap map;
    for (SeedEntry const& s : entries) {
        CPStrList names;
        for (std::string const& n : s.caller) {
            unsigned char p[256];
            p[0] = static_cast<unsigned char>(n.size());
            std::copy(n.begin(), n.end(), p + 1);
            names.Insert(p, -1);
        }
        CloneNameMap::Entry e(new VINameMap);
        e->cNum = s.cNum;
        e->objId = s.objId;
        e->callerCNum = s.callerCNum;
        e->callerIdentity = LinkIdentity(names, nullptr, nullptr, LinkIdentity::kArchiveUnknown);
        map.Insert(std::move(e), map.Size());
    }
    SeedWriter w;
    FlattenCloneNameMap(map, &*w);
    return w.Take();
}

}  // namespace

void WriteCloneNameMapSeeds(SeedCorpus& corpus) {
    char const* const target = "CloneNameMapFuzz";
    corpus.Add(target, "empty", Saved({}));
    corpus.Add(target, "sorted", Saved({{1, 10, 0, {"a.vi"}}, {2, 20, 0, {"a.vi"}}, {3, 5, 0, {"b.vi"}}}));
    corpus.Add(target, "unsorted", Saved({{3, 30, 1, {"z.vi"}}, {1, 10, 0, {"a.vi"}}, {2, 20, 4, {"m.vi"}}}));
    corpus.Add(target, "qualified", Saved({{1, 7, 0, {"lib.zblib", "class.zbclass", "method.vi"}}}));
    corpus.Add(target, "repeated-numbers", Saved({{1, 1, 0, {"a.vi"}}, {1, 2, 0, {"a.vi"}}, {2, 3, 0, {}}}));
    SeedWriter other;
    other->Write4Char(0x58585858);
    other->WriteI32(1);
    corpus.Add(target, "other-tag", other.Take());
    // Cut in the tag, and after it before the count.
    Bytes const empty = Saved({});
    corpus.Add(target, "cut-tag", Bytes(empty.begin(), empty.begin() + 2));
    corpus.Add(target, "cut-count", Bytes(empty.begin(), empty.begin() + 4));
}
