// Seeds of the variant's type-string and flattened-data exports: a long
// string holding a descriptor (selector, count word, bytes), and a type
// string with flattened data (selector, descriptor length, count word,
// descriptor, data); variants holding variants are flattened by the engine.
#include <cstdint>

#include "SeedCorpus.h"
#include "TypeAndDataInput.h"
#include "data/DataTDServices.h"
#include "data/core/DataBuiltInTDs.h"
#include "data/flatten/ZbVariantFlatGData.h"
#include "data/mutation/TypeMutation.h"
#include "manager/text/ZBSubString.h"
#include "typedesc/numeric/TDFloatingHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/support/FlatTestSupport.h"

namespace {

using namespace flat;

Bytes TextOf(UHandle h) {
    auto const* s = reinterpret_cast<LStr const*>(*h);
    return Bytes(s->str, s->str + s->cnt);
}

// A variant holding a variant of an Int32 with two attributes, as the
// engine flattens it; nothing when it does not.
Bytes NestedVariant() {
    ZbVariantPtr const inner(NewZbVariant());
    ZbVariantPtr const outer(NewZbVariant());
    int32_t const seven = 7;
    double const half = 0.5;
    inner->SetContents(&seven, TDRInt32(), 1, 0, 0);
    inner->SetAttribute(ZBSubString("b"), &half, TDRFloat64(), nullptr, 0);
    inner->SetAttribute(ZBSubString("a"), &seven, TDRInt32(), nullptr, 0);
    ZbVariant* const raw = inner.get();
    outer->SetContents(&raw, DataBuiltInTD(kBuiltInVariant), 1, 0, 0);
    LStr** flat = nullptr;
    _Int16Array** type = nullptr;
    Bytes out;
    if (ConvertZbVariantToFlatGData(outer.get(), &flat, &type) == mgNoErr) {
        auto const t = reinterpret_cast<UHandle>(type);
        Bytes const td(*t + 4, *t + 4 + 2 * (*type)->cnt);
        out = TypeAndDataBytes({"nested-variant", 1, td, TextOf(reinterpret_cast<UHandle>(flat))}, 0);
    }
    DSDisposeHandle(reinterpret_cast<UHandle>(flat));
    DSDisposeHandle(reinterpret_cast<UHandle>(type));
    return out;
}

}  // namespace

void WriteZbVariantFlatGDataSeeds(SeedCorpus& corpus) {
    InstallDataTDServices();
    InstallTypeMutationServices();
    Bytes const hi = {0, 0, 0, 2, 'h', 'i'};
    TypeAndDataSeed const seeds[] = {
        {"int32", 0, I32(), {0, 0, 0, 42}},
        {"string-held", 1, String(), hi},
        {"array", 0, Array({-1}, I32()), {0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2}},
        {"cluster", 1, Cluster({Bool(), Named(String(), "s"), I32()}), Concat({Bytes{1}, hi, {0, 0, 0, 7}})},
        {"array-of-clusters", 0, Array({-1}, Cluster({String(), Num(0x02)})), Concat({{0, 0, 0, 1}, hi, {0, 9}})},
        {"fixed-array", 0, Array({int32_t(0x80000002u)}, Num(0x0A)), Bytes(16, 0x3F)},
        {"bounded-string", 1, String(8), hi},
        {"void-held", 1, Desc(0x00), {}},
        {"empty-variant", 0, Desc(0x53), Bytes(16, 0)},
        {"check-only", 4, I32(), {0, 0, 0, 1}},
        {"count-past-the-end", 2, I32(), {0, 0, 0, 1}},
    };
    for (TypeAndDataSeed const& s : seeds) {
        uint32_t const count = s.selector & 2 ? 100 : 0;
        corpus.Add("ConvertFlatGDataToZbVariantFuzz", s.name, TypeAndDataBytes(s, count));
        corpus.Add("TypeStringToZbVariantFuzz", s.name, {s.selector}, Concat({U32(count), s.td}));
    }
    corpus.Add("TypeStringToZbVariantFuzz", "empty", {0}, U32(0));
    if (Bytes const nested = NestedVariant(); !nested.empty())
        corpus.Add("ConvertFlatGDataToZbVariantFuzz", "nested-variant", nested);
}
