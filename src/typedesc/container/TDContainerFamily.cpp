/*
 * Builds one constant kind-table entry per container class and registers its address under the
 * class's code; the entries have static storage, so those addresses stay good for the whole run.
 */
#include "typedesc/container/TDContainerFamily.h"

#include "typedesc/container/TDArray.h"
#include "typedesc/container/TDCluster.h"
#include "typedesc/container/TDContainerKind.h"
#include "typedesc/container/TDSubArray.h"

namespace {

using namespace container_kind;

constexpr TDKindClass kArray = Kind<TDArrayImp>(true, ConvertEltBooleans);
constexpr TDKindClass kSubArray = Kind<TDSubArrayImp>(true, ConvertEltBooleans);
constexpr TDKindClass kArrayDataPtr = Kind<TDArrayDataPtrImp>(false, ConvertEltBooleans);
// A cluster converts a whole element list, the array kinds a single element.
constexpr TDKindClass kCluster = Kind<TDClusterImp>(true, ConvertEltsBooleans);

}  // namespace

void RegisterTDContainerKinds() {
    RegisterTDKind(TDClusterImp::kCode, &kCluster);
    RegisterTDKind(TDArrayImp::kCode, &kArray);
    RegisterTDKind(TDSubArrayImp::kCode, &kSubArray);
    RegisterTDKind(TDArrayDataPtrImp::kCode, &kArrayDataPtr);
}
