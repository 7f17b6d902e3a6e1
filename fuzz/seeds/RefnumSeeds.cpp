// Seeds of the identity and refnum readers: the flat and saved identity of
// every basic and container kind (nested containers, void placeholders, the
// skipped small word, indices around 32767), of object references (strict
// types, class names, both forms, reversed type codes) and of I/O and
// user-defined identities (names absent, empty and of 255 bytes), of IVI
// identities (both layouts, records nesting identities), old forms
// that convert or repair (VISA and IVI kinds of 6.0, object references of
// the VI class with their embedded type, .NET flags without a class bit),
// refnum descriptors of every simple, container (datalogs of Boolean
// records too),
// object-reference and user-defined kind plain, named and behind typedefs,
// written by the engine, for the refnum target and the flat-descriptor and
// saved-list targets, event-registration identities and refnums (broken
// counts and record walks too), object references in a layout the
// flat-descriptor target converts, and tag refnum data for the
// flattened-data target.
#include <cstdint>
#include <string>
#include <vector>

#include "SeedCorpus.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/refnum/TDBasicRIDo.h"
#include "typedesc/refnum/TDContainerRefnumKinds.h"
#include "typedesc/refnum/TDEventRefnumKinds.h"
#include "typedesc/refnum/TDForeignObjectRefnums.h"
#include "typedesc/refnum/TDIORefnumKinds.h"
#include "typedesc/refnum/TDSimpleRefnumKinds.h"
#include "typedesc/refnum/TDUserDefinedRefnumKinds.h"
#include "typedesc/refnum/TDZBObjRefnum.h"
#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/RIDoTestSupport.h"

