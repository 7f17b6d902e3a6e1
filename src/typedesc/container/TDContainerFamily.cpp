#include "typedesc/container/TDContainerFamily.h"

#include <new>

#include "typedesc/container/TDCluster.h"
#include "typedesc/core/TDKindTable.h"

namespace {

TDImpPtr ClusterForSaved(uint8_t, int32_t, int32_t) {
    return TDImpPtr(new (std::nothrow) TDClusterImp(gNullNameImpPtr, gNullTypedefImpPtr));
}

// Saved cluster records are kept by the flat-type cache.
TDImpPtr ClusterPrototype(uint8_t code) {
    return ClusterForSaved(code, 0, 0);
}

int32_t ConvertClusterBooleans(TDImp& td, int32_t target) {
    auto* cluster = dynamic_cast<TDClusterImp*>(&td);
    return cluster ? cluster->ConvertBooleanElts(target) : 0;
}

constexpr TDKindClass kCluster = {.fromFlat = TDClusterImp::NewFromFlat,
                                  .forSaved = ClusterForSaved,
                                  .recordPrototype = ClusterPrototype,
                                  .convertBooleanParts = ConvertClusterBooleans};

}  // namespace

void RegisterTDContainerKinds() {
    RegisterTDKind(TDClusterImp::kCode, &kCluster);
}
