// Seeds of the descriptor readers: a descriptor of every kind the factory
// builds, alone and nested, with names, typedefs, enumerations and units,
// written by the engine as flat descriptors, as saved type lists (with and
// without words, in both byte orders, and cut short), as saved attribute
// parts and as 'TM80' data-space maps.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "ArrayTDSeeds.h"
#include "BlockTDSeeds.h"
#include "ContainerTDSeeds.h"
#include "SeedCorpus.h"
#include "manager/resfile/ResourceManager.h"
#include "typedesc/container/TDFunctionHandles.h"
#include "typedesc/core/dstm/DSTMSaved.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDEnum.h"
#include "typedesc/core/descriptor/TDFlatForm.h"
#include "typedesc/core/descriptor/TDName.h"
#include "typedesc/core/flat/TDNesting.h"
#include "typedesc/core/saved/TDSavedTypeList.h"
#include "typedesc/core/descriptor/TDTypedef.h"
#include "typedesc/core/descriptor/TDUnits.h"
#include "typedesc/core/descriptor/TMTypeList.h"
#include "typedesc/support/FlatKindCatalog.h"

namespace {

// The version selectors the targets read first, in their own order.
enum : uint8_t { kCurrent = 0 };

std::string Name(char const* what, std::size_t i) {
    return what + std::to_string(i);
}

// Every kind, then containers of them: a cluster of all, arrays and
// clusters nested, a function of several, and typedefs and names around.
std::vector<TDR> Descriptors() {
    using namespace flat;
    std::vector<Bytes> flats = EveryFlatKind();
    std::vector<Bytes> elements;
    for (Bytes const& f : flats)
        if (f.size() < 64)
            elements.push_back(f);
    Bytes nested = I32();
    for (int depth = 0; depth < 6; ++depth)
        nested = depth % 2 ? Array({-1}, Named(nested, "level" + std::to_string(depth))) : Cluster({nested, Bool()});
    flats.push_back(Cluster(elements));
    // Every numeric leaf, and leaves with units, wrappers and names of their own.
    for (uint8_t code = 0x01; code <= 0x0E; ++code)
        flats.push_back(Num(code));
    flats.push_back(Desc(0x1B, U16(0)));
    flats.push_back(Typedef(Desc(0x1C, Cat({U16(1), U16(0xFFF7), U16(3)})), 4, "z.ctl"));
    flats.push_back(Named(Desc(0x00), "v"));
    flats.push_back(Named(Desc(0x35), "s"));
    flats.push_back(Desc(0x83));
    flats.push_back(Named(Desc(0x83, Typedef(I32(), 1, "t")), "p"));
    flats.push_back(Typedef(Desc(0x80), 1, "t"));
    flats.push_back(Typedef(Desc(0xF2, U32(0x80000001)), 1, "t"));
    flats.push_back(Typedef(Desc(0x21, {}, kFlatFlagEphemeral), 1, "t"));
    // The top bit of the flag byte, which the descriptor keeps as its flag 8.
    flats.push_back(Desc(0x03, {}, 0x80));
    flats.push_back(Named(Desc(0x21, {}, 0x82), "top"));
    flats.push_back(nested);
    flats.push_back(Array({3, 4, -1}, Cluster({Num(0x0A), String(), Desc(0x16, Cat({U16(1), {1, 'x'}}))})));
    flats.push_back(Function({Named(Cluster({I32(), Bool()}), "in"), Named(Array({-1}, Num(0x09)), "out")}, 0x11));
    // Typedefs within typedefs, around a refnum and units, under a name of the longest length.
    Bytes const units = Desc(0x1A, Cat({U16(2), U16(1), U16(3), U16(2), U16(0xFFFF)}));
    Bytes const inner = Named(Typedef(Cluster({Refnum(18, I32()), units}), 7, "inner.ctl"), "x");
    flats.push_back(Named(Typedef(inner, 1, "outer.ctl"), std::string(255, 'N')));
    // Clusters nested, named and typedef'd, and nested to the deepest level read.
    for (std::vector<uint8_t> const& seed : kContainerFlatTDSeeds)
        flats.push_back(seed);
    // Arrays nested, of clusters, multi-dimensional, empty, bounded, fixed.
    for (std::vector<uint8_t> const& seed : kArrayFlatTDSeeds)
        flats.push_back(seed);
    for (std::vector<uint8_t> const& seed : ArrayViewFlatTDSeeds())
        flats.push_back(seed);
    flats.push_back(Array({-1, static_cast<int32_t>(0x80000002), 7}, Array({-1}, Cluster({Bool(), Array({3}, I32())}))));
    // Blocks and signatures.
    for (std::vector<uint8_t> const& seed : kBlockFlatTDSeeds)
        flats.push_back(seed);
    Bytes deepest = Named(Bool(), "leaf");
    for (uint32_t depth = 0; depth < kMaxNestingDepth; ++depth)
        deepest = depth % 3 ? Cluster({deepest}) : Named(Typedef(Cluster({I32(), deepest}), depth, "d.ctl"), "n");
    flats.push_back(deepest);
    std::vector<TDR> tds;
    for (Bytes const& f : flats) {
        TDR const td = TDRFromFlatTD(f.data(), static_cast<uint32_t>(f.size()), 0, kFlatTDCurrentVersion);
        if (!td.IsEmpty())
            tds.push_back(td);
    }
    return tds;
}

void FlatDescriptors(SeedCorpus& corpus, std::vector<TDR> const& tds) {
    for (std::size_t i = 0; i < tds.size(); ++i) {
        corpus.Add("FlatTDFuzz", Name("kind", i), {kCurrent}, FlatOf(tds[i], 0));
        corpus.Add("FlatTDFuzz", Name("kind", i) + "-options", {0x80}, FlatOf(tds[i], 1));
    }
    // Bytes of the current form read at each older version the target picks.
    for (uint8_t version = 1; version < 6; ++version)
        for (std::size_t i = 0; i < tds.size(); i += 5)
            corpus.Add("FlatTDFuzz", Name("kind", i) + "-version" + std::to_string(version), {version},
                       FlatOf(tds[i], 0));
}

// The descriptors that have a saved form here.
std::vector<TDR> Saveable(std::vector<TDR> const& tds) {
    std::vector<TDR> out;
    for (TDR const& td : tds) {
        DSHandle h = nullptr;
        if (FlattenOneType(td, kFlatTDCurrentVersion, &h, nullptr) == mgNoErr)
            out.push_back(td);
        DSDisposeHandle(h);
    }
    return out;
}

Bytes SavedList(std::vector<TDR> const& tds, bool withWords, Endianizer const* order) {
    TMTypeList list;
    std::vector<uint32_t> words;
    for (TDR const& td : tds) {
        list.AppendType(td.GetTDImpPtr());
        words.push_back(0x10001u * static_cast<uint32_t>(words.size()));
    }
    DSHandle h = nullptr;
    if (FlattenListOfTypes(&list, withWords ? words.data() : nullptr, kFlatTDCurrentVersion, &h, order, 0) !=
        mgNoErr)
        return {};
    return TakeHandleBytes(h);
}

// The selector: version (low bits), words (0x40), little-endian (0x80).
void SavedTypeLists(SeedCorpus& corpus, std::vector<TDR> const& tds) {
    for (std::size_t i = 0; i < tds.size(); ++i)
        corpus.Add("SavedTypeListFuzz", Name("one", i), {kCurrent}, SavedList({tds[i]}, false, nullptr));
    for (uint8_t selector : {uint8_t{0x00}, uint8_t{0x40}, uint8_t{0x80}, uint8_t{0xC0}}) {
        Endianizer const* order = selector & 0x80 ? &kLittleEndianizer : nullptr;
        corpus.Add("SavedTypeListFuzz", Name("all-", selector), {selector}, SavedList(tds, selector & 0x40, order));
    }
    // A list whose descriptors repeat, so that later records refer to earlier ones.
    std::vector<TDR> repeated;
    for (std::size_t i = 0; i < tds.size() && i < 6; ++i)
        repeated.insert(repeated.end(), {tds[i], tds[tds.size() - 1 - i], tds[i]});
    corpus.Add("SavedTypeListFuzz", "repeated", {0x40}, SavedList(repeated, true, nullptr));
    for (uint8_t version = 1; version < 5; ++version)
        corpus.Add("SavedTypeListFuzz", Name("all-at-version", version), {uint8_t(version | 0x40)},
                   SavedList(tds, true, nullptr));
    // The writer's list of two, with words, cut: within the record count,
    // within the entry count, within the last word; and claiming more entries
    // than its bytes hold.
    std::vector<TDR> const pair = {tds[0], tds[1 % tds.size()]};
    Bytes const two = SavedList(pair, true, nullptr);
    // The records end where the list without words has its count and two indices left.
    Bytes const plain = SavedList(pair, false, nullptr);
    if (plain.size() < 10 || two.size() < plain.size())
        return;
    size_t const records = plain.size() - 6;
    auto const at = [&two](size_t n) { return two.begin() + static_cast<std::ptrdiff_t>(n); };
    struct Cut {
        char const* name;
        Bytes bytes;
    } const cuts[] = {
        {"cut-in-record-count", Bytes(two.begin(), at(2))},
        {"cut-in-entry-count", Bytes(two.begin(), at(records + 1))},
        {"cut-in-word", Bytes(two.begin(), two.end() - 1)},
        {"claiming-entries",
         Concat({Bytes(two.begin(), at(records)), {0x7F, 0xFF}, Bytes(at(records + 2), two.end())})},
    };
    for (Cut const& c : cuts)
        corpus.Add("SavedTypeListFuzz", c.name, {0x40}, c.bytes);
}

Bytes SavedParts(TDAttributeImp const& attr, uint32_t version) {
    SeedWriter w;
    TDDataWriter writer(w.Buffer(), version, kBigEndianizer);
    attr.FlattenTDPartsForSaving(&writer);
    return w.Take();
}

// Flat descriptors that carry attributes (selector below 0x80), and the
// saved parts of each attribute at both versions of the typedef's parts.
void Attributes(SeedCorpus& corpus, std::vector<TDR> const& tds) {
    std::size_t n = 0;
    for (TDR const& td : tds) {
        Bytes const flat = FlatOf(td, 0);
        if (flat.size() > 4 && (flat[2] & kFlatFlagName || flat[3] == kTypedefWrapperCode ||
                                (flat[3] >= 0x15 && flat[3] <= 0x1E)))
            corpus.Add("TDAttributeFuzz", Name("flat", n++), {0}, flat);
    }
    TDNameImp const name(reinterpret_cast<unsigned char const*>("element name"), 12);
    TDEnumImp items;
    for (char const* item : {"Off", "On", "", "Unknown state"})
        items.AppendString(item);
    TDUnitsImp units;
    for (int32_t code : {0, 1, 3, -2})
        units.SetUnit(code, code + 2);
    TDTypedefImp typedefAttr(42);
    CPStrList names;
    for (std::string const q : {"Library.lvlib", "Class.lvclass", "Control.ctl"}) {
        unsigned char s[256];
        s[0] = static_cast<unsigned char>(q.size());
        q.copy(reinterpret_cast<char*>(s + 1), 255);
        names.Insert(s, -1);
    }
    typedefAttr.SetQualifiedName(names);
    struct Part {
        char const* what;
        TDAttributeImp const& attr;
    } const parts[] = {{"name", name}, {"enum", items}, {"units", units}, {"typedef", typedefAttr}};
    for (Part const& p : parts) {
        corpus.Add("TDAttributeFuzz", std::string("saved-") + p.what, {0x80},
                   SavedParts(p.attr, kFlatTDCurrentVersion));
        corpus.Add("TDAttributeFuzz", std::string("saved-old-") + p.what, {0x81},
                   SavedParts(p.attr, kTypedefOneNameVersion));
    }
}

// The 'TM80' resource of a map of the entries behind the header entry, by
// default the data-space header's block.
Bytes MapResource(std::vector<std::pair<TDR, uint32_t>> const& entries, uint32_t flags,
                  Bytes const& header = flat::Desc(0x60, flat::U32(kDataSpaceHeaderSize))) {
    DSTM map;
    map.AppendEntry(DSTMEntry(TDRFromFlatTD(header.data(), uint32_t(header.size()), 0, kFlatTDCurrentVersion), 0));
    for (auto const& [td, entryFlags] : entries)
        map.AppendEntry(DSTMEntry(td, entryFlags));
    map.SetFlagBits(flags);
    RsrcFile_t* file = nullptr;
    if (RNewMemFile(&file, 0, 0) != mgNoErr)
        return {};
    Bytes out;
    UHandle h = nullptr;
    if (map.WriteToResource(1, file, kFlatTDCurrentVersion) == mgNoErr &&
        RGet(file, kDSTMResourceType, 1, &h) == mgNoErr && h)
        out.assign(*h, *h + DSGetHandleSize(h));
    RCloseFile(file);
    return out;
}

void DataSpaceMaps(SeedCorpus& corpus, std::vector<TDR> const& tds) {
    using namespace flat;
    corpus.Add("DSTMReadFuzz", "header-only", {kCurrent}, MapResource({}, 0));
    // Headers a reader replaces by one of the data-space header's size, and one it refuses.
    corpus.Add("DSTMReadFuzz", "header-resized", {kCurrent}, MapResource({}, 0, Desc(0x60, U32(380))));
    corpus.Add("DSTMReadFuzz", "header-aligned", {kCurrent}, MapResource({}, 0, Desc(0x63, Cat({U32(380), U16(4)}))));
    corpus.Add("DSTMReadFuzz", "header-integer", {kCurrent}, MapResource({}, 0, I32()));
    std::vector<std::pair<TDR, uint32_t>> entries;
    uint32_t const flags[] = {0, kDSTMCallParams, kDSTMVoidData, kDSTMOldChartHist, kDSTMOldFPDCOData, 0x800, 0x1000};
    for (std::size_t i = 0; i < tds.size(); ++i)
        entries.emplace_back(tds[i], flags[i % (sizeof flags / sizeof flags[0])]);
    Bytes const all = MapResource(entries, 0x40007);
    corpus.Add("DSTMReadFuzz", "every-kind", {kCurrent}, all);
    for (uint8_t version = 1; version < 6; ++version)
        corpus.Add("DSTMReadFuzz", Name("every-kind-version", version), {version}, all);
    for (std::size_t i = 0; i < tds.size(); i += 4)
        corpus.Add("DSTMReadFuzz", Name("entry", i), {kCurrent}, MapResource({{tds[i], 0}}, 1));
}

// Values of every numeric kind, by index: integers at their edges, and
// floating-point values normal, negative, subnormal and not finite.
int64_t const kIntegers[] = {1, -1, INT64_MAX, INT64_MIN, 0x7F, 0x8000};
double const kReals[] = {1.0, -2.5, 1e-310, std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN(), 3.4e38};

// count data of the descriptor as its reader takes them, written in the
// order given: numbers (by the low bits of their code) as typed values,
// anything else as the bytes of its data size.
Bytes DataOf(TDR const& td, int32_t count, Endianizer const& order) {
    SeedWriter w(order);
    int32_t const kind = td.IsBasicNumeric() ? td.GetTypeCode() & 0x0F : 0;
    for (int32_t i = 0; i < count; ++i) {
        int64_t const n = kIntegers[i % std::size(kIntegers)];
        double const x = kReals[i % std::size(kReals)];
        switch (kind) {
        case 0x01: case 0x05: w->WriteI8(static_cast<int8_t>(n)); break;
        case 0x02: case 0x06: w->WriteI16(static_cast<int16_t>(n)); break;
        case 0x03: case 0x07: w->WriteI32(static_cast<int32_t>(n)); break;
        case 0x04: case 0x08: w->WriteI64(n); break;
        case 0x0C: w->WriteF32(static_cast<float>(-x)); [[fallthrough]];
        case 0x09: w->WriteF32(static_cast<float>(x)); break;
        case 0x0D: w->WriteF64(-x); [[fallthrough]];
        case 0x0A: w->WriteF64(x); break;
        case 0x0E: w->WriteFX(-x); [[fallthrough]];
        case 0x0B: w->WriteFX(x); break;
        default:
            for (int32_t b = 0; b < td.DataSizeCore(0); ++b)
                w->WriteU8(static_cast<uint8_t>(static_cast<uint64_t>(n) + static_cast<uint64_t>(b)));
        }
    }
    return w.Take();
}

// The selector byte holds the count of data (low three bits), their order
// (0x08 little-endian) and for numbers how they are asked for (bits 4 and
// 5): the flat descriptor of every kind followed by its data.
void FlatData(SeedCorpus& corpus, std::vector<TDR> const& tds) {
    for (std::size_t i = 0; i < tds.size(); ++i) {
        for (uint8_t selector : {uint8_t{0x01}, uint8_t{0x0B}, uint8_t{0x13}, uint8_t{0x23}, uint8_t{0x33}}) {
            // Numbers alone are asked for in other ways (bits 4 and 5).
            if (selector > 0x0F && !tds[i].IsBasicNumeric())
                continue;
            int32_t const count = selector & 0x07;
            Endianizer const& order = selector & 0x08 ? static_cast<Endianizer const&>(kLittleEndianizer)
                                                      : static_cast<Endianizer const&>(kBigEndianizer);
            corpus.Add("FlatTDDataFuzz", Name("data", i) + "-" + std::to_string(selector), {selector},
                       Concat({FlatOf(tds[i], 0), DataOf(tds[i], count, order)}));
        }
    }
    // Data of a double cut short, and none at all.
    Bytes const num = flat::Num(0x0A);
    TDR const td = TDRFromFlatTD(num.data(), static_cast<uint32_t>(num.size()), 0, kFlatTDCurrentVersion);
    Bytes const f = FlatOf(td, 0);
    Bytes const data = DataOf(td, 2, kBigEndianizer);
    corpus.Add("FlatTDDataFuzz", "data-short", {0x02}, Concat({f, Bytes(data.begin(), data.end() - 3)}));
    corpus.Add("FlatTDDataFuzz", "data-none", {0x00}, f);
}

}  // namespace

