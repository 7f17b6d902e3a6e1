// Seeds of the identity and refnum readers: the flat and saved identity of
// every basic kind, old forms that convert or repair, refnum descriptors of
// the simple kinds plain, named and behind typedefs, written by the engine,
// for the refnum target and the flat-descriptor and saved-list targets.
#include <cstdint>
#include <string>
#include <vector>

#include "RefnumFuzzKinds.h"
#include "SeedCorpus.h"
#include "typedesc/core/TDDataWriter.h"
#include "typedesc/refnum/TDBasicRIDo.h"
#include "typedesc/support/FlatTestSupport.h"

namespace {

// The refnum target's selector: what is read (low two bits) and the
// version's place in its table (above them).
enum : uint8_t { kFlatRIDo = 0, kSavedRIDo = 1, kRefnumFromRIDo = 2, kFlatRefnum = 3 };
enum : uint8_t { kCurrent = 0, kZero = 1, kSwappedFlags = 2, kFormVersion = 3, kOld = 4, kPlaceholders = 5 };

uint8_t Selector(uint8_t what, uint8_t version) {
    return static_cast<uint8_t>(what | (version << 2));
}

Bytes FlatOfRIDo(TDROMId const& id) {
    uint8_t* const p = id.NewFlatTD(0);
    Bytes out(p, p + id.GetFlatTDSize(0));
    DSDisposePtr(p);
    return out;
}

Bytes SavedOfRIDo(TDROMId const& id) {
    SeedWriter w;
    TDDataWriter writer(w.Buffer(), kFlatTDCurrentVersion, kBigEndianizer);
    id.GetTDOMIdImpPtr()->FlattenRIDoPartsForSaving(&writer);
    return w.Take();
}

std::vector<TDR> Refnums() {
    using namespace flat;
    std::vector<TDR> out = {TDRFuzzUntypedRefnum(), TDRFuzzOccurrenceRefnum(), TDRFuzzTCPRefnum(),
                            TDRFuzzVOXLFileRefnum(), TDRFuzzOccurrenceRefnum(reinterpret_cast<unsigned char const*>("occurrence"))};
    for (Bytes const& f : {Typedef(Refnum(5), 9, "tcp.ctl"), Named(Typedef(Typedef(Refnum(0), 1, "a.ctl"), 2, "b.ctl"), "r"),
                           Cluster({Refnum(4), Named(Refnum(34), "file")})}) {
        TDR const td = FromFlat(f);
        if (!td.IsEmpty())
            out.push_back(td);
    }
    return out;
}

}  // namespace

void WriteRefnumSeeds(SeedCorpus& corpus) {
    Bytes const cookies = {0, 0, 0, 3, 0x12, 0x34, 0x56, 0x78, 0xFF, 0xFF, 0xFF, 0xFE};
    for (uint32_t kind = 0; kind < 35; ++kind) {
        TDRBasicRIDo const id(kind);
        if (id.IsNull())
            continue;
        std::string const name = "kind" + std::to_string(kind);
        corpus.Add("RefnumFuzz", name + "-flat", {Selector(kFlatRIDo, kCurrent)}, FlatOfRIDo(id));
        corpus.Add("RefnumFuzz", name + "-saved", {Selector(kSavedRIDo, kCurrent)}, SavedOfRIDo(id));
        corpus.Add("RefnumFuzz", name + "-refnum", {Selector(kRefnumFromRIDo, kCurrent)},
                   Concat({FlatOfRIDo(id), cookies}));
        corpus.Add("RefnumFuzz", name + "-placeholders", {Selector(kRefnumFromRIDo, kPlaceholders)},
                   Concat({FlatOfRIDo(id), cookies}));
    }
    // Old VISA and IVI identities, which convert; kind-8 flags written swapped.
    Bytes const oldVisa = {0, 6, 5, 'I', 'n', 's', 't', 'r'};
    Bytes const oldIVI = {0, 10, 3, 'I', 'V', 'I'};
    for (uint8_t what : {kFlatRIDo, kRefnumFromRIDo}) {
        corpus.Add("RefnumFuzz", "old-visa-" + std::to_string(what), {Selector(what, kOld)}, oldVisa);
        corpus.Add("RefnumFuzz", "old-ivi-" + std::to_string(what), {Selector(what, kOld)}, oldIVI);
        corpus.Add("RefnumFuzz", "visa-current-" + std::to_string(what), {Selector(what, kFormVersion)}, oldVisa);
    }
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
}
