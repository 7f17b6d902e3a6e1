/*
 * Builds, saves and compares the two refnums of the event system and enters them in the factories.
 * Reading flat data takes two views of the same bytes: the base class reads the whole descriptor
 * with its wrappers, and FlatRIDo finds the identity behind them.
 */
#include "typedesc/refnum/TDEventRefnumKinds.h"

#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/FlattenedTypeCache.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/refnum/TDContainerRefnumKinds.h"
#include "typedesc/refnum/TDIORIDo.h"
#include "typedesc/refnum/TDRefnumKinds.h"

namespace {

constexpr uint32_t kRIDoAt = 4;
// The caller's option that compares the identities with flag word 8.
constexpr int32_t kCmpFlags8Option = 0x2;

// The identity at 4 of the flat refnum descriptor behind its wrappers.
TDOMIdImpPtr FlatRIDo(TDIter flat, uint32_t version,
                      TDOMIdImpPtr (*build)(unsigned short const*, uint8_t const*, uint32_t)) {
    // At least one byte must follow offset 4: with 4 bytes left the result is null, with 5 the
    // builder is called. It also gets the end of the data, since the identity's own length is its
    // business to check.
    TDIter const inner = SkipTypedefWrappers(FlatTDWhole(flat));
    if (!inner || inner.Avail() <= kRIDoAt)
        return TDOMIdImpPtr();
    return build(reinterpret_cast<unsigned short const*>(inner.Ptr() + kRIDoAt), inner.Ptr() + inner.Avail(),
                 version);
}

// The adapter drops the middle argument, for which the callback's NewFromFlat has no parameter.
TDRefnumKindClass const kCallback = RIDoRefnumKindClass<TDCallbackRefnumImp>(
    [](TDIter flat, uint32_t, uint32_t version) { return TDCallbackRefnumImp::NewFromFlat(flat, version); },
    [](int32_t) { return TDCallbackRefnumImp::Default(); });
TDRefnumKindClass const kEventReg = RIDoRefnumKindClass<TDEventRegRefnumImp>(
    RefnumOfFlat<TDEventRegRefnumImp>, [](int32_t) { return TDEventRegRefnumImp::Default(); });

}  // namespace

TDCallbackRefnumImp::TDCallbackRefnumImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
    : TDRefnumImp(TDOMIdImpPtr(new (std::nothrow) TDIOOMIdImp(kRefnumKind, kIOClass)), name, typedefAttr) {}

TDCallbackRefnumImp::TDCallbackRefnumImp(TDIter flat, ZBContext*, uint32_t version) : TDRefnumImp(flat, version) {
    // A null identity is stored as it is; it marks a descriptor whose identity did not build.
    SetRIDo(FlatRIDo(flat, version, TDIOOMIdImp::NewFromFlat));
}

TDImpPtr TDCallbackRefnumImp::NewFromFlat(TDIter flat, uint32_t version) {
    return NewFlatRefnumOfKind<TDCallbackRefnumImp>(kRefnumKind, flat, nullptr, version);
}

TDImpPtr TDCallbackRefnumImp::Default() {
    // The result is private and may be null without memory; interning is left to the read-only
    // handles.
    return TDImpPtr(new (std::nothrow) TDCallbackRefnumImp(gNullNameImpPtr, gNullTypedefImpPtr));
}

int32_t TDCallbackRefnumImp::RefnumCmpTD(TDRefnumImp const* other, int32_t options) const {
    return CmpRefnumRIDos(GetRIDo(), other, options);
}

TDEventRegRefnumImp::TDEventRegRefnumImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
    : TDRefnumImp(TDEventRegRIDoKind::New(), name, typedefAttr) {}

TDEventRegRefnumImp::TDEventRegRefnumImp(TDIter flat, ZBContext*, uint32_t version) : TDRefnumImp(flat, version) {
    SetRIDo(FlatRIDo(flat, version, TDEventRegRIDoImp::NewFromFlat));
}

TDImpPtr TDEventRegRefnumImp::NewFromFlat(TDIter flat, ZBContext* context, uint32_t version) {
    return NewFlatRefnumOfKind<TDEventRegRefnumImp>(kRefnumKind, flat, context, version);
}

TDImpPtr TDEventRegRefnumImp::Default() {
    return TDImpPtr(new (std::nothrow) TDEventRegRefnumImp(gNullNameImpPtr, gNullTypedefImpPtr));
}

MgErr TDEventRegRefnumImp::FlattenTDForSaving(TDDataWriter* writer, int32_t* index) const {
    // A refnum without an identity goes straight to its own record. An error from the identity
    // stops the saving before that record is written.
    if (TDOMIdImpPtr const rido = GetRIDo()) {
        if (MgErr err = rido->FlattenRIDoForSaving(writer))
            return err;
    }
    // The call names TDImp itself, so an override in the direct base TDRefnumImp would not run.
    return TDImp::FlattenTDForSaving(writer, index);
}

int32_t TDEventRegRefnumImp::RefnumCmpTD(TDRefnumImp const* other, int32_t options) const {
    TDOMIdImpPtr const mine = GetRIDo();
    TDOMIdImpPtr const theirs = other ? other->GetRIDo() : TDOMIdImpPtr();
    // A null refnum and one without an identity give the same result, so callers cannot tell them
    // apart.
    if (!mine || !theirs)
        return kRIDoCmpNoRIDo;
    // Two refnums that share one identity object, as interned ones can, are equal without
    // comparing their events.
    if (mine == theirs)
        return 0;
    // Only the bit 0x2 is tested: options 0x3 choose RIDoCmpFlags8, options 0x1 the plain
    // comparison.
    return options & kCmpFlags8Option ? mine->RIDoCmpFlags8(theirs.get()) : mine->RIDoCmp(theirs.get());
}

void RegisterTDEventRefnumKinds() {
    RegisterTDEventRegRIDoKind();
    AddTypeDictionaryPurge(PurgeEventRegRIDoInfoDictionary);
    // The tables are handed over by address, so they must stay at namespace scope and outlive the
    // call.
    RegisterTDRefnumKind(TDCallbackRefnumImp::kRefnumKind, &kCallback);
    RegisterTDRefnumKind(TDEventRegRefnumImp::kRefnumKind, &kEventReg);
}
