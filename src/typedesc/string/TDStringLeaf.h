// The common part of the string-family leaf classes: their code, the two
// constructors every leaf has (from a name, typedef and size word, and from
// a whole flat descriptor) and the blank unbounded instance of the class.
#pragma once

#include <cstdint>
#include <new>

#include "typedesc/string/TDStringBase.h"

template <TDTypeCode kCodeV, class Leaf, class Base = TDStringBaseImp>
class TDStringLeaf : public Base {
public:
    static constexpr TDTypeCode kCode = kCodeV;
    static constexpr bool IsOwnCode(TDTypeCode code) { return code == kCode; }

    TDStringLeaf(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr, uint32_t sizeWord = kTDUnboundedSize)
        : Base(name, typedefAttr, sizeWord) {}
    TDStringLeaf(TDIter flat, uint32_t version) : Base(flat, version) {}

    TDTypeCode GetTypeCode() const override { return kCode; }
    // Unbounded, without attributes: the member steps carry the rest.
    TDImpPtr NewInstance() const override {
        return TDImpPtr(new (std::nothrow) Leaf(gNullNameImpPtr, gNullTypedefImpPtr));
    }
};
