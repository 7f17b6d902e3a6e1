#include "typedesc/container/TDContainerFamily.h"

#include <new>

#include "typedesc/container/TDArray.h"
#include "typedesc/container/TDCluster.h"
#include "typedesc/container/TDSubArray.h"
#include "typedesc/core/TDKindTable.h"

namespace {

// The empty descriptor a saved record fills.
template <class Imp>
TDImpPtr ForSaved(uint8_t, int32_t, int32_t) {
    return TDImpPtr(new (std::nothrow) Imp(gNullNameImpPtr, gNullTypedefImpPtr));
}

// Saved records of the containers are kept by the flat-type cache.
template <class Imp>
TDImpPtr Prototype(uint8_t code) {
    return ForSaved<Imp>(code, 0, 0);
}

int32_t ConvertClusterBooleans(TDImp& td, int32_t target) {
    auto* cluster = dynamic_cast<TDClusterImp*>(&td);
    return cluster ? cluster->ConvertBooleanElts(target) : 0;
}

int32_t ConvertArrayBooleans(TDImp& td, int32_t target) {
    auto* array = dynamic_cast<TDArrayBaseImp*>(&td);
    return array ? array->ConvertBooleanElt(target) : 0;
}

// An array kind; the flat-type cache keeps the saved records of those with
// a prototype.
template <class Imp>
constexpr TDKindClass ArrayKind(bool keptRecords) {
    return {.fromFlat = Imp::NewFromFlat,
            .forSaved = ForSaved<Imp>,
            .recordPrototype = keptRecords ? Prototype<Imp> : nullptr,
            .convertBooleanParts = ConvertArrayBooleans};
}

constexpr TDKindClass kArray = ArrayKind<TDArrayImp>(true);
constexpr TDKindClass kSubArray = ArrayKind<TDSubArrayImp>(true);
constexpr TDKindClass kArrayDataPtr = ArrayKind<TDArrayDataPtrImp>(false);

constexpr TDKindClass kCluster = {.fromFlat = TDClusterImp::NewFromFlat,
                                  .forSaved = ForSaved<TDClusterImp>,
                                  .recordPrototype = Prototype<TDClusterImp>,
                                  .convertBooleanParts = ConvertClusterBooleans};

}  // namespace

void RegisterTDContainerKinds() {
    RegisterTDKind(TDClusterImp::kCode, &kCluster);
    RegisterTDKind(TDArrayImp::kCode, &kArray);
    RegisterTDKind(TDSubArrayImp::kCode, &kSubArray);
    RegisterTDKind(TDArrayDataPtrImp::kCode, &kArrayDataPtr);
}
