// The dynamic data of the configurable nodes (flavor 9): a cluster of one
// 1-D array of Float64 waveforms, into which numbers, Booleans and
// waveforms convert (TDMeasureDataCompare.cpp, TDMeasureDataConvert.cpp).
#pragma once

#include <cstdint>

#include "typedesc/measure/TDMeasureLeaf.h"

class TDRapidelDynamicImp final : public TDMeasureLeaf<TDRapidelDynamicImp, kDynamicDataFlavor> {
public:
    TDRapidelDynamicImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDMeasureLeaf(name, typedefAttr, MakeClusterTD()) {}
    TDRapidelDynamicImp(TDIter flat, uint32_t version) : TDMeasureLeaf(flat, version) {}

    bool IsRapidelDynamic() const override { return true; }

    // A new private cluster of one unnamed array of Float64 waveforms.
    static TDImpPtr MakeClusterTD();
};
