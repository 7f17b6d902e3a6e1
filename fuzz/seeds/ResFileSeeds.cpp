// Seeds of the resource-file reader: images of files in memory written by
// the engine, holding strings, string lists, long-string lists, paths and
// path lists, named and unnamed, empty and large resources, and one image
// carried behind other bytes as a read-only file may carry it.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "SeedCorpus.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/FlatPathRecord.h"
#include "manager/path/PathText.h"
#include "manager/report/EngineVersion.h"
#include "manager/report/FourCharCode.h"
#include "manager/resfile/RFReadWrite.h"
#include "manager/resfile/RsrcFormat.h"
#include "manager/resfile/ZBResFile.h"

namespace {

// Encodes resource payloads, packs them into a resource file held in memory by the engine, and
// stores the bytes of that file as a seed. Damaged or unusual variants start from such a finished
// image, whose map is then patched in place, so the rest of the file stays as the engine wrote it.
// Three writers feed three targets; two of them share the map edits, which is why the target's
// name is passed along there.
constexpr char kTarget[] = "ResFileFuzz";

// One resource to add to an image. The attributes come last and default to zero, so most
// initializers can stop at the bytes.
struct Item {
    uint32_t type;
    int32_t id;
    // Empty means an unnamed resource; at most 255 bytes, since it is stored behind one length
    // byte.
    std::string name;
    Bytes bytes;
    // Zero leaves the attributes as the engine set them when the resource was added.
    int32_t attrs = 0;
};

// A length byte, then the characters. The length is cut to eight bits, so 300 characters would be
// labelled 44; longer texts belong in LongStringList. An empty string gives a single zero byte.
std::vector<unsigned char> PStr(std::string const& s) {
    std::vector<unsigned char> p(1 + s.size());
    p[0] = static_cast<unsigned char>(s.size());
    std::copy(s.begin(), s.end(), p.begin() + 1);
    return p;
}

Bytes StringResource(std::string const& s) {
    SeedWriter w;
    // The temporary from PStr lives until the end of this statement, so its pointer holds for the
    // call.
    w->WritePStr(PStr(s).data(), 1);
    return w.Take();
}

// A 16-bit count, then the strings with their length bytes; an empty list is the count alone.
Bytes StringList(std::vector<std::string> const& texts) {
    SeedWriter w;
    w->WriteI16(static_cast<int16_t>(texts.size()));
    for (std::string const& t : texts)
        w->WritePStr(PStr(t).data(), 1);
    return w.Take();
}

// Count and lengths are 32-bit here, and each text is padded with zeros to a multiple of four. The
// length word gives the unpadded size: "a" takes 4 + 1 + 3 bytes, "bcde" 4 + 4.
Bytes LongStringList(std::vector<std::string> const& texts) {
    SeedWriter w;
    w->WriteI32(static_cast<int32_t>(texts.size()));
    for (std::string const& t : texts) {
        w->WriteI32(static_cast<int32_t>(t.size()));
        w->WriteBytes(t.data(), static_cast<uint32_t>(t.size()));
        uint8_t const zeros[3] = {};
        // The outer remainder turns a padding of 4 into 0 for sizes that already fit; without it
        // the write would run past the three zeros.
        w->WriteBytes(zeros, static_cast<uint32_t>((4 - t.size() % 4) % 4));
    }
    return w.Take();
}

// The caller owns the returned path and has to destroy it, as PathRecord does.
Path_t** PathOf(char const* text) {
    Path_t** p = nullptr;
    FTextToPath(text, static_cast<int32_t>(std::string(text).size()), &p);
    return p;
}

Bytes PathRecord(char const* text) {
    Path_t** p = PathOf(text);
    SeedWriter w;
    WriteFlatPath(p, w.Buffer(), nullptr);
    // The path is destroyed only after its flat form has been written to the buffer.
    FDestroyPath(&p);
    return w.Take();
}

// A 32-bit count, then the flat records, each padded to a multiple of four. Unlike in
// LongStringList no length word goes before an entry.
Bytes PathList(std::vector<char const*> const& texts) {
    SeedWriter w;
    w->WriteI32(static_cast<int32_t>(texts.size()));
    for (char const* t : texts) {
        Bytes const record = PathRecord(t);
        w->WriteBytes(record.data(), static_cast<uint32_t>(record.size()));
        uint8_t const zeros[3] = {};
        w->WriteBytes(zeros, static_cast<uint32_t>((4 - record.size() % 4) % 4));
    }
    return w.Take();
}

// The image of a file in memory holding the items.
Bytes Image(std::vector<Item> const& items, int32_t fileAttrs = 0) {
    ResFile* file = nullptr;
    // An empty result stands for a file that could not be created.
    if (ResFileFactory::RNewMemFile(&file, 0x5A425254, 0x5A42494D) != mgNoErr)
        return {};
    for (Item const& it : items) {
        std::vector<unsigned char> const name = PStr(it.name);
        // An unnamed resource is passed as a null name, not as the lone zero byte PStr makes of an
        // empty string.
        file->RAddPtr(it.bytes.data(), static_cast<int32_t>(it.bytes.size()), it.type, it.id,
                      it.name.empty() ? nullptr : name.data());
        Resource* r = nullptr;
        // Attributes belong to the resource once it is in the file, so it is fetched back by type
        // and id to set them.
        if (it.attrs && file->RGet(it.type, it.id, &r) == mgNoErr)
            r->RSetAttrs(it.attrs);
    }
    // Set once the items are in, so that the 0x80 of the read-only seeds is not yet in force while
    // resources are added.
    if (fileAttrs)
        file->RSetFileAttrs(fileAttrs);
    // The handle is fetched while the file object exists and read after it is deleted, so it must
    // not be one the file frees.
    UHandle image = nullptr;
    file->RGetMemFileHandle(&image);
    delete file;
    return TakeHandleBytes(image);
}

// The image with its map edited into an arrangement another writer may
// leave, or a fault the reader refuses; the edit gets the map and the
// offsets of its references, in type order.
using MapEdit = std::function<void(uint8_t* map, std::vector<int32_t> const& refs)>;

// Takes the image by value, so the caller's copy stays whole for the next edit. It must be a
// complete image, as the map's place is read from its header.
Bytes Edited(Bytes image, MapEdit const& edit) {
    using namespace rsrc;
    // This points into the image's own buffer; edits may overwrite bytes but not change the size.
    uint8_t* const map = image.data() + U32(image.data() + kHMapOffset);
    // Offsets are counted from the start of the map and collected before the edit, so they
    // describe the map as the engine wrote it even when the edit changes counts or lists.
    std::vector<int32_t> refs;
    for (int32_t t = 0; t < TypeCount(map); ++t)
        for (int32_t k = 0; k < RefCount(map, t); ++k)
            refs.push_back(RefList(map, t) + kRefEntrySize * k);
    edit(map, refs);
    return image;
}

// The first two named references.
std::pair<int32_t, int32_t> TwoNamed(uint8_t const* map, std::vector<int32_t> const& refs) {
    // A name offset of -1 marks an unnamed reference.
    std::vector<int32_t> named;
    for (int32_t r : refs)
        if (rsrc::S32(map + r + rsrc::kRefName) != -1)
            named.push_back(r);
    // With fewer than two named references at() throws, so an image given to Rearranged needs at
    // least two named resources.
    return {named.at(0), named.at(1)};
}

// The image needs at least two types, two references in the first type's list and two named
// resources, because the edits address these directly. Counts in the map are stored less one, so
// an edit that writes -1 means none.
void Rearranged(SeedCorpus& corpus, char const* target, Bytes const& image) {
    using namespace rsrc;
    struct Case {
        char const* name;
        MapEdit edit;
    } const cases[] = {
        // Kept: rebuilt into this system's layout, or sorted.
        {"ids-unsorted", [](uint8_t* map, auto&) {
             // Exchanges the first two whole entries of the first type, ids along with their data,
             // so only the order changes.
             uint8_t* list = map + RefList(map, 0);
             std::swap_ranges(list, list + kRefEntrySize, list + kRefEntrySize);
         }},
        {"type-repeated", [](uint8_t* map, auto&) { Put32(map + TypeEntry(1), TypeCode(map, 0)); }},
        {"type-empty", [](uint8_t* map, auto&) { Put32(map + TypeEntry(1) + 4, -1); }},
        {"name-shared", [](uint8_t* map, auto& refs) {
             // The second name's offset is replaced by the first's, leaving two references to one
             // stored name.
             auto const [first, second] = TwoNamed(map, refs);
             Put32(map + second + kRefName, S32(map + first + kRefName));
         }},
        {"copy-size-empty", [](uint8_t* map, auto&) { Put32(map + kHMapSize, 32); }},
        {"slots-set", [](uint8_t* map, auto& refs) {
             for (int32_t r : refs)
                 Put32(map + r + kRefSlot, 0xFFFFFFFFu);
         }},
        {"types-none", [](uint8_t* map, auto&) { Put32(map + kMTypeList, -1); }},
        // Refused.
        {"ids-repeated", [](uint8_t* map, auto&) {
             // The second entry takes the first one's id, so one type holds the same id twice.
             uint8_t* list = map + RefList(map, 0);
             Put32(list + kRefEntrySize + kRefId, S32(list + kRefId));
         }},
        {"copy-differs", [](uint8_t* map, auto&) { Put32(map + kHCreator, 0x4F544852u); }},
        {"name-outside", [](uint8_t* map, auto& refs) { Put32(map + refs.back() + kRefName, 0x7FFFFFF0); }},
        {"types-beyond", [](uint8_t* map, auto&) { Put32(map + kMTypeList, 0x00FFFFFF); }},
        {"refs-beyond", [](uint8_t* map, auto&) { Put32(map + TypeEntry(0) + 4, 0x00FFFFFF); }},
        {"list-beyond", [](uint8_t* map, auto&) { Put32(map + kMTypeListOffset, 0x7FFFFFF0); }},
        {"list-at-end", [](uint8_t* map, auto&) { Put32(map + kMTypeListOffset, U32(map + kHMapSize) - 2); }},
        // Every type's list over the same entries, each as long as the map allows.
        {"lists-shared", [](uint8_t* map, auto&) {
             // List offsets count from kMTypeList, so that start is taken off as well when working
             // out the room left in the map.
             int32_t const list = S32(map + TypeEntry(0) + 8);
             // The division rounds down, so the last entry counted still ends inside the map.
             auto const count = static_cast<int32_t>((U32(map + kHMapSize) - kMTypeList - list) / kRefEntrySize);
             for (int32_t t = 0, n = TypeCount(map); t < n; ++t) {
                 // Each list fits on its own, but together the types claim their number times
                 // count references, far more than the map has room for.
                 Put32(map + TypeEntry(t) + 4, count - 1);
                 Put32(map + TypeEntry(t) + 8, list);
             }
         }},
    };
    // Each case starts from the intact image, so the edits do not add up.
    for (Case const& c : cases)
        corpus.Add(target, std::string("map-") + c.name, Edited(image, c.edit));
}

}  // namespace

