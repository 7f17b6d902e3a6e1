#include "typedesc/measure/TDMeasureFamily.h"

#include <new>

#include "typedesc/core/TDKindHandles.h"
#include "typedesc/core/TDKindTable.h"
#include "typedesc/measure/TDExtData.h"
#include "typedesc/measure/TDMeasureData.h"
#include "typedesc/measure/TDMeasureKindStandIn.h"
#include "typedesc/measure/TDTimestamp.h"
#include "typedesc/measure/TDVariant.h"

namespace {

// The built-in descriptor of the variant.
constexpr int32_t kVariantBuiltInEntry = 279;

template <class Leaf>
TDImpPtr Blank() {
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

bool ValidExtDataKind(int32_t kind) {
    return kind >= TDOleVariantImp::kKind && kind <= TDIUnknownImp::kKind;
}

// The factory has checked the kind.
TDImpPtr ExtDataFromFlat(TDIter flat, uint32_t, uint32_t version) {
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

// The factory has checked the flavor.
TDImpPtr MeasureDataFromFlat(TDIter flat, uint32_t, uint32_t version) {
    return GetMDTFlavor(flat) == kTimestampFlavor ? NewLeafFromFlat<TDTimestampImp>(flat, version)
                                                  : NewLeafFromFlat<TDMeasureKindStandInImp>(flat, version);
}

TDImpPtr MeasureDataForSaved(uint8_t, int32_t flavor, int32_t) {
    if (flavor == kTimestampFlavor)
        return Blank<TDTimestampImp>();
    return TDImpPtr(new (std::nothrow) TDMeasureKindStandInImp(static_cast<int16_t>(flavor)));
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
constexpr TDKindClass kMeasureData = {.fromFlat = MeasureDataFromFlat,
                                      .forSaved = MeasureDataForSaved,
                                      .selector = TDKindSelector::kKind,
                                      .validSelector = IsValidMDTFlavor,
                                      .selectorName = "MDT flavor",
                                      .compareWithSecond = MeasureDataCmpTD};

}  // namespace

void RegisterTDMeasureKinds() {
    RegisterTDKind(TDZBVariantImp::kCode, &kVariant);
    RegisterTDKind(TDExtDataImp::kCode, &kExtData);
    RegisterTDKind(TDMeasureDataImp::kCode, &kMeasureData);
}