// Flattened data of the clusters: the count and order byte, the flat
// descriptor, then bytes for the data.
void ClusterData(SeedCorpus& corpus, std::vector<TDR> const& tds) {
    std::size_t n = 0;
    for (std::vector<uint8_t> const& seed : kContainerFlatDataSeeds)
        corpus.Add("FlatTDDataFuzz", Name("cluster", n++), {seed[0]}, Bytes(seed.begin() + 1, seed.end()));
    for (TDR const& td : tds) {
        if (!td.IsClust())
            continue;
        Bytes data = FlatOf(td, 0);
        for (int32_t i = 0; i < td.DataSizeCore(0) && i < 256; ++i)
            data.push_back(static_cast<uint8_t>(i));
        corpus.Add("FlatTDDataFuzz", Name("cluster", n++), {0x01}, data);
    }
}

// Flattened data of arrays and views, and the refused descriptors of arrays.
void ArrayData(SeedCorpus& corpus) {
    std::size_t n = 0;
    // Their selectors mark old packed Booleans with 0x10 and arrays read as
    // variable with 0x20: the target's data version 3 and its bit 6.
    for (std::vector<uint8_t> const& seed : kArrayFlatDataSeeds) {
        uint8_t const selector = static_cast<uint8_t>((seed[0] & 0x0F) | (seed[0] & 0x10 ? 0x30 : 0) |
                                                      (seed[0] & 0x20 ? 0x40 : 0));
        corpus.Add("FlatTDDataFuzz", Name("array", n++), {selector}, Bytes(seed.begin() + 1, seed.end()));
    }
    for (std::vector<uint8_t> const& seed : ArrayViewFlatDataSeeds())
        corpus.Add("FlatTDDataFuzz", Name("array", n++), {seed[0]}, Bytes(seed.begin() + 1, seed.end()));
    n = 0;
    for (std::vector<uint8_t> const& seed : kArrayFlatTDSeeds)
        corpus.Add("FlatTDFuzz", Name("array", n++), {kCurrent}, seed);
    for (std::vector<uint8_t> const& seed : ArrayViewFlatTDSeeds())
        corpus.Add("FlatTDFuzz", Name("array", n++), {kCurrent}, seed);
}

