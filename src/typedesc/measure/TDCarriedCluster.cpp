#include "typedesc/measure/TDCarriedCluster.h"

#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/FlatTD.h"
#include "typedesc/core/TDFactory.h"

namespace measure {

namespace {

constexpr uint8_t kClusterCode = 0x50;
constexpr uint32_t kClusterEltsAt = 6;
// The element count of a cluster, the dimension count of an array.
constexpr uint32_t kCountAt = 4;

}  // namespace

TDImpPtr NewCarriedCluster(std::initializer_list<TDImp const*> elts) {
    uint32_t size = kClusterEltsAt;
    for (TDImp const* elt : elts) {
        if (!elt)
            return TDImpPtr();
        size += elt->GetFlatTDSize(0);
        if (size > kFlatTDMaxSize)
            return TDImpPtr();
    }
    std::vector<uint8_t> flat(size, 0);
    SetAWord(flat.data(), static_cast<int32_t>(size));
    flat[3] = kClusterCode;
    SetAWord(flat.data() + kCountAt, static_cast<int32_t>(elts.size()));
    TDIter it(flat.data(), size);
    uint32_t at = kClusterEltsAt;
    for (TDImp const* elt : elts) {
        if (!elt->MakeFlatTD(it.Advance(at), 0, 0))
            return TDImpPtr();
        at += FlatTDSize(it.Advance(at));
    }
    TDImpPtr cluster;
    ConstructEltTD(cluster, &it, 0, 0);
    return cluster && cluster->IsClust() ? cluster : TDImpPtr();
}

int32_t CarriedEltCount(TDImp const* cluster) {
    return cluster && cluster->IsClust() ? cluster->GetNumElts() : 0;
}

TDImp* CarriedElt(TDImp const* cluster, int32_t i) {
    return i >= 0 && i < CarriedEltCount(cluster) ? cluster->GetEltTDImpAt(static_cast<uint32_t>(i)) : nullptr;
}

int32_t CarriedEltOffset(TDImp const* cluster, int32_t i) {
    if (i < 0 || i >= CarriedEltCount(cluster))
        return -1;
    int32_t offset = 0;
    for (int32_t k = 0;; ++k) {
        TDImp const* const elt = CarriedElt(cluster, k);
        if (elt)
            offset = elt->AlignDatumCore(offset, 0);
        if (k == i)
            return offset;
        if (elt)
            offset += elt->DataSizeCore(0);
    }
}

int32_t ArrayDimCount(TDImp const* array) {
    if (!array || !array->IsArrayBase())
        return -1;
    TDIter const written = array->MakeFlatTD(TDIter(), 1, 0);
    if (!written)
        return -1;
    TDIter const inner = SkipTypedefWrappers(written);
    int32_t const dims = inner && inner.Avail() >= kCountAt + 2 ? GetAWord(inner.Ptr() + kCountAt) & 0xFFFF : -1;
    DSDisposePtr(written.Ptr());
    return dims;
}

}  // namespace measure
