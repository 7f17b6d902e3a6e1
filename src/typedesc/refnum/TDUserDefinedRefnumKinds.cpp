/*
 * Builds the blank user-defined refnum descriptors and enters the classes of their three kinds.
 * Each entry joins a flat builder, a blank default for saved records and a builder around an
 * identity. Kind 21 has two descriptor classes, and only its flat builder chooses between them;
 * the other two builders of that entry give the tag class.
 */
#include "typedesc/refnum/TDUserDefinedRefnumKinds.h"

namespace {

constexpr char kGenericThing[] = "Generic Thing";
constexpr char kGenericTagThing[] = "Generic Tag Thing";

template <class Imp>
TDImpPtr NewDefault(char const* kindName, char const* className) {
    return TDImpPtr(new (std::nothrow) Imp(kindName, className, gNullNameImpPtr, gNullTypedefImpPtr));
}

template <class Imp>
constexpr TDRefnumKindClass UserDefinedRefnumKindClass(TDKindFlatBuilder fromFlat) {
    // The kind argument is ignored, since Imp already fixes it.
    return RIDoRefnumKindClass<Imp>(fromFlat, [](int32_t) { return Imp::Default(); });
}

template <class Imp>
TDImpPtr FromFlat(TDIter flat, uint32_t, uint32_t version) {
    return Imp::NewFromFlat(flat, version);
}

// Kind 21: the acquisition-driver class for the kind name "DIDOZ", else the
// tag class.
TDImpPtr Kind21FromFlat(TDIter flat, uint32_t, uint32_t version) {
    // The narrower class is asked first, and its null passes the same bytes on to the tag class.
    if (TDImpPtr samplix = TDSamplixRefnumImp::NewFromFlat(flat, version))
        return samplix;
    return TDUserDefinedTagRefnumImp::NewFromFlat(flat, version);
}

// These entries have static storage because the kind table keeps their addresses, not copies.
TDRefnumKindClass const kUserDefined =
    UserDefinedRefnumKindClass<TDUserDefinedRefnumImp>(FromFlat<TDUserDefinedRefnumImp>);
TDRefnumKindClass const kUserDefinedTag = UserDefinedRefnumKindClass<TDUserDefinedTagRefnumImp>(Kind21FromFlat);
TDRefnumKindClass const kUserDefinedTagFlatten =
    UserDefinedRefnumKindClass<TDUserDefinedTagFlattenRefnumImp>(FromFlat<TDUserDefinedTagFlattenRefnumImp>);

}  // namespace

TDImpPtr TDUserDefinedRefnumImp::Default() {
    return NewDefault<TDUserDefinedRefnumImp>("", kGenericThing);
}

TDImpPtr TDUserDefinedTagRefnumImp::Default() {
    return NewDefault<TDUserDefinedTagRefnumImp>("", kGenericTagThing);
}

TDImpPtr TDUserDefinedTagFlattenRefnumImp::Default() {
    return NewDefault<TDUserDefinedTagFlattenRefnumImp>("", kGenericTagThing);
}

// Not used by the entry of kind 21, whose blank for saved records comes from the tag class.
TDImpPtr TDSamplixRefnumImp::Default() {
    return TDImpPtr(new (std::nothrow) TDSamplixRefnumImp(kDefaultClass, gNullNameImpPtr, gNullTypedefImpPtr));
}

void RegisterTDUserDefinedRefnumKinds() {
    // The identity kinds go in first, so that a refnum kind found in the table already has its
    // identity kind registered.
    RegisterTDIOOMIdKinds();
    RegisterTDUserDefinedRIDoKinds();
    RegisterTDRefnumKind(TDUserDefinedRefnumImp::kRefnumKind, &kUserDefined);
    RegisterTDRefnumKind(TDUserDefinedTagRefnumImp::kRefnumKind, &kUserDefinedTag);
    RegisterTDRefnumKind(TDUserDefinedTagFlattenRefnumImp::kRefnumKind, &kUserDefinedTagFlatten);
}
