// Seeds of the data-space target: the flattened data of its map's entries
// as they take part (whole, or a cluster's chosen elements), written by the
// engine's flattening from a data space of defaults and from one of values,
// at each of the flag sets the selector picks, whole and cut short.
#include <cstdint>
#include <cstring>
#include <string>

#include "DataSpaceFuzzSupport.h"
#include "SeedCorpus.h"
#include "data/flatten/FlattenEntryPoints.h"
#include "manager/text/StringLStr.h"

namespace {

// The selected elements of a partly saved cluster entry: first and count.
std::pair<int32_t, int32_t> Chosen(uint32_t flags) {
    if (flags & (kFuzzElement2 | kFuzzElement2Too))
        return {2, 1};
    if (flags & kFuzzElements1To3)
        return flags & kFuzzSkipFirst ? std::pair{2, 2} : std::pair{1, 3};
    return flags & kFuzzElement3 ? std::pair{3, 1} : std::pair{0, 0};
}

void Append(Bytes& out, TDR const& td, void const* datum, int32_t flags) {
    int32_t const size = FlatSizeTDR(td, datum, flags);
    if (size <= 0)
        return;
    size_t const at = out.size();
    out.resize(at + static_cast<size_t>(size));
    MgErr err = mgNoErr;
    uint8_t* const end = FlattenDataTDR(out.data() + at, static_cast<uint32_t>(size), td, datum, flags, &err);
    out.resize(err ? at : static_cast<size_t>(end - out.data()));
}

// What ReadDataSpaceData reads of the data space, flattened at the flags.
Bytes Flattened(DataSpace* ds, int32_t flags) {
    Bytes out;
    DSTM const* const map = ds->TypeMap();
    for (uint32_t i = 1; i < map->GetNumEntries(); ++i) {
        DSTMEntry const& e = map->GetEntry(i);
        uint32_t const f = e.GetFlags();
        if (e.IsVoidData() || (f & kFuzzNotSaved))
            continue;
        uint8_t const* const datum = ds->Data() + e.GetDataOffset();
        if (f & (kFuzzWhole | kFuzzWholeToo)) {
            Append(out, e.GetTD(), datum, flags);
        } else if (e.GetTD().IsClust()) {
            TDRCluster const cluster(e.GetTD().GetTDImpPtr());
            auto const [first, count] = Chosen(f);
            for (int32_t k = first; k < first + count; ++k)
                Append(out, cluster.GetEltTD(static_cast<uint32_t>(k)), datum + cluster.GetEltOffset(k, 0), flags);
        }
    }
    return out;
}

template <class T>
T* Datum(DataSpace* ds, uint32_t entry, int32_t element = -1) {
    DSTMEntry const& e = ds->TypeMap()->GetEntry(entry);
    uint8_t* p = ds->Data() + e.GetDataOffset();
    if (element >= 0)
        p += TDRCluster(e.GetTD().GetTDImpPtr()).GetEltOffset(static_cast<uint32_t>(element), 0);
    return reinterpret_cast<T*>(p);
}

void FillValues(DataSpace* ds) {
    *Datum<int32_t>(ds, 2) = 7;
    *Datum<double>(ds, 3) = 1.5;
    LStrFromPtr(Datum<LStrHandle>(ds, 4), 5, "hello");
    UHandle const ints = DSNewHClr(4 + 3 * 4);
    int32_t const words[4] = {3, 10, -20, 30};
    std::memcpy(*ints, words, sizeof words);
    DSDisposeHandle(*Datum<UHandle>(ds, 7));
    *Datum<UHandle>(ds, 7) = ints;
    *Datum<uint8_t>(ds, 9) = 1;
    for (uint32_t entry = 10; entry <= 14; ++entry) {
        *Datum<int32_t>(ds, entry, 0) = static_cast<int32_t>(entry);
        LStrFromPtr(Datum<LStrHandle>(ds, entry, 1), 2, "ab");
        *Datum<double>(ds, entry, 3) = -2.25;
    }
    *Datum<int32_t>(ds, 17) = -1;
    int32_t const pairs[4] = {0x1000, 4, 0x2000, 8};
    std::memcpy(Datum<int32_t>(ds, kFuzzCallOffsetEntry), pairs, sizeof pairs);
    std::memset(Datum<uint8_t>(ds, kFuzzCallOffsetEntry + 1), 0x5A, 24);
}

}  // namespace

void WriteDataSpaceSeeds(SeedCorpus& corpus) {
    if (StartDataSpaceTarget() != 0)
        return;
    MgErr err = mgNoErr;
    DataSpace* const defaults = DataSpace::CreateDefault(&err, DataSpaceFuzzVI(), 8, 0, nullptr);
    DataSpace* const values = DataSpace::CreateDefault(&err, DataSpaceFuzzVI(), 8, 0, nullptr);
    if (!defaults || !values)
        return;
    FillValues(values);
    for (uint8_t selector = 0; selector < 4; ++selector) {
        int32_t const flags = kDataSpaceFuzzFlags[selector];
        std::string const at = "-flags" + std::to_string(flags);
        corpus.Add("NewDataSpaceFuzz", "defaults" + at, {selector}, Flattened(defaults, flags));
        Bytes const full = Flattened(values, flags);
        corpus.Add("NewDataSpaceFuzz", "values" + at, {selector}, full);
        corpus.Add("NewDataSpaceFuzz", "values-cut" + at, {selector},
                   Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(full.size() / 2)));
    }
    Bytes huge = Flattened(values, 0);
    // The string's length word announces more than there is.
    huge[12] = 0x7F;
    corpus.Add("NewDataSpaceFuzz", "string-huge", {0}, huge);
    DataSpace::Free(values);
    DataSpace::Free(defaults);
}
