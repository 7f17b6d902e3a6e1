/*
 * Supplies the saving, comparison and registration of image, VISA and IVI session refnums.
 * Registration pairs each kind number with a record that builds a descriptor from flat data or a
 * default one; of the three, IVI refnums alone override saving and comparison.
 */
#include "typedesc/refnum/TDIORefnumKinds.h"

#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/refnum/TDRIDoClassQueries.h"
#include "typedesc/refnum/TDRefnumKinds.h"

namespace {

constexpr int32_t kCmpRelated = 0x10;

template <class Imp>
constexpr TDRefnumKindClass kIORefnumKindClass =
    RIDoRefnumKindClass<Imp>(RefnumOfFlat<Imp>, [](int32_t) { return Imp::Default(); });

TDR HandleOf(TDImp const* td) {
    return TDR(TDImpPtr(const_cast<TDImp*>(td)), 1);
}

}  // namespace

MgErr TDIVIRefnumImp::FlattenTDForSaving(TDDataWriter* writer, int32_t* index) const {
    if (TDOMIdImpPtr const rido = GetRIDo()) {
        if (MgErr err = rido->FlattenRIDoForSaving(writer))
            return err;
    }
    return TDImp::FlattenTDForSaving(writer, index);
}

int32_t TDIVIRefnumImp::RefnumCmpTD(TDRefnumImp const* other, int32_t options) const {
    int32_t result = TDIORefnumImp::RefnumCmpTD(other, options);
    if (!other || !other->IsIVIRef() || !(result & kRIDoCmpIncompatible))
        return result;
    TDR const mine = HandleOf(this);
    TDR const theirs = HandleOf(other);
    // Both directions are tried, so it does not matter which refnum has the parent class. Only the
    // one bit is exchanged: 0x40 becomes 0x10 and the other bits stay.
    if (TDIsParentRefnumClass(mine, theirs) || TDIsParentRefnumClass(theirs, mine))
        result = (result & ~kRIDoCmpIncompatible) | kCmpRelated;
    return result;
}

void RegisterTDIORefnumKinds() {
    // Only the IVI identity is entered here; RegisterTDIOOMIdKinds enters those of kinds 11 and
    // 14.
    RegisterTDIVIOMIdKind();
    RegisterTDRefnumKind(TDPictraRefnumImp::kRefnumKind, &kIORefnumKindClass<TDPictraRefnumImp>);
    RegisterTDRefnumKind(TDVisaRefnumImp::kRefnumKind, &kIORefnumKindClass<TDVisaRefnumImp>);
    RegisterTDRefnumKind(TDIVIRefnumImp::kRefnumKind, &kIORefnumKindClass<TDIVIRefnumImp>);
}
