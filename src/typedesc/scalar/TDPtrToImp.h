// The pointer to a type (code 0x83): a datum is one raw address of a value
// of the element type, which the descriptor holds as a single container; the
// element may be absent. The data are those of the other address kinds.
//
// Flat form: the header, then the element's whole flat descriptor (absent
// without an element), then the name.
#pragma once

#include <cstdint>

#include "typedesc/container/TDContainer.h"
#include "typedesc/scalar/TDAddressImp.h"

class TDPtrToImp final : public TDAddressData<TDSingleContainerImp> {
public:
    static constexpr TDTypeCode kCode = 0x83;
    static constexpr bool IsOwnCode(TDTypeCode code) { return code == kCode; }

    // Without an element.
    TDPtrToImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr);
    // The element given (none for null): a checked-in one shared, a private
    // one cloned, so that no private descriptor is shared with the caller.
    TDPtrToImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr, TDImpPtr const& elt);
    // The descriptor of the whole flat descriptor at flat (typedef wrappers
    // included), its element built with the factory's options; null unless
    // its code is 0x83, it lies within its bytes and the element it holds
    // can be built.
    static TDImpPtr NewFromFlat(TDIter flat, uint32_t options, uint32_t version);
    // The common part of the whole flat descriptor, without the element,
    // which NewFromFlat reads then.
    TDPtrToImp(TDIter flat, uint32_t version);

    TDTypeCode GetTypeCode() const override { return kCode; }
    TDImpPtr NewInstance() const override;
    TDIter MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const override;
    bool IsPtrTo() const override { return true; }
};
