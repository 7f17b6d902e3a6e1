// Seeds of the string family: strings, pictures, paths, tags and substrings
// of every kind of size word, for the flat-descriptor and saved-type-list
// targets (tags with and without class names, on both sides of version
// 0x08102000), and flattened data of them for the flattened-data target:
// lengths about 0x200000, bounded and fixed data, and broken paths.
#include <cstdint>
#include <string>
#include <vector>

#include "FlatDataParts.h"
#include "SeedCorpus.h"
#include "typedesc/core/descriptor/TDFlatForm.h"
#include "typedesc/core/saved/TDSavedTypeList.h"
#include "typedesc/core/descriptor/TMTypeList.h"
#include "typedesc/support/FlatTestSupport.h"

namespace {

using namespace flat;

// The selectors of the targets' version tables.
constexpr uint8_t kFlatCurrent = 0;
constexpr uint8_t kFlatBeforeClassNames = 2;  // 0x08101FFF
constexpr uint8_t kSavedBeforeClassNames = 2;  // 0x08006127
// Has to be the version that selector kSavedBeforeClassNames picks in the target, or the list
// would be read at another version than it was written at.
constexpr uint32_t kSavedBeforeClassNamesVersion = 0x08006127;

// The words lie on both sides of the top bit: 0x7FFFFFFF is the last without it and 0x80000000 the
// first with it. 5 and 0x80000005 differ in that bit alone.
uint32_t const kSizeWords[] = {0xFFFFFFFF, 0, 5, 0x7FFFFFFF, 0x80000000, 0x80000005, 0xFFFFFFFE};

// className is appended as it stands, so callers supply the length byte and any padding
// themselves, which lets them write broken names too. Left empty, it adds nothing and the
// descriptor ends after the tag type.
Bytes Tag(uint32_t sizeWord, uint16_t tagType, Bytes const& className = {}) {
    return Desc(0x37, Cat({U32(sizeWord), U16(tagType), className}));
}

// The flat descriptors, with the selector of the version they are read at.
std::vector<std::pair<uint8_t, Bytes>> FlatDescriptors() {
    // The order matters, because WriteStringTDSeeds numbers the seeds by position: four codes with
    // seven size words take 0 to 27, and the entries below follow. An entry put in the middle
    // renames the seeds after it.
    std::vector<std::pair<uint8_t, Bytes>> out;
    for (uint8_t const code : {uint8_t{0x30}, uint8_t{0x32}, uint8_t{0x33}, uint8_t{0x3F}})
        for (uint32_t const word : kSizeWords)
            out.push_back({kFlatCurrent, Desc(code, U32(word))});
    out.push_back({kFlatCurrent, Named(Typedef(String(7), 2, "s.ctl"), "s")});
    out.push_back({kFlatCurrent, Typedef(Desc(0x3F, U32(3)), 0, "sub.ctl")});
    out.push_back({kFlatCurrent, Desc(0x3F, U32(3), kFlatFlagEphemeral)});
    for (uint16_t const tagType : {uint16_t{4}, uint16_t{15}, uint16_t{1}, uint16_t{0xFFFE}})
        out.push_back({kFlatCurrent, Tag(0xFFFFFFFF, tagType)});
    out.push_back({kFlatCurrent, Tag(0x80000004, 5, {3, 'a', 'b', 'c'})});
    // Two characters and their length byte make three bytes; the zero brings the name to an even
    // four.
    out.push_back({kFlatCurrent, Tag(0xFFFFFFFF, 5, {2, 'a', 'b', 0})});
    out.push_back({kFlatCurrent, Tag(0xFFFFFFFF, 5, {0, 0})});
    out.push_back({kFlatCurrent, Named(Tag(9, 5, {1, 'x'}), "t")});
    // The length byte promises nine characters and only one follows, so the name runs past the end
    // of the descriptor.
    out.push_back({kFlatCurrent, Tag(0xFFFFFFFF, 5, {9, 'a'})});
    out.push_back({kFlatBeforeClassNames, Tag(0xFFFFFFFF, 5)});
    out.push_back({kFlatBeforeClassNames, Named(Tag(3, 5), "old")});
    // Carries a class name although it is read at a version before class names, so these four
    // bytes are surplus there.
    out.push_back({kFlatBeforeClassNames, Tag(0xFFFFFFFF, 5, {3, 'a', 'b', 'c'})});
    return out;
}

// Flattens the types as one saved list at the given version. The list is filled with bare
// implementation pointers, while the caller's vector keeps the TDRs alive until the flattening is
// done. If that fails the result is empty, and the callers add it as a seed all the same.
Bytes SavedList(std::vector<TDR> const& tds, uint32_t version) {
    TMTypeList list;
    for (TDR const& td : tds)
        list.AppendType(td.GetTDImpPtr());
    DSHandle h = nullptr;
    if (FlattenListOfTypes(&list, nullptr, version, &h, nullptr, 0) != mgNoErr)
        return {};
    return TakeHandleBytes(h);
}

// Each seed is one byte for count and byte order, then the flat type, then the data. The count is
// in the low bits and 8 marks little-endian: 0x09 is one little-endian element, 2 is two in the
// usual order.
void FlattenedData(SeedCorpus& corpus) {
    struct Seed {
        char const* name;
        uint8_t countAndOrder;
        Bytes type;
        Bytes data;
    };
    Bytes const path = FlatPath({"c", "ni-rt", "startup"});
    // A path begins with the four characters "PTH0"; index 3 is the last of them, so the copy
    // begins with "PTH1" and is otherwise intact.
    Bytes badMagic = path;
    badMagic[3] = '1';
    Bytes badCount = path;
    badCount[9] = 9;
    // The count need not match the data: "substring" asks for three elements and supplies one, so
    // the data ends early. The lengths 0x1FFFFF, 0x200000 and 0x200001 step across the limit with
    // only four characters behind them.
    Seed const seeds[] = {
        {"string-short", 2, String(), Cat({Element("abc"), Element("")})},
        {"string-little-endian", 0x09, String(), {3, 0, 0, 0, 'a', 'b', 'c'}},
        {"string-below-limit", 1, String(), Element("abcd", 0x1FFFFF)},
        {"string-at-limit", 1, String(), Element("abcd", 0x200000)},
        {"string-above-limit", 1, String(), Element("abcd", 0x200001)},
        {"string-negative", 1, String(), Element("abcd", 0xFFFFFFFF)},
        {"string-bounded", 3, String(3), Cat({Element("abcdef"), Element("ab"), Element("", 0x300000)})},
        {"string-bound-0", 2, String(0), Cat({Element(""), Element("xy")})},
        {"string-fixed", 2, String(static_cast<int32_t>(0x80000005)), Cat({Element("ab"), Element("abcdefgh")})},
        {"picture", 1, Desc(0x33, U32(0xFFFFFFFF)), Element("\x01\x02\x03")},
        {"tag", 2, Tag(0xFFFFFFFF, 4), Cat({Element("GPIB0::1::INSTR"), Element("COM1")})},
        {"tag-class", 1, Tag(8, 5, {3, 'a', 'b', 'c'}), Element("dev1")},
        {"substring", 3, Desc(0x3F, U32(0xFFFFFFFF)), Element("abc")},
        {"paths", 2, Desc(0x32, U32(0xFFFFFFFF)), Cat({path, FlatPath({})})},
        {"path-no-path", 1, Desc(0x32, U32(0xFFFFFFFF)), Cat({BytesOf("PTH0"), U32(0), U32(0)})},
        {"path-bad-magic", 2, Desc(0x32, U32(0xFFFFFFFF)), Cat({path, badMagic})},
        {"path-bad-count", 1, Desc(0x32, U32(0xFFFFFFFF)), badCount},
        {"path-cut", 1, Desc(0x32, U32(0xFFFFFFFF)), Bytes(path.begin(), path.end() - 2)},
        {"path-huge-length", 1, Desc(0x32, U32(0xFFFFFFFF)), Cat({BytesOf("PTH0"), U32(0x7FFFFFF0), U32(0)})},
    };
    for (Seed const& s : seeds)
        corpus.Add("FlatTDDataFuzz", std::string("string-family-") + s.name, {s.countAndOrder},
                   Cat({s.type, s.data}));
}

}  // namespace