// A signature of three elements with thrall entries, flags and a thrall map;
// with a time stamp when stamped.
TDR ThrallSignature(bool stamped) {
    TDWFunction w;
    for (uint16_t entry : {0x0100, 0x0401, 0x8000}) {
        w.AppendEltTD(TDRFromFlatTD(flat::I32().data(), 4, 0, kFlatTDCurrentVersion));
        w.AppendThrallEntry(entry);
    }
    w.SetFlags(0x4B03);
    w.AddThrall(0, 3);
    w.AddThrall(0, 0);
    w.AddThrall(2, 254);
    w.AddThrall(7, 1);
    if (stamped) {
        w.SetHasTimeStamp(1);
        w.SetTimeStamp(5, 250);
    }
    return TDR(w);
}

// Flattened data of blocks and signatures, the refused descriptors among the
// block seeds, and signatures with thrall maps saved and read at each
// version of the saved-list target (selector 1 to 4: plus one, raw values,
// raw values unchecked, no thrall section).
void BlockData(SeedCorpus& corpus) {
    std::size_t n = 0;
    for (std::vector<uint8_t> const& seed : kBlockFlatDataSeeds)
        corpus.Add("FlatTDDataFuzz", Name("block", n++), {seed[0]}, Bytes(seed.begin() + 1, seed.end()));
    n = 0;
    for (std::vector<uint8_t> const& seed : kBlockFlatTDSeeds)
        corpus.Add("FlatTDFuzz", Name("block", n++), {kCurrent}, seed);
    std::vector<TDR> const signatures = {ThrallSignature(false), ThrallSignature(true)};
    for (uint8_t version = 0; version < 5; ++version)
        corpus.Add("SavedTypeListFuzz", Name("thralls-at-version", version), {uint8_t(version | 0x40)},
                   SavedList(signatures, true, nullptr));
}

void WriteTypeDescSeeds(SeedCorpus& corpus) {
    std::vector<TDR> const tds = Descriptors();
    FlatDescriptors(corpus, tds);
    std::vector<TDR> const saveable = Saveable(tds);
    SavedTypeLists(corpus, saveable);
    Attributes(corpus, tds);
    FlatData(corpus, tds);
    DataSpaceMaps(corpus, saveable);
    ClusterData(corpus, tds);
    ArrayData(corpus);
    BlockData(corpus);
}
