// The common part of the scalar leaf classes: the code they are built from
// and the two constructors every leaf has, from a name and a typedef and
// from a whole flat descriptor.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TD.h"

template <TDTypeCode kCodeV, class Base = TDImp>
class TDScalarLeaf : public Base {
public:
    static constexpr TDTypeCode kCode = kCodeV;
    static constexpr bool IsOwnCode(TDTypeCode code) { return code == kCode; }

    TDScalarLeaf(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr) : Base(name, typedefAttr) {}
    TDScalarLeaf(TDIter flat, uint32_t version) : Base(flat, version) {}
};
