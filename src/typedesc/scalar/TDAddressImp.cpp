/*
 * Reads and converts data that are raw addresses without ever taking an address from the stream.
 * The shared part skips the flattened bytes and clears memory, while the leaf part only settles
 * alignment. The explicit instantiations supply the bodies that the header declares extern.
 */
#include "typedesc/scalar/TDAddressImp.h"

#include <cstring>

#include "manager/format/BinDataReader.h"
#include "typedesc/scalar/TDOtherReport.h"

namespace {

constexpr uint32_t kFlatAddressSize = 4;

}  // namespace

template <class Base>
int32_t TDAddressData<Base>::ReadData(BinDataReader* reader, void* data, int32_t count, int32_t*) const {
    if (!reader || !reader->GetBuffer() || count <= 0)
        return 0;
    // The product is taken in 64 bits so it cannot wrap: a count of 0x40000000 gives 0x100000000,
    // which is refused with nothing consumed.
    uint64_t const bytes = static_cast<uint64_t>(count) * kFlatAddressSize;
    if (bytes > UINT32_MAX)
        return 0;
    uint32_t const before = reader->GetBuffer()->GetBytesRead();
    reader->Skip(static_cast<uint32_t>(bytes));
    // Memory and stream strides differ: with 8-byte pointers, three data consume 12 flattened
    // bytes but clear 24 bytes here.
    if (data)
        std::memset(data, 0, static_cast<size_t>(count) * sizeof(void*));
    return static_cast<int32_t>(reader->GetBuffer()->GetBytesRead() - before);
}

template <class Base>
MgErr TDAddressData<Base>::CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData,
                                               int32_t options) const {
    if (dst->GetTypeCode() == this->GetTypeCode() || dst->IsRapidelDynamic() || dst->IsUserDefinedRef())
        return Base::CopyDataConvertCore(dst, src, dstData, options);
    return RefuseConversion(dst, this, __LINE__);
}

template class TDAddressData<TDImp>;
template class TDAddressData<TDSingleContainerImp>;

template <TDTypeCode kCodeV>
int32_t TDAddressLeafImp<kCodeV>::GetAlignment(int32_t n) const {
    // Chosen at compile time, so only the pointer kind reports; both string kinds use the base
    // alignment.
    if constexpr (kCodeV == kTDPtrCode) {
        ReportTDOther("Why are we calling TargetedAlignDatum on a TDPtr?", __LINE__, kDWarnInternal);
        return 0;
    } else {
        return TDAddressImp::GetAlignment(n);
    }
}

template class TDAddressLeafImp<kTDPtrCode>;
template class TDAddressLeafImp<kTDCStrCode>;
template class TDAddressLeafImp<kTDPStrCode>;
