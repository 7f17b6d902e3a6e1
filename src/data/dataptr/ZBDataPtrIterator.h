// A cursor over the elements of an array or a cluster, or over one scalar.
// Measurement data is walked as its carried cluster. The cursor and the
// elements it hands out borrow the descriptors of the datum's type: valid as
// long as that type is held elsewhere and the datum is not resized.
#pragma once

#include <cstdint>

#include "data/dataptr/ZBDataPtr.h"

class TDClusterImp;

class ZBDataPtrIterator {
public:
    enum Kind : int32_t { kArray = 0, kCluster = 1, kScalar = 2 };

    explicit ZBDataPtrIterator(ZBDataPtr const& p) { CopyFields(Over(p)); }
    // Field by field: a copy in wide moves would read the data address
    // through a store just made, which the processor cannot pass on.
    ZBDataPtrIterator(ZBDataPtrIterator const& other) { CopyFields(other); }
    ZBDataPtrIterator& operator=(ZBDataPtrIterator const& other) {
        CopyFields(other);
        return *this;
    }

    // A new iterator n elements on; n must not be negative, and a scalar
    // allows only 0.
    ZBDataPtrIterator Advance(int32_t n) const {
        if (m_kind != kArray || n < 0)
            return AdvanceOther(*this, n);
        ZBDataPtrIterator next = *this;
        if (m_data)
            next.m_data = m_data + int64_t{n} * m_eltSize;
        return next;
    }

    ZBDataPtrView Current() const { return ZBDataPtrView(m_type, m_data, m_eltCode); }
    Kind GetKind() const { return m_kind; }
    int32_t Index() const { return m_index; }

private:
    ZBDataPtrIterator() = default;
    void CopyFields(ZBDataPtrIterator const& other) {
        m_type = other.m_type;
        m_data = other.m_data;
        m_kind = other.m_kind;
        m_cluster = other.m_cluster;
        m_containerData = other.m_containerData;
        m_index = other.m_index;
        m_eltSize = other.m_eltSize;
        m_eltCode = other.m_eltCode;
    }
    // The iterator over p, and the advance of the other kinds, made apart and
    // handed copies: no call is given an iterator's own address, so that a
    // walk can keep its fields in registers.
    static ZBDataPtrIterator Over(ZBDataPtr const& p);
    static ZBDataPtrIterator AdvanceOther(ZBDataPtrIterator const from, int32_t n);

    TDImp* m_type = nullptr;
    unsigned char* m_data = nullptr;
    Kind m_kind = kScalar;
    // A cluster walk: the cluster (null for another class) and its datum.
    TDClusterImp const* m_cluster = nullptr;
    unsigned char* m_containerData = nullptr;
    int32_t m_index = 0;
    // The stride and element code of an array walk, resolved once.
    int32_t m_eltSize = 0;
    int32_t m_eltCode = ZBDataPtrView::kUnknownCode;
};

// An iterator over p when its type is a cluster; otherwise over a null
// datum of the null type.
ZBDataPtrIterator ClusterIterator(ZBDataPtr const& p);
