#include "data/dataptr/ZBDataPtrIterator.h"

#include "data/core/TDParts.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/dataptr";

}  // namespace

ZBDataPtrIterator::ZBDataPtrIterator(ZBDataPtr const& p) {
    TDR type = p.Type();
    if (type.IsMDT())
        type = LayoutOf(type);
    ZBDataPtr const walked(type, p.Data());
    if (type.IsArray()) {
        ZBArrayDataPtr const first = walked.ArrayEltPtr();
        m_type = first.Type();
        m_data = first.Data();
        m_kind = kArray;
        m_eltSize = first.EltSize();
    } else if (type.IsClust()) {
        m_type = EltAt(type, 0);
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
        if (m_data)
            next.m_data = m_data + int64_t{n} * m_eltSize;
    } else if (m_kind == kCluster) {
        next.m_index = m_index + n;
        int32_t const offset = EltOffsetAt(m_container, next.m_index);
        if (offset >= 0) {
            next.m_type = EltAt(m_container, next.m_index);
            next.m_data = m_containerData ? m_containerData + offset : nullptr;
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
