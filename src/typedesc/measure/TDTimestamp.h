// The timestamp (measurement data of flavor 6): an ATime128, whole seconds
// then the fraction, in native order, over a carried cluster of four Int32
// (16 bytes, aligned as an Int32), flattened as one big-endian 128-bit
// number. Its own reading and release apply to that layout only; over
// another carried cluster the cluster's operations run.
#pragma once

#include <cstdint>

#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/measure/TDMeasureData.h"
#include "typedesc/measure/TDMeasureFlavor.h"

class TDTimestampImp final : public TDMeasureDataImp {
public:
    // The bytes of one value, flattened and in memory.
    static constexpr int32_t kValueSize = 16;
    static constexpr int16_t kKindFlavor = kTimestampFlavor;

    static bool AcceptsFlat(TDIter inner) {
        return FlatTDCode(inner) == kCode && GetMDTFlavor(inner) == kTimestampFlavor;
    }

    // The carried cluster of the builder.
    TDTimestampImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr);
    // The carried cluster of the flat form.
    TDTimestampImp(TDIter flat, uint32_t version) : TDMeasureDataImp(flat, 0, version) {}

    TDImpPtr NewInstance() const override;
    // Nothing to release in the built layout.
    int32_t DeflateData(void* data, void* end, int32_t mode) const override;
    // One 16-byte value a datum; data of version 0x07004034 or older hold
    // one value whatever the count.
    int32_t ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const override;
    bool IsTimestamp() const override { return true; }

    // A new private cluster of four Int32 without names.
    TDImpPtr MakeClusterTD();
    // Whether the carried cluster is laid out as the builder's: four Int32 in
    // 16 bytes (names and typedefs aside).
    bool HasBuiltLayout() const;
};
