/*
 * Builds one constant class entry for each row of TD_CONTAINER_REFNUM_KINDS and registers it under
 * the row's kind number, so both steps follow the table.
 */
#include "typedesc/refnum/TDContainerRefnumKinds.h"

namespace {

template <class Imp>
TDImpPtr BlankContainerRefnum(int32_t) {
    // The type of gNullImpPtr selects the contained-type constructor, so the blank gets a new
    // identity without a type.
    return TDImpPtr(new (std::nothrow) Imp(gNullImpPtr, gNullNameImpPtr, gNullTypedefImpPtr));
}

#define TD_CONTAINER_REFNUM_CLASS(Name, kind, ...) \
    constexpr TDRefnumKindClass k##Name = RIDoRefnumKindClass<TD##Name##RefnumImp>( \
        RefnumOfFlat<TD##Name##RefnumImp>, BlankContainerRefnum<TD##Name##RefnumImp>);
TD_CONTAINER_REFNUM_KINDS(TD_CONTAINER_REFNUM_CLASS)
#undef TD_CONTAINER_REFNUM_CLASS

}  // namespace

void RegisterTDContainerRefnumKinds() {
#define TD_REGISTER_CONTAINER_REFNUM(Name, kind, ...) RegisterTDRefnumKind(kind, &k##Name);
    TD_CONTAINER_REFNUM_KINDS(TD_REGISTER_CONTAINER_REFNUM)
#undef TD_REGISTER_CONTAINER_REFNUM
}
