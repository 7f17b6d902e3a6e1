/*
 * Gives a simple refnum descriptor its basic identity, made from a given kind or read from the
 * kind word of a flat descriptor.
 */
#include "typedesc/refnum/TDSimpleRefnum.h"

#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/refnum/TDBasicRIDo.h"

namespace {

constexpr uint32_t kRIDoAt = 4;

}  // namespace

TDSimpleRefnumImp::TDSimpleRefnumImp(RIDoKind kind, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
    : TDRefnumImp(TDOMIdImpPtr(new (std::nothrow) TDBasicRIDoImp(kind)), name, typedefAttr) {}

TDSimpleRefnumImp::TDSimpleRefnumImp(TDIter flat, uint32_t version) : TDRefnumImp(flat, version) {
    TDIter const inner = SkipTypedefWrappers(flat);
    // With fewer than six bytes the identity stays empty, which the flat builder of
    // SimpleRefnumKindClass turns into a null descriptor.
    if (inner && inner.Avail() >= kRIDoAt + 2)
        SetRIDo(TDOMIdImpPtr(
            new (std::nothrow) TDBasicRIDoImp(reinterpret_cast<unsigned short const*>(inner.Ptr() + kRIDoAt), version)));
}

TDSimpleRefnumImp::~TDSimpleRefnumImp() = default;
