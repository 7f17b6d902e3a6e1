// Measurement data (code 0x54): waveforms, timestamps, digital tables and
// waveforms, dynamic data. Every kind is a TDMeasureDataImp of a flavor
// (TDMeasureFlavor.h) with a carried cluster that lays its values out: size,
// alignment, release, shrinking, reset and reading are the carried
// cluster's; default values, shapes, copies and conversions go through the
// flavor's measurement-data class, given the carried cluster. The carried
// cluster of a flat form or an old saved form is taken as it stands, so it
// may lay values out otherwise than the cluster the kind's builder makes.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TD.h"

class MDTBuiltIn;

class TDMeasureDataImp : public TDImp {
public:
    static constexpr TDTypeCode kCode = 0x54;
    static constexpr bool IsOwnCode(TDTypeCode code) { return code == kCode; }

    TDTypeCode GetTypeCode() const override { return kCode; }
    // The base's, 2 for the flavor and the carried cluster's flat form.
    uint32_t GetFlatTDSize(uint32_t options) const override;
    // The base's record and the flavor; the carried cluster is not saved
    // (the saved record, with FlattenTDPartsForSaving and ConstructTD:
    // TDMeasureDataSaved.cpp).
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const override;
    // The base's hash plus the flavor, cached; the carried cluster stays out.
    uint32_t ComputeHash() const override;
    bool IsSameAs(TDImp const& other) const override;
    // The copy gets a private copy, or the interned form, of the carried cluster.
    void MemberCloneOrCheckOut(TDImpPtr& copy) const override;
    void MemberCheckIn(TDImpPtr& copy) const override;
    int32_t UnephemeralizeTD(int32_t queryOnly) override;
    TDIter MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const override;
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    // Saved records of version 0x08006127 or older refer to the carried
    // cluster, which replaces the built one; 42 when there is none then.
    MgErr ConstructTD(TDDataReader* reader) override;
    // The data, through ResetToDefaultData but CopyDataConvertCore (TDMeasureDataOps.cpp).
    int32_t DataSizeCore(int32_t n) const override;
    int32_t GetAlignment(int32_t n) const override;
    MgErr InflateDefData(void* data, int32_t mode) const override;
    int32_t DeflateData(void* data, void* end, int32_t mode) const override;
    int32_t DataShape(ShapeType shape) const override;
    // Within the datum: the end is the nearer of limit and the datum's end.
    int32_t ShrinkData(void* data, void* limit, int32_t mode) const override;
    // The bytes the carried cluster's reading consumed.
    int32_t ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const override;
    MgErr CopyData(void const* src, void* dst, int32_t options, ZBContext* context) const override;
    // Into measurement data through the classes, out of dynamic data through
    // the dynamic-data conversion; otherwise the sample array "Y" (element 2),
    // or for an analog waveform into a number its last sample (TDMeasureDataConvert.cpp).
    MgErr CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const override;
    MgErr ResetToDefaultData(void* data) const override;
    // MeasureDataCmpTD(this, other, options).
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    // This flavor minus the other's.
    int32_t CompareForSorting(TDImp const* other) const override;
    bool IsMDT() const override { return true; }
    int32_t DoesWaveformHaveTimestamp() const override;
    int32_t GetFlavor() const override { return m_flavor; }
    // The waveform kinds' sample array; none here.
    virtual TDImpPtr GetWaveformWave() const { return TDImpPtr(); }

    // The measurement-data class of the flavor; null without one.
    MDTBuiltIn* GetFlavorInfo() const;
    TDImpPtr const& GetClusterTDImp() const { return m_cluster; }
    // A private copy of the carried cluster; empty without one.
    TDImpPtr CloneClusterTD() const;
    void SetClusterTD(TDImpPtr const& cluster);
    // False when the flat form's carried cluster could not be built.
    bool IsWhole() const { return static_cast<bool>(m_cluster); }
    // The reading of the waveforms (TDWaveformReader.cpp): data of the
    // current layout through the carried cluster; data flattened before
    // 0x07004034, whose start time was a Float64 followed later by a "hi res
    // t0" pair, converted into the current layout. The bytes consumed, the
    // same whether the destination is given or null.
    int32_t ReadWaveformData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const;

protected:
    // Without a carried cluster, which the kind's builder then gives.
    TDMeasureDataImp(int16_t flavor, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr);
    // The flavor and the carried cluster of the whole flat descriptor, the
    // cluster built by the factory with mode and version.
    TDMeasureDataImp(TDIter flat, int32_t mode, uint32_t version);

    // Reports "MDT element is missing." when there is no carried cluster.
    bool HasCarriedCluster(int line) const;
    // Element i of the carried cluster: itself for an interned descriptor, a
    // new private copy each time for a private one; null past the elements.
    TDImpPtr CarriedEltTD(int32_t i) const;
    // Whether element 0 of the carried cluster is a timestamp.
    int32_t StartsWithTimestamp() const;

private:
    int16_t m_flavor;
    TDImpPtr m_cluster;
};

// The comparison of two descriptors of which one should be measurement data
// (TDMeasureDataCompare.cpp): 0 the same, 0x100 a mismatch, 0x10 a
// conversion, 1 the typedef bit of CmpTDs.
int32_t MeasureDataCmpTD(TDImp const* a, TDImp const* b, int32_t options);
// Decides for the measurement-data side m against x: nonzero, with *result
// set, when it has decided.
int32_t MeasureDataCmpTDCore(TDImp const* x, TDImp const* m, int32_t options, int32_t* result, int32_t swapped);