void WriteStringTDSeeds(SeedCorpus& corpus) {
    std::vector<TDR> current;
    std::size_t i = 0;
    // The temporary vector lives as long as the loop, so the bound references stay valid. The
    // number i also counts descriptors skipped below, so a name means the same descriptor in both
    // targets.
    for (auto const& [selector, bytes] : FlatDescriptors()) {
        std::string const name = "string-family-" + std::to_string(i++);
        corpus.Add("FlatTDFuzz", name, {selector}, bytes);
        TDR const td = TDRFromFlatTD(bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 0);
        // Descriptors for an older version, and those that give no type, are seeds of the flat
        // target only; SavedList needs a real type.
        if (selector != kFlatCurrent || td.IsEmpty())
            continue;
        current.push_back(td);
        corpus.Add("SavedTypeListFuzz", name, {0}, SavedList({td}, kFlatTDCurrentVersion));
        // A tag is written a second time at the older version, where the saved form has no class
        // name.
        if (td.IsTag())
            corpus.Add("SavedTypeListFuzz", name + "-before-class-names", {kSavedBeforeClassNames},
                       SavedList({td}, kSavedBeforeClassNamesVersion));
    }
    // Comes after the loop because it needs all the types collected there, in one list.
    corpus.Add("SavedTypeListFuzz", "string-family-all", {0}, SavedList(current, kFlatTDCurrentVersion));
    FlattenedData(corpus);
}
