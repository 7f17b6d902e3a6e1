#include "data/dataptr/ZBDataPtrIterator.h"

#include "data/core/TDParts.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/dataptr";

}  // namespace

ZBDataPtrIterator::ZBDataPtrIterator(ZBDataPtr const& p) {
    // The layout of measurement data is held by its descriptor, so it is
    // borrowed as the type is.
    TDR const type = LayoutOf(p.Type());
    TDImp* const imp = type.GetTDImpPtr().get();
    if (type.IsArray()) {
        ZBArrayDataPtr const first = ZBDataPtr(type, p.Data()).ArrayEltPtr();
        m_type = first.Type().GetTDImpPtr().get();
        m_data = first.Data();
        m_kind = kArray;
        m_eltSize = first.EltSize();
        m_eltCode = first.Type().GetTypeCode();
    } else if (type.IsClust()) {
        m_type = imp->GetEltTDImpAt(0);
        m_data = p.Data();
        m_kind = kCluster;
        m_cluster = dynamic_cast<TDClusterImp const*>(imp);
        m_containerData = p.Data();
    } else {
        m_type = imp;
        m_data = p.Data();
    }
}

ZBDataPtrIterator ZBDataPtrIterator::AdvanceOther(int32_t n) const {
    ZBDataPtrIterator next = *this;
    if (n < 0 || (m_kind == kScalar && n != 0)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDAbort);
        return next;
    }
    if (m_kind == kCluster) {
        next.m_index = m_index + n;
        uint32_t const i = static_cast<uint32_t>(next.m_index);
        if (m_cluster && next.m_index >= 0 && next.m_index < m_cluster->GetNumElts()) {
            next.m_type = m_cluster->GetEltTDImpAt(i);
            next.m_data = m_containerData ? m_containerData + m_cluster->GetEltOffset(i, 0) : nullptr;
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
