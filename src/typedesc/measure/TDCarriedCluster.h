// What the measurement-data descriptors need of the cluster that lays out
// their values, and of the arrays within it, in one place: a new private
// cluster of given elements, element access and offsets through the cluster
// class, and the number of dimensions of an array.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "typedesc/core/descriptor/TD.h"

namespace measure {

// A new private cluster without name or typedef whose elements are private
// copies of the given ones, in order; null when an element is null or
// cannot be copied.
TDImpPtr NewCarriedCluster(std::initializer_list<TDImp const*> elts);

// The number of elements of the cluster (0 for null or another kind) and
// element i (null past the elements).
int32_t CarriedEltCount(TDImp const* cluster);
TDImp* CarriedElt(TDImp const* cluster, int32_t i);
// The offset of element i within a datum of the cluster's default layout;
// -1 past the elements or where the layout does not fit 32-bit sizes.
int32_t CarriedEltOffset(TDImp const* cluster, int32_t i);

// The number of dimensions of an array descriptor; -1 for another kind.
int32_t ArrayDimCount(TDImp const* array);

}  // namespace measure
