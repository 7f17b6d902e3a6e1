/*
 * Walks the elements of a datum as pairs of type and address. The constructor decides whether the
 * datum is an array, a cluster or a single value and points at the first element; Advance returns
 * a moved copy and leaves the iterator it is called on unchanged.
 */
#include "data/ZBDataPtrIterator.h"

#include "manager/report/DebugStream.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/measure/TDMeasureHandles.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/dataptr";

}  // namespace

ZBDataPtrIterator::ZBDataPtrIterator(ZBDataPtr const& p) {
    TDR type = p.Type();
    // The measure type is replaced by its cluster layout before the array and cluster tests below,
    // which look at the replaced type.
    if (type.IsMDT())
        type = TDRMeasureData(type.GetTDImpPtr(), 1).GetClusterTD();
    ZBDataPtr const walked(type, p.Data());
    if (type.IsArray()) {
        ZBArrayDataPtr const first = walked.ArrayEltPtr();
        m_type = first.Type();
        m_data = first.Data();
        m_kind = kArray;
    } else if (type.IsClust()) {
        TDRCluster const cluster(type.GetTDImpPtr(), 1);
        m_type = cluster.GetNumElts() > 0 ? cluster.GetEltTD(0) : TDR();
        m_data = p.Data();
        m_kind = kCluster;
        m_container = type;
        m_containerData = p.Data();
    } else {
        m_type = type;
        m_data = p.Data();
    }
}

ZBDataPtrIterator ZBDataPtrIterator::Advance(int32_t n) const {
    ZBDataPtrIterator next = *this;
    if (n < 0 || (m_kind == kScalar && n != 0)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDAbort);
        return next;
    }
    if (m_kind == kArray) {
        // Three steps over 8-byte elements add 24 bytes. The array's length is not consulted here,
        // so the caller keeps n in range.
        if (m_data)
            next.m_data = m_data + int64_t{n} * m_type.DataSizeCore(0);
    } else if (m_kind == kCluster) {
        next.m_index = m_index + n;
        TDRCluster const cluster(m_container.GetTDImpPtr(), 1);
        if (next.m_index < cluster.GetNumElts()) {
            auto const i = static_cast<uint32_t>(next.m_index);
            next.m_type = cluster.GetEltTD(i);
            // Cluster elements differ in size, so the address is worked out from the start of the
            // container and not from the current element.
            next.m_data = m_containerData
                              ? reinterpret_cast<unsigned char*>(
                                    cluster.GetEltOffsetFrom(i, reinterpret_cast<uintptr_t>(m_containerData)))
                              : nullptr;
        } else {
            // Past the last element: nothing to point at.
            next.m_type = TDR();
            next.m_data = nullptr;
        }
    }
    return next;
}

ZBDataPtrIterator ClusterIterator(ZBDataPtr const& p) {
    return ZBDataPtrIterator(p.Type().IsClust() ? p : ZBDataPtr());
}
