// The parts of a descriptor that the generic data operations read through
// the descriptor's own virtual accessors, whatever its kind's class.
#pragma once

#include <cstdint>

#include "typedesc/container/TDArray.h"
#include "typedesc/container/TDCluster.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/measure/TDMeasureData.h"
#include "typedesc/measure/TDMeasureHandles.h"

// The element of a single container; empty without one.
inline TDR EltOf(TDR const& td) {
    return TDR(TDImpPtr(td.GetTDImpPtr() ? td.GetTDImpPtr()->GetEltTDImp() : nullptr), 1);
}

// Element i of a multi container; empty out of range.
inline TDR EltAt(TDR const& td, int32_t i) {
    return TDR(TDImpPtr(td.GetTDImpPtr() ? td.GetTDImpPtr()->GetEltTDImpAt(static_cast<uint32_t>(i)) : nullptr), 1);
}

// Element i of a multi container as the container's own part, for a
// BorrowedTD; null out of range.
inline TDImp* EltPartAt(TDR const& td, int32_t i) {
    return td.GetTDImpPtr() ? td.GetTDImpPtr()->GetEltTDImpAt(static_cast<uint32_t>(i)) : nullptr;
}

inline int32_t NumElts(TDR const& td) {
    return td.GetTDImpPtr() ? td.GetTDImpPtr()->GetNumElts() : 0;
}

// The dimension count of an array kind; 0 for other kinds.
inline int32_t NumDims(TDR const& td) {
    auto const* const array = dynamic_cast<TDArrayBaseImp const*>(td.GetTDImpPtr().get());
    return array ? array->GetNumDims() : 0;
}

// The offset of element i of a cluster; -1 for other kinds or out of range.
inline int32_t EltOffsetAt(TDR const& td, int32_t i) {
    auto const* const cluster = dynamic_cast<TDClusterImp const*>(td.GetTDImpPtr().get());
    return cluster && i >= 0 && i < cluster->GetNumElts() ? cluster->GetEltOffset(static_cast<uint32_t>(i), 0) : -1;
}

// The repeat count of a repeated block, from its size and its element's.
inline int32_t RepeatCount(TDR const& block) {
    int32_t const eltSize = EltOf(block).DataSizeCore(0);
    return eltSize > 0 ? block.DataSizeCore(0) / eltSize : 0;
}

// A handle on a part of a descriptor that its holder keeps, borrowed
// without a count: valid while that holder lives. Copies of the handle it
// gives are counted ones.
class BorrowedTD {
public:
    explicit BorrowedTD(TDImp* part) { m_td.Borrow(part); }
    ~BorrowedTD() { m_td.ForgetBorrowed(); }
    BorrowedTD(BorrowedTD const&) = delete;
    BorrowedTD& operator=(BorrowedTD const&) = delete;
    TDR const& Get() const { return m_td; }

private:
    TDR m_td;
};

// Calls visit(elt, offset) for each element of a cluster (or for count
// repeats of one element) at its aligned offset, padding skipped, until one
// answers nonzero: that answer, else 0. The elements are td's own, lent to
// visit without a count.
template <class Visit>
int32_t VisitElts(TDR const& td, int32_t count, bool repeated, Visit visit) {
    TDImp* const imp = td.GetTDImpPtr().get();
    TDImp* const single = repeated && imp ? imp->GetEltTDImp() : nullptr;
    // The offsets of a laid-out cluster are the ones its layout cache holds.
    auto const* const cluster =
        !repeated && imp && imp->IsClusterObject() ? static_cast<TDClusterImp const*>(imp) : nullptr;
    bool const laidOut = cluster && count <= cluster->GetNumElts() && cluster->DataSizeCore(0) >= 0;
    int32_t offset = 0;
    for (int32_t i = 0; i < count; ++i) {
        BorrowedTD const part(repeated ? single : EltPartAt(td, i));
        TDR const& elt = part.Get();
        offset = laidOut ? cluster->GetEltOffset(static_cast<uint32_t>(i), 0) : elt.AlignDatumCore(offset, 0);
        if (int32_t r = visit(elt, offset))
            return r;
        if (!laidOut)
            offset += elt.DataSizeCore(0);
    }
    return 0;
}

// The cluster that carries measurement data; empty for other kinds.
inline TDR CarriedCluster(TDR const& td) {
    return TDRMeasureData(td.GetTDImpPtr(), 1).GetClusterTD();
}

// What lays out a datum of the type: the carried cluster of measurement data
// (checked in or not; empty when there is none), else the type itself.
inline TDR LayoutOf(TDR const& td) {
    auto const* const mdt = dynamic_cast<TDMeasureDataImp const*>(td.GetTDImpPtr().get());
    return mdt ? TDR(mdt->GetClusterTDImp(), 1) : td;
}
