// Seeds of the loader's resource readers: descriptive resources of VI files
// behind the byte that picks them, instance-VI indexes, and type resources
// in the flat form of older files and the saved form the engine writes.
#include <cstdint>
#include <string>

#include "SeedCorpus.h"
#include "manager/report/FourCharCode.h"
#include "manager/resfile/ResourceManager.h"
#include "panel/load/VITypeResource.h"
#include "typedesc/core/saved/TDTypeResource.h"
#include "typedesc/support/FlatTestSupport.h"

namespace {

Bytes Words(std::initializer_list<uint32_t> words) {
    Bytes b;
    for (uint32_t w : words)
        flat::AppendU32(b, w);
    return b;
}

Bytes Index(std::string const& owner, std::initializer_list<int32_t> numbers) {
    Bytes b(256);
    b[0] = static_cast<uint8_t>(owner.size());
    std::copy(owner.begin(), owner.end(), b.begin() + 1);
    flat::AppendU32(b, static_cast<uint32_t>(numbers.size()));
    for (int32_t n : numbers)
        flat::AppendU32(b, static_cast<uint32_t>(n));
    return b;
}

// The saved type form of the descriptor, as a VI file's 'CONP' holds it.
Bytes SavedType(Bytes const& flatTD) {
    RsrcFile_t* file = nullptr;
    if (RNewMemFile(&file, FourCharCode("ZMBL"), FourCharCode("ZBIN")))
        return {};
    Bytes out;
    UHandle h = nullptr;
    if (!WriteTypeResource(0, file, kResTypeCONP, 0x08208002, FromFlat(flatTD)) &&
        !RGet(file, kResTypeCONP, 0, &h) && h)
        out.assign(*h, *h + DSGetHandleSize(h));
    RCloseFile(file);
    return out;
}

}  // namespace

void WritePanelLoadSeeds(SeedCorpus& corpus) {
    Bytes record = Words({0x08208002});
    record.resize(112);
    Bytes old(96);
    flat::AppendU32(old, 0x05008000);
    old.resize(476);
    Bytes vers = Words({0x08208002});
    vers.insert(vers.end(), {0, 0, 3, '8', '.', '2'});
    struct Seed {
        char const* name;
        uint8_t selector;
        Bytes bytes;
    } const readers[] = {
        {"title", 0, Concat({{5}, BytesOf("Title")})},
        {"description", 1, BytesOf("what it does")},
        {"help-tag", 2, BytesOf("tag")},
        {"history", 4, Words({2, 0, 12})},
        {"history-layout-1", 4, Words({1, 0, 12})},
        {"save-record", 5, record},
        {"old-record", 6, old},
        {"version", 7, vers},
        {"instances", 8, Index("Owner", {1, 2})},
    };
    for (Seed const& s : readers) {
        corpus.Add("VIResourceReadersFuzz", s.name, {s.selector}, s.bytes);
        corpus.Add("VIResourceReadersFuzz", std::string("disk-") + s.name, {static_cast<uint8_t>(s.selector | 0x80)},
                   s.bytes);
    }

    corpus.Add("InstanceVIIndexFuzz", "empty", Index("Owner", {}));
    corpus.Add("InstanceVIIndexFuzz", "three", Index("Owner", {1, 5, 9}));
    Bytes cut = Index("Owner", {1, 5, 9});
    cut.resize(cut.size() - 4);
    corpus.Add("InstanceVIIndexFuzz", "cut", cut);

    corpus.Add("VITypeResourceFuzz", "old-int32", {1}, flat::Desc(0x03));
    corpus.Add("VITypeResourceFuzz", "old-double", {1}, flat::Desc(0x0A));
    corpus.Add("VITypeResourceFuzz", "saved-int32", {0}, SavedType(flat::Desc(0x03)));
    // Every resource the target can choose, read alone and through the file's connector-pane
    // look-up, of both forms, with the version from the save record and from the information.
    Bytes const saved = SavedType(flat::Desc(0x03));
    char const* const kinds[] = {"conp", "cpc2", "cpd2", "fptd", "no-type"};
    for (uint8_t k = 0; k < 5; ++k) {
        std::string const name = kinds[k];
        uint8_t const pick = static_cast<uint8_t>(k << 1);
        corpus.Add("VITypeResourceFuzz", "saved-" + name, {pick}, saved);
        corpus.Add("VITypeResourceFuzz", "old-" + name, {static_cast<uint8_t>(pick | 1)}, flat::Desc(0x03));
        corpus.Add("VITypeResourceFuzz", "file-" + name, {static_cast<uint8_t>(pick | 0x50)}, saved);
        corpus.Add("VITypeResourceFuzz", "file-information-" + name, {static_cast<uint8_t>(pick | 0x70)}, saved);
        corpus.Add("VITypeResourceFuzz", "old-file-" + name, {static_cast<uint8_t>(pick | 0xD1)}, flat::Desc(0x03));
    }
    corpus.Add("VITypeResourceFuzz", "file-cpc2-without-panel", {0x12}, saved);
}
