// A cursor over the elements of an array or a cluster, or over one scalar.
// Measurement data is walked as its carried cluster. Valid as long as the
// datum it walks is not resized.
#pragma once

#include <cstdint>

#include "data/dataptr/ZBDataPtr.h"

class ZBDataPtrIterator {
public:
    enum Kind : int32_t { kArray = 0, kCluster = 1, kScalar = 2 };

    explicit ZBDataPtrIterator(ZBDataPtr const& p);

    // A new iterator n elements on; n must not be negative, and a scalar
    // allows only 0.
    ZBDataPtrIterator Advance(int32_t n) const;

    ZBDataPtr Current() const { return ZBDataPtr(m_type, m_data); }
    Kind GetKind() const { return m_kind; }
    int32_t Index() const { return m_index; }

private:
    ZBDataPtrIterator() = default;

    TDR m_type;
    unsigned char* m_data = nullptr;
    Kind m_kind = kScalar;
    TDR m_container;
    unsigned char* m_containerData = nullptr;
    int32_t m_index = 0;
    // The stride of an array walk, resolved once.
    int32_t m_eltSize = 0;
};

// An iterator over p when its type is a cluster; otherwise over a null
// datum of the null type.
ZBDataPtrIterator ClusterIterator(ZBDataPtr const& p);
