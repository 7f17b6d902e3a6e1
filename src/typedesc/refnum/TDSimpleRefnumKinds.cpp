/*
 * Expands the table of simple kinds twice, into one constant class per row and into the calls that
 * register them.
 */
#include "typedesc/refnum/TDSimpleRefnumKinds.h"

namespace {

#define TD_SIMPLE_REFNUM_CLASS(Name, kind, Predicate, byDescriptors, byFlatRIDo, byRIDoHandle) \
    constexpr TDRefnumKindClass k##Name = SimpleRefnumKindClass<TD##Name##RefnumImp>(byFlatRIDo, byRIDoHandle);
TD_SIMPLE_REFNUM_KINDS(TD_SIMPLE_REFNUM_CLASS)
#undef TD_SIMPLE_REFNUM_CLASS

}  // namespace

void RegisterTDSimpleRefnumKinds() {
// VarVal has byDescriptors false, so its class constant exists but kind 32 is not entered here.
#define TD_REGISTER_SIMPLE_REFNUM(Name, kind, Predicate, byDescriptors, byFlatRIDo, byRIDoHandle) \
    if (byDescriptors)                                                                            \
        RegisterTDRefnumKind(kind, &k##Name);
    TD_SIMPLE_REFNUM_KINDS(TD_REGISTER_SIMPLE_REFNUM)
#undef TD_REGISTER_SIMPLE_REFNUM
}
