#include "typedesc/numeric/TDNumericLike.h"

#include <iterator>
#include <new>

#include "typedesc/numeric/TDFloatingImp.h"
#include "typedesc/numeric/TDIntegerImp.h"
#include "typedesc/numeric/TDNumericCodes.h"

namespace {

struct Attributes {
    TDNameImpPtr name;
    TDTypedefImpPtr typedefAttr;
    TDEnumImpPtr enumAttr;
    TDUnitsImpPtr unitsAttr;
};

template <class Leaf>
TDImp* NewLeaf(Attributes const& a) {
    if constexpr (KindCarriesEnum(Leaf::kCode))
        return new (std::nothrow) Leaf(a.name, a.typedefAttr, a.enumAttr);
    else if constexpr (KindCarriesUnits(Leaf::kCode))
        return new (std::nothrow) Leaf(a.name, a.typedefAttr, a.unitsAttr);
    else
        return new (std::nothrow) Leaf(a.name, a.typedefAttr);
}

// By kind - 1.
constexpr TDImp* (*kLeafBuilders[])(Attributes const&) = {
    NewLeaf<TDInt8Imp>,      NewLeaf<TDInt16Imp>,      NewLeaf<TDInt32Imp>,      NewLeaf<TDInt64Imp>,
    NewLeaf<TDUInt8Imp>,     NewLeaf<TDUInt16Imp>,     NewLeaf<TDUInt32Imp>,     NewLeaf<TDUInt64Imp>,
    NewLeaf<TDFloat32Imp>,   NewLeaf<TDFloat64Imp>,    NewLeaf<TDFloatExtImp>,   NewLeaf<TDComplex64Imp>,
    NewLeaf<TDComplex128Imp>, NewLeaf<TDComplexExtImp>,
};

}  // namespace

TDImpPtr MakeNumericLike(TDImpPtr const& model, int32_t typeCode) {
    auto const index = static_cast<uint16_t>(NumericKind(static_cast<TDTypeCode>(typeCode)) - 1);
    if (index >= std::size(kLeafBuilders))
        return TDImpPtr();
    Attributes a;
    if (model) {
        if (model->HasName())
            a.name = model->GetNameImpPtr();
        if (model->HasTypedef())
            a.typedefAttr = model->GetTypedefImpPtr();
        auto const* n = dynamic_cast<TDBasicNumericImp const*>(model.get());
        int32_t const low = typeCode & 0xFF;
        if (n && IsUnitsCode(low) && n->HasUnits())
            a.unitsAttr = n->GetUnitsImpPtr();
        if (n && IsEnumCode(low) && n->HasEnum())
            a.enumAttr = n->GetEnumImpPtr();
    }
    return TDImpPtr(kLeafBuilders[index](a));
}
