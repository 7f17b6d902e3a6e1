/*
 * Gives the measurement descriptors access to clusters and arrays through dynamic casts, so null
 * or another kind of descriptor yields a neutral answer instead of a failure. Element access hands
 * out uncounted pointers, which stay valid only while something else holds the element.
 */
#include "typedesc/measure/TDCarriedCluster.h"

#include <new>

#include "typedesc/container/TDArray.h"
#include "typedesc/container/TDCluster.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"

namespace measure {

namespace {

TDClusterImp const* AsCluster(TDImp const* td) {
    return dynamic_cast<TDClusterImp const*>(td);
}

}  // namespace

TDImpPtr NewCarriedCluster(std::initializer_list<TDImp const*> elts) {
    TDMultiContainerImp::EltList copies;
    copies.reserve(elts.size());
    for (TDImp const* elt : elts) {
        // A null element and a failed copy end in the same test; the copies made so far are
        // released with the local list.
        TDImpPtr copy = elt ? CloneTD(elt) : TDImpPtr();
        if (!copy)
            return TDImpPtr();
        copies.push_back(std::move(copy));
    }
    return TDImpPtr(new (std::nothrow) TDClusterImp(std::move(copies), TDNameImpPtr(), TDTypedefImpPtr()));
}

int32_t CarriedEltCount(TDImp const* cluster) {
    TDClusterImp const* const c = AsCluster(cluster);
    return c ? c->GetNumElts() : 0;
}

TDImp* CarriedElt(TDImp const* cluster, int32_t i) {
    TDClusterImp const* const c = AsCluster(cluster);
    // Negative indices are refused before the cast, which would turn -1 into 4294967295; the upper
    // end is left to GetEltTDImp.
    return c && i >= 0 ? c->GetEltTDImp(static_cast<uint32_t>(i)).get() : nullptr;
}

int32_t CarriedEltOffset(TDImp const* cluster, int32_t i) {
    TDClusterImp const* const c = AsCluster(cluster);
    if (!c || i < 0 || i >= c->GetNumElts())
        return -1;
    return c->GetEltOffset(static_cast<uint32_t>(i), 0);
}

int32_t ArrayDimCount(TDImp const* array) {
    auto const* a = dynamic_cast<TDArrayBaseImp const*>(array);
    return a ? a->GetNumDims() : -1;
}

}  // namespace measure
