// Seeds of the variant's type-string and flattened-data exports: a long
// string holding a descriptor (selector, count word, bytes), and a type
// string with flattened data (selector, descriptor length, count word,
// descriptor, data); variants holding variants are flattened by the engine,
// and so are the type strings of a table of types.
#include <cstdint>
#include <string>

#include "SeedCorpus.h"
#include "TypeAndDataInput.h"
#include "data/DataTDServices.h"
#include "data/core/DataBuiltInTDs.h"
#include "data/flatten/ZbVariantFlatGData.h"
#include "data/mutation/TypeMutation.h"
#include "data/mutation/TypeStrings.h"
#include "manager/text/ZBSubString.h"
#include "typedesc/numeric/TDFloatingHandles.h"
#include "typedesc/measure/TDMeasureHandles.h"
#include "typedesc/measure/TDWaveformHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/refnum/TDContainerRefnumKinds.h"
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

// Type strings of the 7.0.8 form, as the engine writes them for variants'
// types (typedefs kept and stripped): strings bounded, named and nested,
// typedefs, refnums carrying strings, measurement data, enums and paths.
void TypeStrings(SeedCorpus& corpus) {
    Bytes const path = Desc(0x32, U32(0xFFFFFFFF));
    Bytes const letters = {0, 2, 1, 'a', 1, 'b'};
    TDR const str = FromFlat(String());
    TDR const pair = FromFlat(Cluster({Named(String(), "name"), I32()}));
    TDR const types[] = {
        FromFlat(Cluster({Named(String(), "s"), Bool(), Num(0x0A), Desc(0x20)})),
        FromFlat(Array({-1, -1}, String(12))),
        FromFlat(Typedef(Cluster({String(), I32()}), 1, "pair.ctl")),
        FromFlat(Named(Typedef(Array({-1}, Named(String(), "e")), 2, "list.ctl"), "x")),
        FromFlat(Cluster({path, Desc(0x53), Desc(0x15, letters), Named(Desc(0x16, letters), "enum")})),
        FromFlat(Array({int32_t(0x80000003u)}, Cluster({String(4), Bool()}))),
        TDRQueueRefnum(str, nullptr),
        TDRNotifierRefnum(pair, reinterpret_cast<unsigned char const*>("note")),
        TDRUserEventRefnum(pair),
        TDRDataLogRefnum(pair),
        FromFlat(Cluster({Refnum(4), Named(Refnum(34), "file"), Refnum(18, String())})),
        TDRTimestamp(),
        TDRDigitalWaveform(),
        FromFlat(Function({String(), I32()})),
    };
    int index = 0;
    for (TDR const& td : types) {
        for (bool const strip : {false, true}) {
            UHandle const h = DSNewHClr(0);
            if (h && !td.IsEmpty() && FlattenTDToOldTypeString(td, h, strip) == mgNoErr) {
                // Both selector bits in turn: a variant already held, the count given.
                auto const selector = static_cast<uint8_t>(index & 3);
                Bytes const text(*h + 4, *h + 4 + 2 * TypeStringWordCount(h));
                uint32_t const count = selector & 2 ? static_cast<uint32_t>(text.size()) : 0;
                corpus.Add("TypeStringToZbVariantFuzz", "type-string-" + std::to_string(index), {selector},
                           Concat({U32(count), text}));
                ++index;
            }
            DSDisposeHandle(h);
        }
    }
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
    TypeStrings(corpus);
    if (Bytes const nested = NestedVariant(); !nested.empty())
        corpus.Add("ConvertFlatGDataToZbVariantFuzz", "nested-variant", nested);
}
