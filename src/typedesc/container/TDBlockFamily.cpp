#include "typedesc/container/TDBlockFamily.h"

#include <new>
#include <type_traits>

#include "typedesc/container/TDBlock.h"
#include "typedesc/container/TDBlockContainer.h"
#include "typedesc/container/TDFunction.h"
#include "typedesc/core/TDKindHandles.h"
#include "typedesc/core/TDKindTable.h"

namespace {

// The empty descriptor a saved record fills: a size, an alignment, the
// count and the element come from the record.
template <class Imp>
TDImpPtr ForSaved(uint8_t, int32_t, int32_t) {
    if constexpr (std::is_same_v<Imp, TDAlignedBlockImp>)
        return TDImpPtr(new (std::nothrow) Imp(0, 0, gNullNameImpPtr, gNullTypedefImpPtr));
    else
        return TDImpPtr(new (std::nothrow) Imp(gNullNameImpPtr, gNullTypedefImpPtr));
}

template <class Imp>
TDImpPtr Prototype(uint8_t code) {
    return ForSaved<Imp>(code, 0, 0);
}

int32_t ConvertEltBooleans(TDImp& td, int32_t target) {
    auto* single = dynamic_cast<TDSingleContainerImp*>(&td);
    return single ? single->ConvertBooleanElt(target) : 0;
}

int32_t ConvertSignatureBooleans(TDImp& td, int32_t target) {
    auto* multi = dynamic_cast<TDMultiContainerImp*>(&td);
    return multi ? multi->ConvertBooleanElts(target) : 0;
}

template <class Imp>
constexpr TDKindClass Kind(bool cached, int32_t (*convertBooleans)(TDImp&, int32_t) = nullptr) {
    TDKindClass kind;
    kind.fromFlat = LeafFromFlat<Imp>;
    kind.forSaved = ForSaved<Imp>;
    kind.recordPrototype = cached ? Prototype<Imp> : nullptr;
    kind.convertBooleanParts = convertBooleans;
    return kind;
}

constexpr TDKindClass kBlock = Kind<TDBlockImp>(true);
constexpr TDKindClass kTypeBlock = Kind<TDTypeBlockImp>(false, ConvertEltBooleans);
constexpr TDKindClass kVoidBlock = Kind<TDVoidBlockImp>(true, ConvertEltBooleans);
constexpr TDKindClass kAlignedBlock = Kind<TDAlignedBlockImp>(true);
constexpr TDKindClass kRepeatedBlock = Kind<TDRepeatedBlockImp>(true);
constexpr TDKindClass kFunction = Kind<TDFunctionImp>(true, ConvertSignatureBooleans);

}  // namespace

void RegisterTDBlockKinds() {
    RegisterTDKind(TDBlockImp::kCode, &kBlock);
    RegisterTDKind(TDTypeBlockImp::kCode, &kTypeBlock);
    RegisterTDKind(TDVoidBlockImp::kCode, &kVoidBlock);
    RegisterTDKind(TDAlignedBlockImp::kCode, &kAlignedBlock);
    RegisterTDKind(TDRepeatedBlockImp::kCode, &kRepeatedBlock);
    RegisterTDKind(TDFunctionImp::kCode, &kFunction);
}
