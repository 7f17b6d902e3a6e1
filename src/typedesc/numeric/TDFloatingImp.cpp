#include "typedesc/numeric/TDFloatingImp.h"

#include <cstring>

#include "typedesc/core/flat/TDDataBlock.h"

namespace {

// n extended values of width bytes each, in the converter's form, into the
// doubles at dst.
void ReadExtVals(Endianizer const& order, uint8_t const* src, void* dst, uint32_t n, uint32_t width) {
    auto* at = static_cast<uint8_t*>(dst);
    for (uint32_t i = 0; i < n; ++i, src += width, at += sizeof(double)) {
        double v = 0;
        order.ReadExtVal(src, &v);
        std::memcpy(at, &v, sizeof v);
    }
}

}  // namespace

// The parts are packed and unaligned in the flattened data; one request takes
// the whole run.
template <TDTypeCode kPlainCode>
int32_t TDFloatingImp<kPlainCode>::ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const {
    if (!reader)
        return 0;
    Endianizer const& order = reader->GetEndianizer();
    uint32_t const width = kPartKind == 0x0B ? order.SizeOfExt() : kPartSize;
    TDDataBlock const block(reader, data, count, err, kParts * width, kParts * kPartSize);
    if (uint8_t const* const src = block.Source()) {
        uint32_t const n = static_cast<uint32_t>(count) * kParts;
        if constexpr (kPartKind == 0x09)
            order.Read4ByteVals(src, data, n);
        else if constexpr (kPartKind == 0x0A)
            order.Read8ByteVals(src, data, n);
        else
            ReadExtVals(order, src, data, n, width);
    }
    return block.Consumed();
}

template class TDFloatingImp<0x09>;
template class TDFloatingImp<0x0A>;
template class TDFloatingImp<0x0B>;
template class TDFloatingImp<0x0C>;
template class TDFloatingImp<0x0D>;
template class TDFloatingImp<0x0E>;
