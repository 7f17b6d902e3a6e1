/*
 * Tells the kind table how to build variants, external data and measurement data, both from flat
 * descriptors and as blanks for saved records. Each kind has one constant record of callbacks, and
 * RegisterTDMeasureKinds enters the three under their type codes. Variants have a single class,
 * external data choose theirs by a switch on the kind, and measurement data look theirs up by
 * flavor in kFlavorClasses.
 */
#include "typedesc/measure/TDMeasureFamily.h"

#include <new>

#include "typedesc/core/descriptor/TDKindHandles.h"
#include "typedesc/core/descriptor/TDKindTable.h"
#include "typedesc/measure/TDExtData.h"
#include "typedesc/measure/TDAnalogWaveform.h"
#include "typedesc/measure/TDDigitalData.h"
#include "typedesc/measure/TDDynamicData.h"
#include "typedesc/measure/TDMeasureData.h"
#include "typedesc/measure/TDTimestamp.h"
#include "typedesc/measure/TDVariant.h"

namespace {

// The built-in descriptor of the variant.
constexpr int32_t kVariantBuiltInEntry = 279;

template <class Leaf>
TDImpPtr Blank() {
    // A failed allocation gives a null pointer, not an exception, so callers of the factories have
    // to expect null.
    return TDImpPtr(new (std::nothrow) Leaf(gNullNameImpPtr, gNullTypedefImpPtr));
}

TDImpPtr VariantForSaved(uint8_t, int32_t, int32_t) {
    return Blank<TDZBVariantImp>();
}

int32_t VariantBuiltInEntry(uint8_t) {
    return kVariantBuiltInEntry;
}

// Saved variant records hold no record indices.
TDImpPtr VariantRecordPrototype(uint8_t) {
    return Blank<TDZBVariantImp>();
}

// The range test holds only while the kind constants form one run from OLE variant to IUnknown. A
// value inside it that matches no case label below is built as IUnknown.
bool ValidExtDataKind(int32_t kind) {
    return kind >= TDOleVariantImp::kKind && kind <= TDIUnknownImp::kKind;
}

// The factory has checked the kind.
TDImpPtr ExtDataFromFlat(TDIter flat, uint32_t, uint32_t version) {
    // The wrappers are skipped only to read the kind; the leaf is built from the whole flat form,
    // wrappers included.
    switch (TDExtDataImp::FlatKind(SkipTypedefWrappers(flat))) {
        case TDOleVariantImp::kKind:
            return NewLeafFromFlat<TDOleVariantImp>(flat, version);
        case TDIDispatchImp::kKind:
            return NewLeafFromFlat<TDIDispatchImp>(flat, version);
        default:
            return NewLeafFromFlat<TDIUnknownImp>(flat, version);
    }
}

TDImpPtr ExtDataForSaved(uint8_t, int32_t kind, int32_t) {
    switch (kind) {
        case TDOleVariantImp::kKind:
            return Blank<TDOleVariantImp>();
        case TDIDispatchImp::kKind:
            return Blank<TDIDispatchImp>();
        default:
            return Blank<TDIUnknownImp>();
    }
}

// The class of each flavor, as the factories build it.
struct TDFlavorClass {
    int32_t flavor;
    TDImpPtr (*fromFlat)(TDIter flat, uint32_t version);
    TDImpPtr (*blank)();
};

// The flavor is taken from the class itself, so a row cannot pair a class with another class's
// flavor. The lambda captures nothing and therefore converts to the plain function pointer the row
// holds.
template <class Imp>
constexpr TDFlavorClass FlavorClass() {
    return {Imp::kKindFlavor, [](TDIter flat, uint32_t version) { return NewLeafFromFlat<Imp>(flat, version); },
            Blank<Imp>};
}

// Only the kind argument is used: a kind K becomes the row FlavorClass<TDKWaveformImp>(). The
// comma at the end lets the timestamp row follow the expanded list directly.
#define TD_ANALOG_FLAVOR_CLASS(kind, flavor, code) FlavorClass<TD##kind##WaveformImp>(),
constexpr TDFlavorClass kFlavorClasses[] = {
    TD_ANALOG_WAVEFORM_KINDS(TD_ANALOG_FLAVOR_CLASS) FlavorClass<TDTimestampImp>(),
    FlavorClass<TDDigitalTableImp>(), FlavorClass<TDDigitalWaveformImp>(), FlavorClass<TDRapidelDynamicImp>()};
#undef TD_ANALOG_FLAVOR_CLASS

TDFlavorClass const* FindFlavorClass(int32_t flavor) {
    for (TDFlavorClass const& c : kFlavorClasses)
        if (c.flavor == flavor)
            return &c;
    return nullptr;
}

// The factory has checked the flavor.
TDImpPtr MeasureDataFromFlat(TDIter flat, uint32_t, uint32_t version) {
    // A flavor with no row in the table gives a null descriptor here, as it does in
    // MeasureDataForSaved.
    TDFlavorClass const* const c = FindFlavorClass(GetMDTFlavor(flat));
    return c ? c->fromFlat(flat, version) : TDImpPtr();
}

TDImpPtr MeasureDataForSaved(uint8_t, int32_t flavor, int32_t) {
    TDFlavorClass const* const c = FindFlavorClass(flavor);
    return c ? c->blank() : TDImpPtr();
}

constexpr TDKindClass kVariant = {.fromFlat = LeafFromFlat<TDZBVariantImp>,
                                  .forSaved = VariantForSaved,
                                  .builtInEntry = VariantBuiltInEntry,
                                  .recordPrototype = VariantRecordPrototype};
constexpr TDKindClass kExtData = {.fromFlat = ExtDataFromFlat,
                                  .forSaved = ExtDataForSaved,
                                  .selector = TDKindSelector::kKind,
                                  .validSelector = ValidExtDataKind,
                                  .selectorName = "ExtData type kind"};
// A new flavor needs both a row in kFlavorClasses and acceptance by IsValidMDTFlavor.
constexpr TDKindClass kMeasureData = {.fromFlat = MeasureDataFromFlat,
                                      .forSaved = MeasureDataForSaved,
                                      .selector = TDKindSelector::kKind,
                                      .validSelector = IsValidMDTFlavor,
                                      .selectorName = "MDT flavor",
                                      .compareWithSecond = MeasureDataCmpTD};

}  // namespace

void RegisterTDMeasureKinds() {
    // The records are passed by address; they have static storage, so the pointers stay valid
    // until the program ends.
    RegisterTDKind(TDZBVariantImp::kCode, &kVariant);
    RegisterTDKind(TDExtDataImp::kCode, &kExtData);
    RegisterTDKind(TDMeasureDataImp::kCode, &kMeasureData);
}