void WriteResFileSeeds(SeedCorpus& corpus) {
    corpus.Add(kTarget, "empty-file", Image({}));
    corpus.Add(kTarget, "one-string", Image({{kRsrcTypeSTR, 1, "", StringResource("hello")}}));

    // Covers edge values as well as kinds: a negative id, a name and a string of 255 bytes, the
    // most one length byte can state, empty lists, a resource of no bytes, and ids 3, 1, 2 added
    // out of order.
    std::vector<Item> const every = {
        {kRsrcTypeSTR, 1, "greeting", StringResource("hello, world")},
        {kRsrcTypeSTR, -5, "", StringResource("")},
        {kRsrcTypeSTR, 7, std::string(255, 'N'), StringResource(std::string(255, 's'))},
        {kRsrcTypeSTRs, 1, "list", StringList({"one", "", "three"})},
        {kRsrcTypeSTRs, 2, "", StringList({})},
        {kRsrcTypeLSTs, 1, "longs", LongStringList({"a", "bcde", "", std::string(300, 'L')})},
        {kRsrcTypeLSTs, 2, "", LongStringList({})},
        {0x50544830, 1, "path", PathRecord("/c/ni-rt/system")},  // 'PTH0'
        {0x50544830, 2, "", PathRecord("../x/y.vi")},
        {kRsrcTypePTHs, 1, "paths", PathList({"/a/b", "c", "//srv/share/d"})},
        {0x454D5054, 0, "empty", {}},  // 'EMPT'
        {0x42494720, 1000, "large", Bytes(6000, 0x5A), 0x08},  // 'BIG '
        {0x54595045, 3, "", Bytes{1, 2, 3}},                    // 'TYPE'
        {0x54595045, 1, "", Bytes{4}},
        {0x54595045, 2, "second", Bytes{5, 6}},
    };
    Bytes const full = Image(every);
    corpus.Add(kTarget, "every-kind", full);
    corpus.Add(kTarget, "read-only", Image({every[0], every[3]}, 0x80));
    // A block carried behind other bytes, found through the offset in the last word.
    Bytes carried(100, 0xEE);
    // The image itself is unchanged, so offsets inside it count from byte 100 of the whole.
    carried.insert(carried.end(), full.begin(), full.end());
    // The big-endian word 100 equals the number of bytes put in front; change both together.
    carried.insert(carried.end(), {0, 0, 0, 100});
    corpus.Add(kTarget, "carried-behind-bytes", carried);
    Rearranged(corpus, kTarget, full);
}

