// Seeds of the VI flex-data reader: blobs the writer makes of scalars,
// strings, arrays, clusters, variants with attributes and waveforms.
#include <cstring>
#include <string>
#include <vector>

#include "SeedCorpus.h"
#include "VIFlexBlob.h"
#include "data/DataTDServices.h"
#include "data/core/DefaultData.h"
#include "data/measure/MDTRegistry.h"
#include "data/variant/ZbVariant.h"
#include "data/viflex/VIFlexDataWriter.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

namespace {

constexpr char kTarget[] = "VIFlexDataFuzz";

// The default value of the type, with one attribute when named.
Bytes FlexOfDefault(TDR const& td, char const* attribute) {
    if (td.IsEmpty())
        return {};
    std::vector<uint8_t> datum(static_cast<size_t>(td.DataSizeCore(0)) + 8, 0);
    InflateDefDataTDR(td, datum.data());
    ZbVariantPtr const v(NewZbVariant());
    v->SetContents(datum.data(), td, 1, 0, 1);
    DeflateDataTDR(td, datum.data());
    if (!attribute)
        return FlexBlobOf(v.get());
    ZbVariantPtr const outer(NewZbVariant());
    int32_t const one = 1;
    Bytes const i32 = {0x00, 0x04, 0x00, 0x03};
    v->SetAttribute(ZBSubString(attribute), &one, TDRFromFlatTD(i32.data(), 4, 0, 0), nullptr, 0);
    ZbVariant* held = v.get();
    Bytes const variant = {0x00, 0x04, 0x00, 0x53};
    outer->SetContents(&held, TDRFromFlatTD(variant.data(), 4, 0, 0), 1, 0, 0);
    return FlexBlobOf(outer.get());
}

// The blob of a value of the type whose datum the caller made (one element of a pointer, at
// offset 0), copied or (a held variant) only referred to; the datum is left to the caller.
Bytes FlexOfValue(Bytes const& flat, void const* datum, int32_t copy = 1) {
    TDR const td = TDRFromFlatTD(flat.data(), static_cast<uint32_t>(flat.size()), 0, 0);
    if (td.IsEmpty())
        return {};
    ZbVariantPtr const v(NewZbVariant());
    v->SetContents(datum, td, 1, 0, copy);
    return FlexBlobOf(v.get());
}

// A 1-D array handle of the bytes, count elements of size bytes each.
UHandle ArrayHandle(int32_t count, void const* elements, int32_t size) {
    UHandle h = DSNewHClr(static_cast<uint32_t>(4 + count * size));
    std::memcpy(*h, &count, 4);
    std::memcpy(*h + 4, elements, static_cast<size_t>(count * size));
    return h;
}

// Values the default data never hold: filled arrays, of an odd length too, a string, and a
// variant that holds a value.
void AddValueSeeds(SeedCorpus& corpus, Bytes const& i32, Bytes const& u8, Bytes const& str, Bytes const& variant,
                   Bytes (*array)(int, Bytes const&), Bytes (*cluster)(std::initializer_list<Bytes>)) {
    int32_t const ints[] = {1, -2, 3};
    uint8_t const bytes[] = {1, 2, 3};
    UHandle h = ArrayHandle(3, ints, 4);
    corpus.Add(kTarget, "int32-values", {0x01}, FlexOfValue(array(1, i32), &h));
    corpus.Add(kTarget, "cluster-int32-values", {0x01}, FlexOfValue(cluster({array(1, i32)}), &h));
    DSDisposeHandle(h);
    h = ArrayHandle(3, bytes, 1);
    corpus.Add(kTarget, "uint8-odd", {0x01}, FlexOfValue(array(1, u8), &h));
    corpus.Add(kTarget, "cluster-uint8-odd", {0x01}, FlexOfValue(cluster({array(1, u8)}), &h));
    DSDisposeHandle(h);
    h = ArrayHandle(3, "hey", 1);
    corpus.Add(kTarget, "string-value", {0x01}, FlexOfValue(cluster({str}), &h));
    DSDisposeHandle(h);
    ZbVariantPtr const inner(NewZbVariant());
    int32_t const seven = 7;
    inner->SetContents(&seven, TDRFromFlatTD(i32.data(), 4, 0, 0), 1, 0, 0);
    ZbVariant* held = inner.get();
    corpus.Add(kTarget, "held-variant", {0x01}, FlexOfValue(variant, &held, 0));
    corpus.Add(kTarget, "held-variant-plain", {0x00}, FlexOfValue(variant, &held, 0));
    corpus.Add(kTarget, "cluster-held-variant", {0x01}, FlexOfValue(cluster({variant}), &held, 0));
}

}  // namespace

