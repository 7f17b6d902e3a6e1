// Seeds of the flattened link identities at both layouts and of qualified-name texts.
#include <string>
#include <vector>

#include "SeedCorpus.h"
#include "data/flatten/ZBDataWriter.h"
#include "manager/path/PathManager.h"
#include "vi/LinkIdentity.h"

namespace {

constexpr uint32_t kVersions[] = {0x08002108, 0x08002107};

void Fill(CPStrList& list, std::vector<std::string> const& segments) {
    for (std::string const& s : segments) {
        unsigned char p[256];
        p[0] = static_cast<unsigned char>(s.size());
        std::copy(s.begin(), s.end(), p + 1);
        list.Insert(p, -1);
    }
}

Bytes Flattened(LinkIdentity const& id, uint32_t version) {
    HandleOutputBuf out(0);
    ZBDataWriter writer(&out, version, 0, kBigEndianizer);
    if (id.Flatten(&writer, nullptr) != mgNoErr)
        return {};
    UHandle const h = out.GetHandle(true);
    return TakeHandleBytes(h);
}

void Identities(SeedCorpus& corpus) {
    static unsigned char const kC[] = "\x01" "c", kVis[] = "\x03" "vis", kA[] = "\x04" "a.vi", kUp[] = "\x00";
    Path_t** absolute = FMakePath(nullptr, fAbsPath, kC, kVis, kA, nullptr);
    Path_t** relative = FMakePath(nullptr, fRelPath, kUp, kVis, kA, nullptr);
    struct Seed {
        char const* name;
        std::vector<std::string> names;
        Path_t** path;
    } const seeds[] = {
        {"simple", {"a.vi"}, nullptr},
        {"qualified-absolute", {"lib.lvlib", "a.vi"}, absolute},
        {"qualified-relative", {"lib.lvlib", "class.lvclass", "a.vi"}, relative},
        {"long", {std::string(200, 'o'), std::string(120, 'i')}, relative},
    };
    for (Seed const& s : seeds) {
        CPStrList names;
        Fill(names, s.names);
        LinkIdentity const id(names, nullptr, s.path, LinkIdentity::kArchiveUnknown);
        for (uint8_t layout = 0; layout < 2; ++layout)
            for (uint8_t base = 0; base < 2; ++base)
                corpus.Add("LinkIdentityUnflattenFuzz",
                           std::string(s.name) + (layout ? "-long-string" : "-counted") + (base ? "-base" : ""),
                           {uint8_t(layout | base << 1)}, Flattened(id, kVersions[layout]));
    }
    FDestroyPath(&absolute);
    FDestroyPath(&relative);
}

void NameTexts(SeedCorpus& corpus) {
    int n = 0;
    for (char const* text : {"", "a", ":a", "a:", "a::b", "lib.lvlib:class.lvclass:method.vi"})
        corpus.Add("LinkNameSegmentsFuzz", "text-" + std::to_string(n++), BytesOf(text));
    corpus.Add("LinkNameSegmentsFuzz", "long-segment", BytesOf(std::string(300, 's') + ":b"));
}

}  // namespace

void WriteLinkIdentitySeeds(SeedCorpus& corpus) {
    Identities(corpus);
    NameTexts(corpus);
}