// VI files read without loading: the title, description, help path and tag,
// history and save record in their forms, whole and cut short.
void WriteVIInfoSeeds(SeedCorpus& corpus) {
    constexpr char kInfoTarget[] = "VIInfoFromDiskFuzz";
    // Overwrites four bytes, high byte first, and does not grow the buffer: at + 4 must not pass
    // its size.
    auto word = [](Bytes& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (24 - 8 * i));
    };
    Bytes zbin(476, 0x21);
    // The version takes bytes 96 to 99 of the filler, so the 100-byte cut used below ends right
    // behind it.
    word(zbin, 96, kZBEngineVersion);
    // Three words: 2, 0 and 7.
    Bytes history(12, 0);
    word(history, 0, 2);
    word(history, 8, 7);
    // Differs from the first history only in its leading word, 3 instead of 2.
    Bytes otherLayout = history;
    word(otherLayout, 0, 3);
    Bytes saveRecord(112, 0x33);
    word(saveRecord, 0, kZBEngineVersion);
    std::vector<Item> const described = {
        {FourCharCode("TITL"), 0, "", Bytes{4, 'I', 'n', 'f', 'o'}},
        {FourCharCode("STRG"), 0, "", BytesOf("What the VI does")},
        {FourCharCode("HLPP"), 0, "", PathRecord("/c/help/info.chm")},
        {FourCharCode("HLPT"), 0, "", BytesOf("info-topic")},
        {FourCharCode("HIST"), 0, "", history},
        {FourCharCode("ZBIN"), 0, "", zbin},
    };
    corpus.Add(kInfoTarget, "described", Image(described));
    // Here the version is at the start of the save record, and no ZBIN resource is present.
    corpus.Add(kInfoTarget, "save-record",
               Image({{FourCharCode("ZBSR"), 0, "", saveRecord}, {FourCharCode("HIST"), 0, "", otherLayout}}));
    // Ten bytes, against 112 in the full record.
    corpus.Add(kInfoTarget, "short-save-record", Image({{FourCharCode("ZBSR"), 0, "", Bytes(10, 1)}}));
    // Each resource is present but too short: 100 of 476 bytes, 6 of 12, and a title that claims
    // nine characters and has one.
    corpus.Add(kInfoTarget, "short-resources",
               Image({{FourCharCode("ZBIN"), 0, "", Bytes(zbin.begin(), zbin.begin() + 100)},
                      {FourCharCode("HIST"), 0, "", Bytes(6, 0)},
                      {FourCharCode("TITL"), 0, "", Bytes{9, 'a'}}}));
}

