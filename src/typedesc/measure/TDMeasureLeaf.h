// What every measurement-data kind of one flavor shares: its flat forms are
// those of its flavor, its own constructor gives the cluster its builder
// makes, and a new instance is an unnamed descriptor of the kind.
#pragma once

#include <cstdint>
#include <new>

#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/measure/TDMeasureData.h"
#include "typedesc/measure/TDMeasureFlavor.h"

template <class Leaf, int16_t kFlavor, class Base = TDMeasureDataImp>
class TDMeasureLeaf : public Base {
public:
    static constexpr int16_t kKindFlavor = kFlavor;

    static bool AcceptsFlat(TDIter inner) {
        return FlatTDCode(inner) == TDMeasureDataImp::kCode && GetMDTFlavor(inner) == kFlavor;
    }

    TDImpPtr NewInstance() const override {
        return TDImpPtr(new (std::nothrow) Leaf(gNullNameImpPtr, gNullTypedefImpPtr));
    }

protected:
    // The carried cluster the kind's builder made.
    TDMeasureLeaf(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr, TDImpPtr const& cluster)
        : Base(kFlavor, name, typedefAttr) {
        this->SetClusterTD(cluster);
    }
    // The carried cluster of the flat form, as it stands.
    TDMeasureLeaf(TDIter flat, uint32_t version) : Base(flat, 0, version) {}
};
