#include "server/vis/values/FlatDatum.h"

#include "data/flatten/FlattenEntryPoints.h"
#include "typedesc/core/descriptor/TDHandles.h"

void FlatDatum::TypeArray(TDR const& type) {
    uint32_t const size = type.IsEmpty() ? 0 : type.GetFlatTDSize(0);
    std::vector<uint8_t> flat(size + (size & 1), 0);
    if (size && !type.MakeFlatTD(flat.data(), 0))
        flat.clear();
    Long(static_cast<int32_t>(flat.size() / 2));
    Bytes(flat.data(), flat.size());
}

MgErr FlatDatum::ReadInto(TDR const& type, void* data) const {
    MgErr err = mgNoErr;
    UnFlattenDataTDR(m_bytes.data(), 0, type, data, static_cast<int32_t>(m_bytes.size()), 0, nullptr,
                     EndianizerForByteOrder(0), &err);
    return err;
}