namespace {

// The refnum target's selector: what is read (low two bits) and the
// version's place in its table (above them).
enum : uint8_t { kFlatRIDo = 0, kSavedRIDo = 1, kRefnumFromRIDo = 2, kFlatRefnum = 3 };
enum : uint8_t {
    kCurrent = 0,
    kZero = 1,
    kSwappedFlags = 2,
    kFormVersion = 3,
    kOld = 4,
    kPlaceholders = 5,
    kReversedCodes = 6
};

uint8_t Selector(uint8_t what, uint8_t version) {
    return static_cast<uint8_t>(what | (version << 2));
}

// The saved form the target reads: the number of records, the records the
// identity refers to, then its parts.
Bytes SavedOfRIDo(TDROMId const& id) {
    SeedWriter w;
    TDDataWriter writer(w.Buffer(), kFlatTDCurrentVersion, kBigEndianizer);
    id.GetTDOMIdImpPtr()->FlattenRIDoForSaving(&writer);
    id.GetTDOMIdImpPtr()->FlattenRIDoPartsForSaving(&writer);
    return Concat({{static_cast<uint8_t>(writer.GetNumTDs())}, w.Take()});
}

// Container identities: empty, of a scalar, of a cluster, and nested.
std::vector<TDROMId> ContainerRIDos() {
    using namespace flat;
    TDR const int32 = FromFlat(I32());
    TDR const queue = TDRQueueRefnum(int32, nullptr);
    std::vector<TDROMId> out;
    for (RIDoKind const kind : {1, 17, 18, 25}) {
        out.push_back(TDRContainerRIDo(kind, TDR()));
        out.push_back(TDRContainerRIDo(kind, int32));
    }
    out.push_back(TDRContainerRIDo(18, FromFlat(Cluster({I32(), String()}))));
    out.push_back(TDRContainerRIDo(17, queue));
    out.push_back(TDRContainerRIDo(25, TDRNotifierRefnum(queue, nullptr)));
    out.push_back(TDRFIFORefnum(int32, nullptr).GetRIDo());
    return out;
}

// Object-reference identities: typeless and strict, named (up to the longest
// segment), a type code alone, the second range.
std::vector<TDROMId> ZBObjRIDos() {
    using namespace flat;
    CPStrList name;
    SetSegments(&name, {"lib.zblib", "Thing.zbclass"});
    CPStrList longest;
    SetSegments(&longest, {std::string(255, 'n'), "", "x"});
    TDR const pane = FromFlat(Function({I32(), String()}));
    std::vector<TDROMId> out;
    out.push_back(TDRZBObjRIDo(1, TDR()));
    out.push_back(TDRZBObjRIDo(2, TDR()));
    out.push_back(TDRZBObjRIDo(2, pane));
    out.push_back(TDRZBObjRIDo(500, FromFlat(Typedef(I32(), 1, "t.ctl")), 0x5A425843, name));
    out.push_back(TDRZBObjRIDo(16469, TDR(), 0x584E4449, longest));
    out.push_back(TDRZBObjRIDo(122, TDR(), 0x5A425843, CPStrList()));
    out.push_back(TDRZBObjRIDo(16494, FromFlat(Cluster({I32(), Num(0x0A)}))));
    return out;
}

// I/O and user-defined identities: without names, with empty ones, and
// with the longest names the forms hold.
std::vector<TDROMId> SessionRIDos() {
    std::string const longest(255, 'n');
    std::vector<TDROMId> out;
    out.push_back(TDRIOOMId(14, "Instr"));
    out.push_back(TDRIOOMId(11, nullptr));
    out.push_back(TDRIOOMId(27, longest.c_str()));
    out.push_back(TDRUserDefinedRIDo(20, "AB", nullptr));
    out.push_back(TDRUserDefinedRIDo(21, "DIDOZ", "Task"));
    out.push_back(TDRUserDefinedRIDo(29, "", ""));
    out.push_back(TDRUserDefinedRIDo(21, longest.c_str(), longest.c_str()));
    return out;
}

// IVI identities: without records, with records of basic, I/O and nested
// IVI identities, without class, and one of a class that only the older
// layout holds.
std::vector<TDROMId> IVIRIDos() {
    auto withRecords = [](char const* ioClass, std::vector<TDROMId> const& ridos) {
        TDWIVIOMId id(ioClass);
        int16_t code = -1;
        for (TDROMId const& rido : ridos)
            id.AddSubType(TDRIVISubTypeConst(code++, rido));
        return TDRIVIOMId(id);
    };
    TDRIVIOMId const inner = withRecords("Scope", {TDRBasicRIDo(5u), TDRIOOMId(14, "Instr")});
    std::string const older(200, '\xF0');
    std::vector<TDROMId> out;
    out.push_back(TDRIVIOMId("IVI"));
    out.push_back(inner);
    out.push_back(withRecords("IVI", {inner, TDRBasicRIDo(4u), inner}));
    out.push_back(TDRIVIOMId(TDWIVIOMId(TDIVIOMIdImp::New(nullptr))));
    out.push_back(TDRIVIOMId(older.c_str()));
    return out;
}

// Per element of tag refnum data: the byte count and the name.
Bytes TagName(std::string const& name, uint32_t claimed) {
    return Concat({flat::U32(claimed), Bytes(name.begin(), name.end())});
}

Bytes TagName(std::string const& name) {
    return TagName(name, static_cast<uint32_t>(name.size()));
}

// The class data that follows a tag-flatten refnum's name.
Bytes ClassData() {
    return Concat({TagName("lib.zblib"), TagName("Thing"), flat::U32(1), TagName("data")});
}

// Tag refnum data of the user-defined kinds, the selector's low bits the
// number of elements: names plain, empty, of 255 bytes, claiming lengths
// around the unchecked limit, and with their class data.
void TagRefnumData(SeedCorpus& corpus) {
    std::string const longest(255, 'x');
    Bytes const tag = FlatOf(TDRUserDefinedTagRefnum("K", "C"));
    Bytes const flatten = FlatOf(TDRUserDefinedTagFlattenRefnum());
    Bytes const samplix = FlatOf(TDRSamplixRefnum());
    Bytes const plain = FlatOf(TDRUserDefinedRefnum());
    struct Seed {
        char const* name;
        uint8_t count;
        Bytes const& type;
        Bytes data;
    } const seeds[] = {
        {"tag-names", 3, tag, Concat({TagName("dev/a"), TagName(""), TagName(longest)})},
        {"tag-below-limit", 1, tag, TagName("abcd", 0x1FFFFF)},
        {"tag-at-limit", 1, tag, TagName("abcd", 0x200000)},
        {"tag-above-limit", 2, samplix, Concat({TagName("a"), TagName("abcd", 0x200001)})},
        {"tag-negative", 1, tag, TagName("abcd", 0xFFFFFFFF)},
        {"flatten", 2, flatten, Concat({TagName("dev"), ClassData(), TagName(""), ClassData()})},
        {"flatten-cut", 1, flatten, Concat({TagName("dev"), TagName("lib", 0x200001)})},
        {"plain-cookies", 2, plain, Concat({flat::U32(5), flat::U32(0xFFFFFFFF)})},
    };
    for (Seed const& s : seeds)
        corpus.Add("FlatTDDataFuzz", std::string("user-defined-") + s.name, {s.count}, Concat({s.type, s.data}));
}

std::vector<TDR> Refnums() {
    using namespace flat;
    std::vector<TDR> out;
#define TD_SEED_SIMPLE_REFNUM(Name, ...) out.push_back(TDR##Name##Refnum());
    TD_SIMPLE_REFNUM_KINDS(TD_SEED_SIMPLE_REFNUM)
#undef TD_SEED_SIMPLE_REFNUM
    TDR const int32 = FromFlat(I32());
    out.push_back(TDROccurrenceRefnum(reinterpret_cast<unsigned char const*>("occurrence")));
    out.push_back(TDRDataLogRefnum());
    out.push_back(TDRDataLogRefnum(FromFlat(Cluster({I32(), Num(0x0A)}))));
    // Record types holding Booleans, plain and 16-bit, for their conversions.
    out.push_back(TDRDataLogRefnum(FromFlat(Cluster({Bool(), Array({-1}, Bool()), Desc(0x20)}))));
    out.push_back(TDRDataLogRefnum(FromFlat(Array({-1}, Cluster({Desc(0x20), String()})))));
    out.push_back(TDRNotifierRefnum(int32, reinterpret_cast<unsigned char const*>("Notifier Refnum")));
    out.push_back(TDRQueueRefnum(TDRQueueRefnum(int32, nullptr), nullptr));
    out.push_back(TDRUserEventRefnum(FromFlat(String())));
    out.push_back(TDRFIFORefnum(int32, reinterpret_cast<unsigned char const*>("FIFO Refnum")));
    for (TDROMId const& id : ZBObjRIDos())
        out.push_back(TDRRefnum(id));
    out.push_back(TDRZBObjRefnum(2, FromFlat(Function({I32()})), reinterpret_cast<unsigned char const*>("VI Refnum")));
    out.push_back(TDRUserDefinedRefnum());
    out.push_back(TDRUserDefinedTagRefnum("VRQ", "VRQ"));
    out.push_back(TDRUserDefinedTagFlattenRefnum());
    out.push_back(TDRSamplixRefnum("Channel"));
    out.push_back(TDRRefnum(TDRUserDefinedRIDo(20, nullptr, nullptr)));
    out.push_back(TDRPictraRefnum());
    out.push_back(TDRVisaRefnum("Generic Event"));
    out.push_back(TDRIVIRefnum());
    for (TDROMId const& id : IVIRIDos())
        out.push_back(TDRRefnum(id));
    for (Bytes const& f : {Typedef(Refnum(5), 9, "tcp.ctl"), Named(Typedef(Typedef(Refnum(0), 1, "a.ctl"), 2, "b.ctl"), "r"),
                           Cluster({Refnum(4), Named(Refnum(34), "file")}), Typedef(Refnum(18, I32()), 3, "q.ctl"),
                           Named(Refnum(17, {0x00, 0x02, 0x00, 0x04, 0x00, 0x03}), "n"),
                           Named(Refnum(15, {0x05, 0x03, 'I', 'V', 'I', 0x00, 0x00}), "ivi"),
                           Typedef(Refnum(14, {0x05, 'I', 'n', 's', 't', 'r'}), 4, "visa.ctl")}) {
        TDR const td = FromFlat(f);
        if (!td.IsEmpty())
            out.push_back(td);
    }
    return out;
}

// Automation and .NET identities and refnums: the default ones, GUIDs with
// and without the words, and a strong-named .NET class, each as its flat
// and saved identity, as a refnum of its identity and as a descriptor.
void ForeignObjectSeeds(SeedCorpus& corpus, Bytes const& cookies) {
    _TDGUID g;
    g.data1 = 0x12345678;
    g.data2 = -2;
    g.data4[0] = 0x80;
    TDRAutoRIDo const withWords(1, g, g, g, 3, 4);
    TDRAutoRIDo const noWords(1, g, mEmptyGUID, g, -1, -1);
    TDWAutoRIDo const onlyWords;
    onlyWords.SetAuxWord1(5);
    onlyWords.SetAuxWord2(6);
    TDRDotNetRefnum const object("mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089",
                                 "System.Object");
    std::vector<TDROMId> const ids = {TDRAutoRIDo(), withWords, noWords, TDRAutoRIDo(onlyWords), TDRDotNetRIDo(),
                                      object.GetRIDo()};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        std::string const name = "foreign" + std::to_string(i);
        corpus.Add("RefnumFuzz", name + "-flat", {Selector(kFlatRIDo, kCurrent)}, FlatOfRIDo(ids[i], 0));
        corpus.Add("RefnumFuzz", name + "-saved", {Selector(kSavedRIDo, kCurrent)}, SavedOfRIDo(ids[i]));
        corpus.Add("RefnumFuzz", name + "-refnum", {Selector(kRefnumFromRIDo, kCurrent)},
                   Concat({FlatOfRIDo(ids[i], 0), cookies}));
        TDR const td{TDRRefnum(ids[i])};
        corpus.Add("RefnumFuzz", name + "-descriptor", {Selector(kFlatRefnum, kCurrent)}, Concat({FlatOf(td), cookies}));
        corpus.Add("FlatTDFuzz", name, {0x00}, FlatOf(td));
        corpus.Add("SavedTypeListFuzz", name, {0x00}, SavedOf({td}));
    }
}

