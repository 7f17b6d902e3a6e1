/*
 * Builds and moves cursors over a datum's parts. Over resolves the layout once and records an
 * address, a borrowed type and, for arrays, a stride. Arrays then step by that stride in the
 * header, while clusters, whose elements differ in type and offset, are looked up here at each
 * step.
 */
#include "data/dataptr/ZBDataPtrIterator.h"

#include "data/core/TDParts.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/dataptr";

}  // namespace

ZBDataPtrIterator ZBDataPtrIterator::Over(ZBDataPtr const& p) {
    ZBDataPtrIterator it;
    // The layout of measurement data is held by its descriptor, so it is
    // borrowed as the type is.
    TDR const type = LayoutOf(p.Type());
    TDImp* const imp = type.GetTDImpPtr().get();
    if (type.IsArray()) {
        ZBArrayDataPtr const first = ZBDataPtr(type, p.Data()).ArrayEltPtr();
        it.m_type = first.Type().GetTDImpPtr().get();
        it.m_data = first.Data();
        it.m_kind = kArray;
        it.m_eltSize = first.EltSize();
        it.m_eltCode = first.Type().GetTypeCode();
    } else if (type.IsClust()) {
        it.m_type = imp->GetEltTDImpAt(0);
        it.m_data = p.Data();
        it.m_kind = kCluster;
        // Another descriptor class gives null here; the first element can still be read, but a
        // later advance yields a null datum.
        it.m_cluster = dynamic_cast<TDClusterImp const*>(imp);
        it.m_containerData = p.Data();
    } else {
        it.m_type = imp;
        it.m_data = p.Data();
    }
    return it;
}

ZBDataPtrIterator ZBDataPtrIterator::AdvanceOther(ZBDataPtrIterator const from, int32_t n) {
    ZBDataPtrIterator next = from;
    // A refused advance is reported and returns the cursor unmoved.
    if (n < 0 || (from.m_kind == kScalar && n != 0)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDAbort);
        return next;
    }
    if (from.m_kind == kCluster) {
        next.m_index = from.m_index + n;
        uint32_t const i = static_cast<uint32_t>(next.m_index);
        TDClusterImp const* const cluster = from.m_cluster;
        if (cluster && next.m_index >= 0 && next.m_index < cluster->GetNumElts()) {
            next.m_type = cluster->GetEltTDImpAt(i);
            // Offsets count from the start of the cluster, so the address is rebuilt from the
            // container and not from the previous element.
            next.m_data = from.m_containerData ? from.m_containerData + cluster->GetEltOffset(i, 0) : nullptr;
        } else {
            // Past the last element: nothing to point at.
            next.m_type = nullptr;
            next.m_data = nullptr;
        }
    }
    return next;
}

ZBDataPtrIterator ClusterIterator(ZBDataPtr const& p) {
    return ZBDataPtrIterator(p.Type().IsClust() ? p : ZBDataPtr());
}