void WriteVIImageSeeds(SeedCorpus& corpus) {
    constexpr char kImageTarget[] = "OpenVIImageFuzz";
    // No bytes at all, as opposed to the next seed, a proper file without resources.
    corpus.Add(kImageTarget, "nothing", Bytes{});
    corpus.Add(kImageTarget, "empty-file", Image({}));
    // The resources of a VI's file: its version, password, icon, connector
    // pane, front panel and block diagram heaps, links, type list and names.
    std::vector<Item> const vi = {
        {FourCharCode("LVSR"), 10, "", Bytes(40, 0x11)},
        {FourCharCode("LVSR"), 11, "", Bytes(40, 0x12)},
        {FourCharCode("vers"), 4, "", Bytes{8, 0, 0x80, 0, 0, 0}},
        {FourCharCode("BDPW"), 0, "", Bytes(16, 0)},
        {FourCharCode("ICON"), 0, "", Bytes(128, 0xF0)},
        {FourCharCode("conp"), 0, "", Bytes{0, 1}},
        {FourCharCode("CPTC"), 0, "", Bytes{0, 0, 0, 3}},
        {FourCharCode("FPHb"), 0, "", Bytes(64, 0x46)},
        {FourCharCode("BDHb"), 0, "", Bytes(64, 0x42)},
        {FourCharCode("BDHb"), 1, "", Bytes(8, 0x43)},
        {FourCharCode("LIvi"), 0, "", Bytes{0, 3, 'L', 'I', 'v', 'i'}},
        {FourCharCode("VCTP"), 0, "", Bytes{0, 0, 0, 8, 0, 4, 0, 3, 0, 0, 0}},
        {kRsrcTypeSTR, 1, "Main.vi", StringResource("Main.vi")},
        {kRsrcTypeSTRs, 1, "names", StringList({"Main.vi", "sub.vi"})},
    };
    Bytes const image = Image(vi);
    // Items are picked by position, here the first LVSR, BDPW and the named string; an entry
    // inserted into the list above shifts these indices.
    corpus.Add(kImageTarget, "vi-records", Image({vi[0], vi[3], vi[12]}));
    // The first three items have no names, so this image holds none.
    corpus.Add(kImageTarget, "unnamed", Image({vi[0], vi[1], vi[2]}));
    corpus.Add(kImageTarget, "vi-resources", image);
    corpus.Add(kImageTarget, "read-only", Image({{kRsrcTypeSTRs, 1, "list", StringList({"a", "b"})}}, 0x80));
    Bytes carried(64, 0xEE);
    carried.insert(carried.end(), image.begin(), image.end());
    // Must equal the 64 bytes put in front of the image.
    carried.insert(carried.end(), {0, 0, 0, 64});
    corpus.Add(kImageTarget, "carried-behind-bytes", carried);
    // The list has exactly two named items, the string and the string list, which is the fewest
    // the name edits can work with.
    Rearranged(corpus, kImageTarget, image);
}