// Event-registration identities: empty, of scalars and clusters, and flat
// ones whose count, record walk or record types are broken.
std::vector<TDROMId> EventRegRIDos() {
    using namespace flat;
    std::vector<TDROMId> out;
    out.push_back(TDREventRegRIDo(TDWEventRegRIDo()));
    TDWEventRegRIDo two;
    two.AddEvent(TDREventRegRIDoInfoConst(1, 2, FromFlat(I32())));
    two.AddEvent(TDREventRegRIDoInfoConst(-1, 0xFFFFFFFF, FromFlat(Cluster({I32(), String()}))));
    out.push_back(TDREventRegRIDo(two));
    out.push_back(TDREventRegRIDo(TDREventRegRIDoInfoConst(0, 0, FromFlat(Cluster({Bool(), Refnum(18, I32())})))));
    return out;
}

Bytes BrokenEventList(uint32_t count, Bytes const& records) {
    using namespace flat;
    return Concat({{0x00, 0x17}, U16(static_cast<uint32_t>(4 + records.size())), U16(count), records});
}

void EventRegSeeds(SeedCorpus& corpus, Bytes const& cookies) {
    using namespace flat;
    std::vector<TDROMId> const ids = EventRegRIDos();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        std::string const name = "eventreg" + std::to_string(i);
        corpus.Add("RefnumFuzz", name + "-flat", {Selector(kFlatRIDo, kCurrent)}, FlatOfRIDo(ids[i], 0));
        corpus.Add("RefnumFuzz", name + "-saved", {Selector(kSavedRIDo, kCurrent)}, SavedOfRIDo(ids[i]));
        corpus.Add("RefnumFuzz", name + "-refnum", {Selector(kRefnumFromRIDo, kCurrent)},
                   Concat({FlatOfRIDo(ids[i], 0), cookies}));
    }
    Bytes const record = Concat({{0x00, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02}, I32()});
    struct Broken {
        char const* name;
        Bytes flat;
    } const broken[] = {
        {"count8000", BrokenEventList(0x8000, record)},
        {"countFFFF", BrokenEventList(0xFFFF, record)},
        {"count-past", BrokenEventList(3, record)},
        {"walk-still", BrokenEventList(1, Concat({{0x00, 0x00, 0, 1, 0, 0, 0, 2}, I32()}))},
        {"typeless", BrokenEventList(1, {0x00, 0x08, 0, 1, 0, 0, 0, 2})},
        {"type-past", BrokenEventList(1, Concat({{0x00, 0x08, 0, 1, 0, 0, 0, 2}, {0x00, 0x40, 0x00, 0x03}}))},
    };
    for (Broken const& b : broken) {
        corpus.Add("RefnumFuzz", std::string("eventreg-") + b.name, {Selector(kFlatRIDo, kCurrent)}, b.flat);
        Bytes const body(b.flat.begin() + 2, b.flat.end());
        corpus.Add("FlatTDFuzz", std::string("eventreg-") + b.name, {0x00}, Refnum(23, body));
    }
    // A saved identity whose second record names no type.
    Bytes const saved = SavedOfRIDo(ids[1]);
    corpus.Add("RefnumFuzz", "eventreg-saved-untyped", {Selector(kSavedRIDo, kCurrent)},
               Concat({Bytes(saved.begin(), saved.end() - 2), {0x7F, 0xFF}}));
    Bytes const flatTwo = FlatOfRIDo(ids[1], 0);
    Bytes const body(flatTwo.begin() + 2, flatTwo.end());
    std::vector<TDR> const tds = {TDREventRegRefnum(nullptr), TDRRefnum(ids[1]), TDRRefnum(ids[2]),
                                  TDRCallbackRefnum(), FromFlat(Typedef(Typedef(Refnum(23, body), 1, "a"), 2, "b"))};
    for (std::size_t i = 0; i < tds.size(); ++i) {
        std::string const name = "eventrefnum" + std::to_string(i);
        Bytes const flatForm = FlatOf(tds[i]);
        corpus.Add("RefnumFuzz", name, {Selector(kFlatRefnum, kCurrent)}, Concat({flatForm, cookies}));
        corpus.Add("FlatTDFuzz", name, {0x00}, flatForm);
        corpus.Add("SavedTypeListFuzz", name, {0x00}, SavedOf({tds[i]}));
    }
}

}  // namespace

