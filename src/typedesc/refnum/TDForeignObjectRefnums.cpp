/*
 * Builds, reads and compares the refnum descriptors of .NET and automation objects. A descriptor
 * made from parts gets a new identity, while one read from flat data lets the base read its
 * attributes and then takes the identity found behind the typedef wrappers. Comparison and class
 * information go through that identity, so both first check that there is one. Registration hands
 * out the two kind records by address, so they need static storage, and it also enters the two
 * identity kinds.
 */
#include "typedesc/refnum/TDForeignObjectRefnums.h"

#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/refnum/TDOMIdKinds.h"
#include "typedesc/refnum/TDRefnumKinds.h"

namespace {

constexpr uint32_t kRIDoAt = 4;
// Either bit is enough, since the test is for a nonzero result: options 0x8 and 0x100 both pass.
constexpr int32_t kCmpAnyDotNet = 0x108;
constexpr int32_t kCmpRelaxed = 0x2000;

// The identity of the flat identity at 4 behind the wrappers.
TDOMIdImpPtr FlatRIDoOf(TDIter flat, ZBContext* context, uint32_t version) {
    TDIter const inner = SkipTypedefWrappers(FlatTDWhole(flat));
    // The identity begins with a two-byte kind word at 4, so 5 bytes left give null, while 6 go on
    // to NewRIDoFromFlat, which gets the end of the data as its limit.
    if (!inner || inner.Avail() < kRIDoAt + 2)
        return TDOMIdImpPtr();
    return NewRIDoFromFlat(reinterpret_cast<unsigned short const*>(inner.Ptr() + kRIDoAt),
                           inner.Ptr() + inner.Avail(), context, version);
}

TDRefnumKindClass const kDotNetRefnum =
    RIDoRefnumKindClass<TDDotNetRefnumImp>(RefnumOfFlat<TDDotNetRefnumImp>, [](int32_t) { return TDDotNetRefnumImp::Blank(); });
TDRefnumKindClass const kAutoRefnum =
    RIDoRefnumKindClass<TDAutoRefnumImp>(RefnumOfFlat<TDAutoRefnumImp>, [](int32_t) { return TDAutoRefnumImp::Blank(); });

}  // namespace

TDDotNetRefnumImp::TDDotNetRefnumImp(DNAssemblyName const* assembly, char const* typeName, TDNameImpPtr const& name,
                                     TDTypedefImpPtr const& typedefAttr)
    : TDRefnumImp(TDOMIdImpPtr(new (std::nothrow) TDDotNetRIDoImp(assembly, typeName)), name, typedefAttr) {}

TDDotNetRefnumImp::TDDotNetRefnumImp(TDIter flat, ZBContext* context, uint32_t version)
    : TDRefnumImp(flat, version) {
    if (TDOMIdImpPtr const rido = FlatRIDoOf(flat, context, version))
        SetRIDo(rido);
}

TDImpPtr TDDotNetRefnumImp::Blank() {
    // Unless memory runs out, the null assembly and type name still make an identity, only one
    // without type information, so a blank descriptor does not compare as one whose identity is
    // missing.
    return TDImpPtr(new (std::nothrow) TDDotNetRefnumImp(nullptr, nullptr, gNullNameImpPtr, gNullTypedefImpPtr));
}

TDImpPtr TDDotNetRefnumImp::NewInstance() const {
    return Blank();
}

int32_t TDDotNetRefnumImp::RefnumCmpTD(TDRefnumImp const* other, int32_t options) const {
    TDOMIdImpPtr const mine = GetRIDo();
    TDOMIdImpPtr const theirs = other ? other->GetRIDo() : TDOMIdImpPtr();
    // This comes before the options are looked at, so a missing identity is reported even when any
    // .NET refnum would do.
    if (!mine || !theirs)
        return kRIDoCmpNoRIDo;
    if (other->IsDotNetRef() && (options & kCmpAnyDotNet))
        return 0;
    if (mine == theirs)
        return 0;
    return mine->RIDoCmpForRefnum(theirs.get(), (options & kCmpRelaxed) ? 1 : 0);
}

int32_t TDDotNetRefnumImp::GetRIDoInfo() const {
    TDOMIdImpPtr const rido = GetRIDo();
    // The constructor that takes a ready identity does not check its kind, so the cast needs this
    // test first.
    return rido && rido->IsDotNetRIDo() && static_cast<TDDotNetRIDoImp const*>(rido.get())->HasTypeInfo() ? 1 : 0;
}

TDAutoRefnumImp::TDAutoRefnumImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
    : TDRefnumImp(TDOMIdImpPtr(new (std::nothrow) TDAutoRIDoImp), name, typedefAttr) {}

TDAutoRefnumImp::TDAutoRefnumImp(int32_t hasGUIDs, _TDGUID const& a, _TDGUID const& b, _TDGUID const& c,
                                 int32_t aux1, int32_t aux2, TDNameImpPtr const& name,
                                 TDTypedefImpPtr const& typedefAttr)
    : TDRefnumImp(TDAutoRIDoKind::New(hasGUIDs, a, b, c, aux1, aux2), name, typedefAttr) {}

TDAutoRefnumImp::TDAutoRefnumImp(TDIter flat, ZBContext* context, uint32_t version) : TDRefnumImp(flat, version) {
    if (TDOMIdImpPtr const rido = FlatRIDoOf(flat, context, version))
        SetRIDo(rido);
}

TDImpPtr TDAutoRefnumImp::Blank() {
    return TDImpPtr(new (std::nothrow) TDAutoRefnumImp(gNullNameImpPtr, gNullTypedefImpPtr));
}

TDImpPtr TDAutoRefnumImp::NewInstance() const {
    return Blank();
}

int32_t TDAutoRefnumImp::RefnumCmpTD(TDRefnumImp const* other, int32_t) const {
    TDOMIdImpPtr const mine = GetRIDo();
    TDOMIdImpPtr const theirs = other ? other->GetRIDo() : TDOMIdImpPtr();
    if (!mine || !theirs)
        return kRIDoCmpNoRIDo;
    return mine == theirs ? 0 : mine->RIDoCmp(theirs.get());
}

int32_t TDAutoRefnumImp::GetRIDoInfo() const {
    TDOMIdImpPtr const rido = GetRIDo();
    return rido && rido->IsAutoRIDo() ? static_cast<TDAutoRIDoImp const*>(rido.get())->GetHasGUIDs() : 0;
}

void RegisterTDForeignObjectRefnumKinds() {
    RegisterTDAutoRIDoKind();
    RegisterTDDotNetRIDoKind();
    RegisterTDRefnumKind(kAutoRIDoKind, &kAutoRefnum);
    RegisterTDRefnumKind(kDotNetRIDoKind, &kDotNetRefnum);
}
