/*
 * Builds object-reference refnum descriptors and answers their class and comparison questions from
 * the identity each one holds. A single table of creation callbacks serves flat data, saved data
 * and existing identities, and RegisterTDZBObjRefnumKind hands its address to the refnum factory
 * after registering the identity kind. The constructors differ only in how they obtain that
 * identity before passing it to the container base.
 */
#include "typedesc/refnum/TDZBObjRefnum.h"

namespace {

TDRefnumKindClass MakeZBObjRefnumClass() {
    TDRefnumKindClass cls;
    cls.fromFlat = [](TDIter flat, uint32_t, uint32_t version) {
        return TDZBObjRefnumImp::NewFromFlat(flat, nullptr, version);
    };
    cls.forSaved = [](int32_t) {
        return TDImpPtr(new (std::nothrow) TDZBObjRefnumImp(gNullNameImpPtr, gNullTypedefImpPtr));
    };
    cls.fromRIDo = [](TDOMIdImpPtr const& rido) {
        return TDImpPtr(new (std::nothrow) TDZBObjRefnumImp(rido, gNullNameImpPtr, gNullTypedefImpPtr));
    };
    cls.byFlatRIDo = true;
    cls.byRIDoHandle = true;
    return cls;
}

// Registered by address, so registration must run after this object has been initialized.
TDRefnumKindClass const kZBObjRefnum = MakeZBObjRefnumClass();

}  // namespace

TDZBObjRefnumImp::TDZBObjRefnumImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
    : TDZBObjRefnumImp(kDefaultClassId, TDImpPtr(), name, typedefAttr) {}

TDZBObjRefnumImp::TDZBObjRefnumImp(uint16_t classId, TDImpPtr const& td, TDNameImpPtr const& name,
                                   TDTypedefImpPtr const& typedefAttr)
    : TDContainerRefnumImp(TDOMIdImpPtr(new (std::nothrow) TDZBObjRIDoImp(classId, td)), name, typedefAttr) {}

TDZBObjRefnumImp::TDZBObjRefnumImp(uint16_t classId, TDImpPtr const& td, uint32_t typeCode,
                                   CPStrList const& className, TDNameImpPtr const& name,
                                   TDTypedefImpPtr const& typedefAttr)
    : TDContainerRefnumImp(TDZBObjRIDoImp::New(classId, td, typeCode, className), name, typedefAttr) {}

TDImpPtr TDZBObjRefnumImp::NewInstance() const {
    return TDImpPtr(new (std::nothrow) TDZBObjRefnumImp(gNullNameImpPtr, gNullTypedefImpPtr));
}

int32_t TDZBObjRefnumImp::RefnumCmpTD(TDRefnumImp const* other, int32_t options) const {
    return CmpRefnumRIDos(GetRIDo(), other, options);
}

uint16_t TDZBObjRefnumImp::GetClassId() const {
    TDOMIdImpPtr const rido = GetRIDo();
    // The kind test guards the static_cast, so an identity of another kind also yields 0.
    return rido && rido->IsZBObjRIDo() ? static_cast<TDZBObjRIDoImp const*>(rido.get())->GetClassId() : 0;
}

void RegisterTDZBObjRefnumKind() {
    // Identities come first because NewFromFlat answers null when the identity does not build.
    RegisterTDZBObjRIDoKind();
    RegisterTDRefnumKind(kZBObjRIDoKind, &kZBObjRefnum);
}
