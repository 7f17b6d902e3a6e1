#include "typedesc/refnum/TDContainerRefnumKinds.h"

namespace {

template <class Imp>
constexpr TDRefnumKindClass ContainerRefnumKindClass() {
    TDRefnumKindClass cls;
    cls.fromFlat = [](TDIter flat, uint32_t, uint32_t version) { return Imp::NewFromFlat(flat, nullptr, version); };
    cls.forSaved = [](int32_t) {
        return TDImpPtr(new (std::nothrow) Imp(gNullImpPtr, gNullNameImpPtr, gNullTypedefImpPtr));
    };
    cls.fromRIDo = [](TDOMIdImpPtr const& rido) {
        return TDImpPtr(new (std::nothrow) Imp(rido, gNullNameImpPtr, gNullTypedefImpPtr));
    };
    cls.byFlatRIDo = true;
    cls.byRIDoHandle = true;
    return cls;
}

#define TD_CONTAINER_REFNUM_CLASS(Name, kind, ...) \
    constexpr TDRefnumKindClass k##Name = ContainerRefnumKindClass<TD##Name##RefnumImp>();
TD_CONTAINER_REFNUM_KINDS(TD_CONTAINER_REFNUM_CLASS)
#undef TD_CONTAINER_REFNUM_CLASS

}  // namespace

void RegisterTDContainerRefnumKinds() {
#define TD_REGISTER_CONTAINER_REFNUM(Name, kind, ...) RegisterTDRefnumKind(kind, &k##Name);
    TD_CONTAINER_REFNUM_KINDS(TD_REGISTER_CONTAINER_REFNUM)
#undef TD_REGISTER_CONTAINER_REFNUM
}