void WriteRefnumSeeds(SeedCorpus& corpus) {
    // Three cookies, the first byte also telling the target how many to read.
    Bytes const cookies = {3, 0, 0, 0, 0x12, 0x34, 0x56, 0x78, 0xFF, 0xFF, 0xFF, 0xFE};
    for (uint32_t kind = 0; kind < 35; ++kind) {
        TDRBasicRIDo const id(kind);
        if (id.IsNull())
            continue;
        std::string const name = "kind" + std::to_string(kind);
        corpus.Add("RefnumFuzz", name + "-flat", {Selector(kFlatRIDo, kCurrent)}, FlatOfRIDo(id, 0));
        corpus.Add("RefnumFuzz", name + "-saved", {Selector(kSavedRIDo, kCurrent)}, SavedOfRIDo(id));
        corpus.Add("RefnumFuzz", name + "-refnum", {Selector(kRefnumFromRIDo, kCurrent)},
                   Concat({FlatOfRIDo(id, 0), cookies}));
        corpus.Add("RefnumFuzz", name + "-placeholders", {Selector(kRefnumFromRIDo, kPlaceholders)},
                   Concat({FlatOfRIDo(id, 0), cookies}));
    }
    std::vector<TDROMId> const containers = ContainerRIDos();
    for (std::size_t i = 0; i < containers.size(); ++i) {
        std::string const name = "container" + std::to_string(i);
        corpus.Add("RefnumFuzz", name + "-flat", {Selector(kFlatRIDo, kCurrent)}, FlatOfRIDo(containers[i], 0));
        corpus.Add("RefnumFuzz", name + "-placeholder", {Selector(kFlatRIDo, kFormVersion)},
                   FlatOfRIDo(containers[i], 0x08002126));
        corpus.Add("RefnumFuzz", name + "-saved", {Selector(kSavedRIDo, kCurrent)}, SavedOfRIDo(containers[i]));
        corpus.Add("RefnumFuzz", name + "-refnum", {Selector(kRefnumFromRIDo, kCurrent)},
                   Concat({FlatOfRIDo(containers[i], 0), cookies}));
    }
    std::vector<TDROMId> objects = ZBObjRIDos();
    for (TDROMId const& id : SessionRIDos())
        objects.push_back(id);
    for (TDROMId const& id : IVIRIDos())
        objects.push_back(id);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        std::string const name = "object" + std::to_string(i);
        corpus.Add("RefnumFuzz", name + "-flat", {Selector(kFlatRIDo, kCurrent)}, FlatOfRIDo(objects[i], 0));
        corpus.Add("RefnumFuzz", name + "-older", {Selector(kFlatRIDo, kFormVersion)},
                   FlatOfRIDo(objects[i], 0x08002126));
        corpus.Add("RefnumFuzz", name + "-reversed", {Selector(kFlatRIDo, kReversedCodes)},
                   FlatOfRIDo(objects[i], 0));
        corpus.Add("RefnumFuzz", name + "-saved", {Selector(kSavedRIDo, kCurrent)}, SavedOfRIDo(objects[i]));
        corpus.Add("RefnumFuzz", name + "-refnum", {Selector(kRefnumFromRIDo, kCurrent)},
                   Concat({FlatOfRIDo(objects[i], 0), cookies}));
    }
    // The small word skipped before the contained type; indices of either width.
    for (uint8_t word = 0; word < 4; ++word)
        corpus.Add("RefnumFuzz", "skipped-word" + std::to_string(word), {Selector(kFlatRIDo, kCurrent)},
                   Concat({{0x00, 0x12, 0x00, word}, flat::I32()}));
    std::vector<Bytes> const indices = {{0x7F, 0xFF}, {0x80, 0x00, 0x80, 0x00}, {0x80, 0x00, 0x7F, 0xFF},
                                        {0xFF, 0xFF, 0xFF, 0xFF}, {0x00, 0x00}};
    // One Int32 record (that of a notifier of Int32), then a queue identity
    // naming an index.
    Bytes const notifier = SavedOfRIDo(containers[3]);
    Bytes const record(notifier.begin() + 1, notifier.end() - 6);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        corpus.Add("RefnumFuzz", "index" + std::to_string(i), {Selector(kSavedRIDo, kCurrent)},
                   Concat({{0x01}, record, {0x00, 0x12, 0x00, 0x01}, indices[i]}));
    }
    // Old VISA and IVI identities, which convert; kind-8 flags written swapped.
    Bytes const oldVisa = {0, 6, 5, 'I', 'n', 's', 't', 'r'};
    Bytes const oldIVI = {0, 10, 3, 'I', 'V', 'I'};
    for (uint8_t what : {kFlatRIDo, kRefnumFromRIDo}) {
        corpus.Add("RefnumFuzz", "old-visa-" + std::to_string(what), {Selector(what, kOld)}, oldVisa);
        corpus.Add("RefnumFuzz", "old-ivi-" + std::to_string(what), {Selector(what, kOld)}, oldIVI);
        corpus.Add("RefnumFuzz", "visa-current-" + std::to_string(what), {Selector(what, kFormVersion)}, oldVisa);
        // Of 6.0, whose VISA and IVI kinds are renumbered and whose IVI
        // identities take the later layout.
        for (uint8_t kind : {6, 10, 14, 15}) {
            Bytes const id = {0, kind, 3, 'I', 'V', 'I'};
            corpus.Add("RefnumFuzz", "six-" + std::to_string(kind) + "-" + std::to_string(what),
                       {Selector(what, kPlaceholders)}, id);
        }
    }
    // .NET identities whose flags name an assembly and a type without a class bit.
    Bytes const dotNet = {0, 24, 0x00, 0x10, 1, 'a', 1, 'b'};
    corpus.Add("RefnumFuzz", "dotnet-names-without-class", {Selector(kFlatRIDo, kCurrent)}, dotNet);
    corpus.Add("RefnumFuzz", "dotnet-names-without-class-old", {Selector(kFlatRIDo, kOld)}, dotNet);
    corpus.Add("RefnumFuzz", "dotnet-names-without-class-refnum", {Selector(kFlatRefnum, kCurrent)},
               Concat({flat::Refnum(24, Bytes(dotNet.begin() + 2, dotNet.end())), cookies}));
    // Object references of the form of 0x08002126 and older, of the VI class
    // with the type right after the class id, which convert with their
    // embedded type, and of a class whose type stays as it is.
    using flat::Function;
    // The last claims more connectors than it holds.
    Bytes insane = Function({flat::I32()});
    insane[4] = 0x7F;
    Bytes const types[] = {Function({flat::I32()}), Function({flat::String(), flat::Cluster({flat::I32(), flat::Bool()})}),
                           Function({flat::Array({-1}, flat::I32()), flat::Named(flat::I32(), "n")}), insane};
    for (Bytes const& type : types) {
        for (uint8_t version : {kOld, kPlaceholders}) {
            std::string const name = "old-vi-" + std::to_string(type.size()) + "-" + std::to_string(version);
            corpus.Add("RefnumFuzz", name, {Selector(kFlatRIDo, version)}, Concat({{0, 8, 0, 2}, type}));
            corpus.Add("RefnumFuzz", name + "-other", {Selector(kFlatRIDo, version)}, Concat({{0, 8, 0, 3}, type}));
        }
    }
    // IVI parts in the older layout, the class at 2 or at 3.
    corpus.Add("RefnumFuzz", "ivi-older", {Selector(kFlatRIDo, kCurrent)}, {0, 15, 3, 'I', 'V', 'I'});
    corpus.Add("RefnumFuzz", "ivi-older-at-3", {Selector(kFlatRIDo, kCurrent)}, {0, 15, 0, 2, 'A', 'b'});
    corpus.Add("RefnumFuzz", "swapped-flags", {Selector(kFlatRIDo, kSwappedFlags)}, {0, 8, 0, 1, 0x05, 0x00});
    corpus.Add("RefnumFuzz", "version-zero", {Selector(kFlatRIDo, kZero)}, {0, 16});
    // Refnum descriptors as the engine writes them, with cookie data after them.
    std::vector<TDR> const tds = Refnums();
    for (std::size_t i = 0; i < tds.size(); ++i) {
        std::string const name = "refnum" + std::to_string(i);
        Bytes const flatForm = FlatOf(tds[i]);
        corpus.Add("RefnumFuzz", name, {Selector(kFlatRefnum, kCurrent)}, Concat({flatForm, cookies}));
        corpus.Add("RefnumFuzz", name + "-placeholders", {Selector(kFlatRefnum, kPlaceholders)},
                   Concat({flatForm, cookies}));
        corpus.Add("FlatTDFuzz", name, {0x00}, flatForm);
        corpus.Add("SavedTypeListFuzz", name, {0x00}, SavedOf({tds[i]}));
    }
    corpus.Add("SavedTypeListFuzz", "refnums", {0x40}, SavedOf(tds, std::vector<uint32_t>(tds.size(), 7)));
    // Object references in the layout of 0x08002125, which converts: class 45
    // renumbered, a VI reference's type right after the class, in a cluster too.
    Bytes const class45 = flat::Refnum(8, {0x00, 0x2D});
    Bytes const oldVI = flat::Refnum(8, Concat({{0x00, 0x02}, flat::Function({flat::I32(), flat::String()})}));
    for (Bytes const& f : {class45, oldVI, flat::Cluster({class45, oldVI})})
        corpus.Add("FlatTDFuzz", "old-layout-" + std::to_string(f.size()), {5}, f);
    TagRefnumData(corpus);
    EventRegSeeds(corpus, cookies);
    ForeignObjectSeeds(corpus, cookies);
}
