// Seeds of the VI flex-data navigation: blobs the writer makes with records
// in front of their items (attributes, nested attributed variants, the
// waveform marker) and with array and cluster type descriptions, each looked
// through for the attribute record and for the name part.
#include <string>

#include "SeedCorpus.h"
#include "VIFlexBlob.h"
#include "data/DataTDServices.h"
#include "data/core/DefaultData.h"
#include "data/measure/MDTRegistry.h"
#include "data/variant/VIFlexFormat.h"
#include "data/variant/ZbVariant.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

namespace {

constexpr char kTarget[] = "VIFlexNavigationFuzz";

TDR FromFlat(Bytes const& flat) {
    return TDRFromFlatTD(flat.data(), static_cast<uint32_t>(flat.size()), 0, 0);
}

Bytes const kI32 = {0x00, 0x04, 0x00, 0x03};
Bytes const kDbl = {0x00, 0x04, 0x00, 0x0A};
Bytes const kString = {0x00, 0x08, 0x00, 0x30, 0xFF, 0xFF, 0xFF, 0xFF};
Bytes const kVariant = {0x00, 0x04, 0x00, 0x53};
Bytes const kCluster = {0x00, 0x12, 0x00, 0x50, 0x00, 0x03, 0x00, 0x04, 0x00, 0x03,
                        0x00, 0x08, 0x00, 0x30, 0xFF, 0xFF, 0xFF, 0xFF};
Bytes const kGrid = {0x00, 0x0E, 0x00, 0x40, 0x00, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// A variant holding the default value of the type.
ZbVariantPtr DefaultVariant(TDR const& td) {
    ZbVariantPtr v(NewZbVariant());
    if (!v || td.IsEmpty())
        return v;
    Bytes datum(static_cast<size_t>(td.DataSizeCore(0)) + 8, 0);
    InflateDefDataTDR(td, datum.data());
    v->SetContents(datum.data(), td, 1, 0, 1);
    DeflateDataTDR(td, datum.data());
    return v;
}

// A variant of the variant type holding the inner one, so that the inner
// one's attributes are written as records in front of its type.
Bytes FlexOfHeld(ZbVariant* inner) {
    ZbVariantPtr const outer(NewZbVariant());
    outer->SetContents(&inner, FromFlat(kVariant), 1, 0, 0);
    return FlexBlobOf(outer.get());
}

void AddBoth(SeedCorpus& corpus, std::string const& name, Bytes const& blob) {
    if (blob.empty())
        return;
    corpus.Add(kTarget, name, {viflex::kAttrRecordTag & 0xFF, 0x00}, blob);
    corpus.Add(kTarget, name + "-name", {viflex::kAttrNameTag & 0xFF, 0x00}, blob);
}

}  // namespace

void WriteVIFlexNavigationSeeds(SeedCorpus& corpus) {
    InstallDataTDServices();
    InitMDTClasses();
    int32_t const one = 1;
    double const half = 0.5;
    struct Seed {
        char const* name;
        Bytes contents;
        int attributes;
    } const seeds[] = {
        {"int32-plain", kI32, 0},
        {"int32-one-attribute", kI32, 1},
        {"string-three-attributes", kString, 3},
        {"cluster-two-attributes", kCluster, 2},
        {"grid-one-attribute", kGrid, 1},
    };
    for (Seed const& s : seeds) {
        ZbVariantPtr const inner = DefaultVariant(FromFlat(s.contents));
        for (int i = 0; i < s.attributes; ++i) {
            std::string const key = "attr" + std::to_string(i);
            if (i % 2)
                inner->SetAttribute(ZBSubString(key.c_str()), &half, FromFlat(kDbl), nullptr, 0);
            else
                inner->SetAttribute(ZBSubString(key.c_str()), &one, FromFlat(kI32), nullptr, 0);
        }
        AddBoth(corpus, s.name, FlexOfHeld(inner.get()));
    }
    // An attribute whose value is itself an attributed variant.
    ZbVariantPtr const deep = DefaultVariant(FromFlat(kI32));
    deep->SetAttribute(ZBSubString("inner"), &one, FromFlat(kI32), nullptr, 0);
    ZbVariantPtr const top = DefaultVariant(FromFlat(kDbl));
    ZbVariant* held = deep.get();
    top->SetAttribute(ZBSubString("outer"), &held, FromFlat(kVariant), nullptr, 0);
    AddBoth(corpus, "nested-attributes", FlexOfHeld(top.get()));
    // Waveforms: the marker record before the carrying cluster.
    for (int32_t flavor : {3, 7, 9})
        AddBoth(corpus, "measure-" + std::to_string(flavor), FlexBlobOf(DefaultVariant(MDTTDRFromFlavor(flavor)).get()));
}
