#include "data/variant/VariantTDRModify.h"

#include "typedesc/refnum/TDBasicRIDo.h"
#include "typedesc/refnum/TDContainerRefnum.h"
#include "typedesc/refnum/TDRIDoClassQueries.h"
#include "typedesc/refnum/TDZBObjRefnum.h"

namespace {

constexpr uint16_t kVIClassId = 2;

enum class RefnumBuild { kRefused, kContainer, kPlain, kObjectReference };

// How each refnum kind is built (names as in gRefKinds).
RefnumBuild BuildOfKind(uint32_t kind) {
    switch (kind) {
    case 1:   // "Data Log File"
    case 17:  // "Notifier"
    case 18:  // "Queue"
    case 25:  // "User Event Refnum"
        return RefnumBuild::kContainer;
    case 4:   // "Occurrence"
    case 5:   // "TCP"
    case 9:   // "Menu"
    case 13:  // "Sharewire"
    case 16:  // "UDP"
    case 19:  // "Irda"
    case 22:  // "unused samplix"
    case 23:  // "Event Registration"
    case 24:  // ".NET Refnum"
    case 27:  // "Event Callback Refnum"
    case 31:  // "Bluetooth"
        return RefnumBuild::kPlain;
    case kZBObjRIDoKind:  // "ZB Object"
        return RefnumBuild::kObjectReference;
    default:
        return RefnumBuild::kRefused;
    }
}

// Whether an object reference of the class carries the type: a VI class
// only a function type, another class when it is no project class.
bool ClassKeepsType(uint16_t classId, TDR const& td) {
    if (TDZBObjClassIsA(classId, kVIClassId))
        return td.IsFunction();
    return TDIsNonProjectZBObjClass(classId);
}

// The type of the carried-type argument: none for a null argument or one
// that holds no variant, else the variant's type (void when it has none).
TDR CarriedTypeOf(ZbVariant* const* carried) {
    return carried && *carried ? TypeOfTypeVariant(*carried) : TDR();
}

// The interned refnum of the kind; empty when none is built.
TDR BuildRefnum(uint32_t kind, uint16_t classId, TDR const& carried) {
    switch (BuildOfKind(kind)) {
    case RefnumBuild::kContainer: {
        TDWContainerRIDo const rido(static_cast<RIDoKind>(kind), carried.IsEmpty() ? VariantTDRBuiltInTD(0) : carried);
        return TDWContainerRefnum(TDWRefnum(rido).GetTDImpPtr(), 1);
    }
    case RefnumBuild::kPlain:
        return TDWRefnum(TDWBasicRIDo(kind));
    case RefnumBuild::kObjectReference:
        return TDWZBObjRefnum(classId, ClassKeepsType(classId, carried) ? TDR(TDW(carried)) : TDR(), nullptr);
    case RefnumBuild::kRefused:
        break;
    }
    return TDR();
}

}  // namespace

extern "C" {

MgErr GVariantTDR_ModifyRefnum(ZbVariant** typeVariant, uint32_t refnumKind, uint32_t classId,
                               ZbVariant** carriedType) {
    if (!typeVariant || !*typeVariant)
        return mgArgErr;
    TDR const built = BuildRefnum(refnumKind & 0xFFFF, static_cast<uint16_t>(classId), CarriedTypeOf(carriedType));
    MgErr const err = built.IsEmpty() ? mgArgErr : mgNoErr;
    return StoreModifiedType(typeVariant, err, built);
}

MgErr GVariantTDR_ModifyRefnumContainedType(ZbVariant** typeVariant, ZbVariant** carriedType) {
    if (!typeVariant || !*typeVariant)
        return mgArgErr;
    TDR carried = CarriedTypeOf(carriedType);
    if (carried.IsEmpty())
        carried = VariantTDRBuiltInTD(0);
    TDRRefnum r;
    MgErr err = GetTypedHandle(TypeOfTypeVariant(*typeVariant).GetTDImpPtr(), &r);
    if (!err && !r.IsContainerRef())
        err = mgArgErr;
    if (!err && r.GetRIDoKind() == kZBObjRIDoKind &&
        !ClassKeepsType(TDRZBObjRefnum(r.GetTDImpPtr(), 1).GetClassId(), carried))
        err = mgArgErr;
    TDWContainerRefnum w;
    if (!err) {
        w = TDWContainerRefnum(TDW(r).GetTDImpPtr(), 1);
        err = w.SetContainedTD(TDW(carried));
    }
    return StoreModifiedType(typeVariant, err, err ? TDR() : TDR(w));
}

}  // extern "C"
