/*
 * Passes a container refnum's questions about its data type on to the identity the descriptor
 * holds. ContainerRIDo is the gate for the type calls: without an identity that answers
 * IsContainerBaseRIDo, the getter gives null, the conversion 0 and the setter 42. The handle
 * methods at the end cast the descriptor first; dynamic_cast of null is null, so an empty handle
 * ends like a descriptor of another class.
 */
#include "typedesc/refnum/TDContainerRefnum.h"

#include <new>

#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/refnum/TDOMIdKinds.h"

namespace {

constexpr uint32_t kRIDoAt = 4;
constexpr int32_t kCmpClearedOption = 0x4;
constexpr int32_t kCmpContainedOption = 0x8;

// The identity the flat refnum's bytes behind its wrappers give.
TDOMIdImpPtr FlatRIDo(TDIter flat, ZBContext* context, uint32_t version) {
    TDIter const inner = SkipTypedefWrappers(FlatTDWhole(flat));
    // The kind word must fit whole: with the identity at byte 4, an inner descriptor of 5 bytes
    // gives none, and 6 bytes is the least that is passed on.
    if (!inner || inner.Avail() < kRIDoAt + 2)
        return TDOMIdImpPtr();
    return NewRIDoFromFlat(reinterpret_cast<unsigned short const*>(inner.Ptr() + kRIDoAt),
                           inner.Ptr() + inner.Avail(), context, version);
}

}  // namespace

TDContainerRefnumImp::TDContainerRefnumImp(RIDoKind kind, TDImpPtr const& td, TDNameImpPtr const& name,
                                           TDTypedefImpPtr const& typedefAttr)
    : TDRefnumImp(TDOMIdImpPtr(new (std::nothrow) TDContainerRIDoImp(kind, td)), name, typedefAttr) {}

TDContainerRefnumImp::TDContainerRefnumImp(TDIter flat, ZBContext* context, uint32_t version)
    : TDRefnumImp(flat, version) {
    // A failed build is not reported here; NewFlatRefnumOfKind tests GetRIDo afterwards and
    // returns null.
    if (TDOMIdImpPtr const rido = FlatRIDo(flat, context, version))
        SetRIDo(rido);
}

TDContainerRefnumImp::~TDContainerRefnumImp() = default;

TDContainerRIDoBaseImp* TDContainerRefnumImp::ContainerRIDo() const {
    TDOMIdImpPtr const rido = GetRIDo();
    // The pointer is borrowed: the local reference ends here, so it is good only while the
    // identity is held elsewhere.
    return rido && rido->IsContainerBaseRIDo() ? static_cast<TDContainerRIDoBaseImp*>(rido.get()) : nullptr;
}

TDImpPtr TDContainerRefnumImp::GetContainedTD() const {
    TDContainerRIDoBaseImp const* const rido = ContainerRIDo();
    return rido ? rido->GetContainedTDImpPtr() : TDImpPtr();
}

MgErr TDContainerRefnumImp::SetContainedTD(TDImpPtr const& td) {
    TDContainerRIDoBaseImp* const rido = ContainerRIDo();
    return rido ? rido->SetContainedTD(td) : bogusError;
}

int32_t TDContainerRefnumImp::ConvertBooleanContainedTD(int32_t target) {
    TDContainerRIDoBaseImp* const rido = ContainerRIDo();
    return rido && rido->ConvertBooleanContainedTD(target) ? 1 : 0;
}

MgErr TDContainerRefnumImp::FlattenTDForSaving(TDDataWriter* writer, int32_t* index) const {
    // The identity's saved form names the contained type by record index, so that record comes
    // first; an error here returns before the descriptor's own record is written.
    if (TDOMIdImpPtr const rido = GetRIDo()) {
        if (MgErr err = rido->FlattenRIDoForSaving(writer))
            return err;
    }
    return TDImp::FlattenTDForSaving(writer, index);
}

int32_t TDContainerRefnumImp::DefinedType(int32_t n) const {
    TDOMIdImpPtr const rido = GetRIDo();
    return rido ? rido->DefinedType(n) : 0;
}

int32_t TDContainerRefnumImp::RefnumCmpTD(TDRefnumImp const* other, int32_t options) const {
    TDOMIdImpPtr const mine = GetRIDo();
    if (!mine || (other && mine == other->GetRIDo()))
        return 0;
    auto const* const o = dynamic_cast<TDContainerRefnumImp const*>(other);
    TDContainerRIDoBaseImp const* const a = ContainerRIDo();
    TDContainerRIDoBaseImp const* const b = o ? o->ContainerRIDo() : nullptr;
    // Kinds are not compared here. Once the identities differ, a type missing on either side means
    // different, even when both lack one. Options 0x5 reach CmpTDs as 0x9: 4 is cleared, 8 added.
    if (a && b && a->ContainedTD() && b->ContainedTD() &&
        CmpTDs(a->ContainedTD(), b->ContainedTD(), (options & ~kCmpClearedOption) | kCmpContainedOption) == 0)
        return 0;
    return kRIDoCmpOtherKind;
}

int32_t ConvertDataLogBooleanTDs(TDImp& td, int32_t target) {
    auto* const refnum = dynamic_cast<TDContainerRefnumImp*>(&td);
    return refnum && td.IsDataLogRef() ? refnum->ConvertBooleanContainedTD(target) : 0;
}

TDRContainerRIDo TDRContainerRefnum::GetRIDo() const {
    return TDRContainerRIDo(TDRRefnum::GetRIDo().GetTDOMIdImpPtr());
}

TDR TDRContainerRefnum::GetContainedTD() const {
    auto const* const td = dynamic_cast<TDContainerRefnumImp const*>(m_imp.get());
    return TDRConst(td ? td->GetContainedTD() : TDImpPtr(), 1);
}

TDWContainerRIDo TDWContainerRefnum::GetRIDo() const {
    return TDWContainerRIDo(TDWRefnum::GetRIDo().GetTDOMIdImpPtr());
}

// A private contained type arrives as a copy, so changes made through the handle reach the refnum
// only through SetContainedTD.
TDW TDWContainerRefnum::GetContainedTD() const {
    auto const* const td = dynamic_cast<TDContainerRefnumImp const*>(m_imp.get());
    return TDW(td ? td->GetContainedTD() : TDImpPtr(), 1);
}

MgErr TDWContainerRefnum::SetContainedTD(TDR const& td) const {
    auto* const imp = dynamic_cast<TDContainerRefnumImp*>(m_imp.get());
    return imp ? imp->SetContainedTD(td.GetTDImpPtr()) : bogusError;
}
