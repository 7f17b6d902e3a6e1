// The kind-table entry of a container kind: built from flat forms by the
// class, from saved records as an empty descriptor the record fills, with
// its Booleans converted through its elements.
#pragma once

#include <new>
#include <type_traits>

#include "typedesc/container/TDContainer.h"
#include "typedesc/core/descriptor/TDKindHandles.h"
#include "typedesc/core/descriptor/TDKindTable.h"

namespace container_kind {

// The empty descriptor a saved record fills; a size and an alignment, where
// the class has them, come from the record.
template <class Imp>
TDImpPtr ForSaved(uint8_t, int32_t, int32_t) {
    if constexpr (std::is_constructible_v<Imp, decltype(gNullNameImpPtr), decltype(gNullTypedefImpPtr)>)
        return TDImpPtr(new (std::nothrow) Imp(gNullNameImpPtr, gNullTypedefImpPtr));
    else
        return TDImpPtr(new (std::nothrow) Imp(0, 0, gNullNameImpPtr, gNullTypedefImpPtr));
}

template <class Imp>
TDImpPtr Prototype(uint8_t code) {
    return ForSaved<Imp>(code, 0, 0);
}

inline int32_t ConvertEltBooleans(TDImp& td, int32_t target) {
    auto* single = dynamic_cast<TDSingleContainerImp*>(&td);
    return single ? single->ConvertBooleanElt(target) : 0;
}

inline int32_t ConvertEltsBooleans(TDImp& td, int32_t target) {
    auto* multi = dynamic_cast<TDMultiContainerImp*>(&td);
    return multi ? multi->ConvertBooleanElts(target) : 0;
}

// cached: the flat-type cache keeps the saved records of the kind.
template <class Imp>
constexpr TDKindClass Kind(bool cached, int32_t (*convertBooleans)(TDImp&, int32_t) = nullptr) {
    TDKindClass kind;
    kind.fromFlat = LeafFromFlat<Imp>;
    kind.forSaved = ForSaved<Imp>;
    kind.recordPrototype = cached ? Prototype<Imp> : nullptr;
    kind.convertBooleanParts = convertBooleans;
    return kind;
}

}  // namespace container_kind