void WriteVIFlexSeeds(SeedCorpus& corpus) {
    InstallDataTDServices();
    InitMDTClasses();
    Bytes const i32 = {0x00, 0x04, 0x00, 0x03};
    Bytes const u8 = {0x00, 0x04, 0x00, 0x05};
    Bytes const dbl = {0x00, 0x04, 0x00, 0x0A};
    Bytes const str = {0x00, 0x08, 0x00, 0x30, 0xFF, 0xFF, 0xFF, 0xFF};
    Bytes const path = {0x00, 0x08, 0x00, 0x32, 0xFF, 0xFF, 0xFF, 0xFF};
    Bytes const variant = {0x00, 0x04, 0x00, 0x53};
    auto array = [](int dims, Bytes const& elt) {
        Bytes b = {0x00, 0x00, 0x00, 0x40, 0x00, static_cast<uint8_t>(dims)};
        for (int i = 0; i < dims; ++i)
            b.insert(b.end(), {0xFF, 0xFF, 0xFF, 0xFF});
        b.insert(b.end(), elt.begin(), elt.end());
        b[1] = static_cast<uint8_t>(b.size());
        return b;
    };
    auto cluster = [](std::initializer_list<Bytes> elts) {
        Bytes b = {0x00, 0x00, 0x00, 0x50, 0x00, static_cast<uint8_t>(elts.size())};
        for (Bytes const& e : elts)
            b.insert(b.end(), e.begin(), e.end());
        b[1] = static_cast<uint8_t>(b.size());
        return b;
    };
    struct Seed {
        char const* name;
        Bytes flat;
        char const* attribute;
    } const seeds[] = {
        {"int32", i32, nullptr},
        {"string", str, nullptr},
        {"path", path, nullptr},
        {"uint8-array", array(1, u8), nullptr},
        {"float64-grid", array(2, dbl), nullptr},
        {"cluster", cluster({i32, str, u8, path, variant}), nullptr},
        {"array-of-clusters", array(1, cluster({u8, dbl})), nullptr},
        {"attributed-variant", i32, "name"},
        {"variant-array", array(1, variant), nullptr},
        {"scalar-cluster", cluster({i32, dbl, u8}), nullptr},
        {"nested-scalar-cluster", cluster({str, cluster({i32, dbl, u8}), cluster({u8, u8})}), nullptr},
        {"cluster-in-variant-cluster", cluster({variant, cluster({dbl, i32})}), nullptr},
    };
    for (Seed const& s : seeds) {
        TDR const td = TDRFromFlatTD(s.flat.data(), static_cast<uint32_t>(s.flat.size()), 0, 0);
        Bytes const blob = FlexOfDefault(td, s.attribute);
        if (!blob.empty()) {
            corpus.Add(kTarget, s.name, {0x01}, blob);
            corpus.Add(kTarget, std::string(s.name) + "-plain", {0x00}, blob);
        }
    }
    AddValueSeeds(corpus, i32, u8, str, variant, array, cluster);
    for (int32_t flavor : {3, 6, 7, 8, 9})
        corpus.Add(kTarget, "measure-" + std::to_string(flavor), {0x01}, FlexOfDefault(MDTTDRFromFlavor(flavor), nullptr));
    // Hand-made items the writer never makes.
    corpus.Add(kTarget, "wide-string", {0x01}, {0x0E, 0, 0, 0, 0x00, 0x0A, 2, 0, 0, 0, 0x41, 0, 0x42, 0x01});
    corpus.Add(kTarget, "bool16", {0x01}, {0x08, 0, 0, 0, 0x02, 0x02, 0x01, 0x00});
    // Tags of a special type, of no kind known, and of a kind read elsewhere.
    corpus.Add(kTarget, "special-tag", {0x01}, {0x08, 0, 0, 0, 0x05, 0x08, 0, 0});
    corpus.Add(kTarget, "unknown-tag", {0x01}, {0x08, 0, 0, 0, 0x00, 0x0B, 0, 0});
    corpus.Add(kTarget, "other-kind-tag", {0x01}, {0x08, 0, 0, 0, 0x07, 0x05, 0, 0});
    // A void item alone, after a marker, and after a record too short for its length word.
    corpus.Add(kTarget, "void", {0x01}, {0x06, 0, 0, 0, 0x01, 0x00});
    corpus.Add(kTarget, "marker-void", {0x01}, {0x08, 0, 0, 0, 0x00, 0x80, 0x01, 0x00});
    corpus.Add(kTarget, "short-record", {0x01}, {0x0C, 0, 0, 0, 0x00, 0x40, 0x02, 0, 0, 0, 0x01, 0x00});
    // Blobs too short for their header, and longer by their count than their bytes.
    corpus.Add(kTarget, "short", {0x01}, {0x04, 0, 0, 0});
    corpus.Add(kTarget, "count-past-end", {0x01}, {0x40, 0, 0, 0, 0x00, 0x0A, 0, 0});
}
