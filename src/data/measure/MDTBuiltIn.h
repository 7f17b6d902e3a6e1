// The measurement-data classes: one per flavor of measurement data, which
// answers type questions about the flavor and gives its default value,
// default test and copies. Every operation on a datum is handed the carried
// cluster of the datum's descriptor, which lays the datum out: the class's
// own steps run when that cluster has the layout of the flavor's own
// cluster; otherwise the carried cluster's generic operation runs, and
// field-wise steps touch only fields at the same position with the same type.
#pragma once

#include <cstdint>

#include "data/core/TDParts.h"
#include "manager/report/MgErr.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/core/descriptor/TD.h"
#include "typedesc/core/descriptor/TDHandles.h"

class MDTBuiltIn {
public:
    MDTBuiltIn(int32_t flavor, TDR const& type, TDRArray const& array, char const* tag);
    virtual ~MDTBuiltIn() = default;
    MDTBuiltIn(MDTBuiltIn const&) = delete;
    MDTBuiltIn& operator=(MDTBuiltIn const&) = delete;

    int32_t Flavor() const { return m_flavor; }
    int32_t GetFlavor() const { return m_flavor; }
    char const* GetTag() const { return m_tag; }
    char const* GetName() const { return m_tag; }
    TDR const& GetTDR() const { return m_type; }
    TDRArray const& GetTDRArray() const { return m_array; }
    TDRCluster const& GetMDTCluster() const { return m_cluster; }

    // The default value into data laid out by carried: the carried
    // cluster's default data (mode 0: data uninitialised).
    virtual MgErr InflateDefMeasureData(unsigned char* data, int32_t mode, TDR const& carried) const;
    // 1 when the datum laid out by carried is the flavor's default value.
    virtual int32_t IsDefaultMeasureData(void const* data, TDR const& carried) const;
    // 1; the carried cluster's shape when it is laid out otherwise.
    virtual int32_t DataShape(ShapeType shape, TDR const& carried) const;
    virtual int32_t ContainsUnordered() const { return 1; }
    virtual int32_t IsDynamicWireKind() const { return 1; }
    virtual int32_t CanBeBDConstant() const { return 1; }
    virtual int32_t CanBeFPControl() const { return 1; }
    virtual int32_t ScalarTDSize() const { return 0; }
    virtual int32_t IsDefinedUnit() const { return 1; }
    virtual int32_t FlatSize() const { return 0; }
    virtual int32_t ShrinkData() const { return 0; }
    // The flavor's display name (a Pascal string, 256 bytes) from the
    // engine's resource file; empty without it.
    void TypeName(unsigned char* name) const;
    // Whether field i is hidden from the user.
    virtual bool IsPrivateField(int32_t) const { return false; }
    // The sample array "Y" and its element type; null descriptors here.
    virtual TDR GetWaveformWaveTD() const { return TDR(); }
    virtual TDR GetYArrayType() const { return TDR(); }
    // Copies a datum of the class from, laid out by srcCarried, into one of
    // this class laid out by dstCarried.
    virtual MgErr CopyFromMDT(MDTBuiltIn const* from, unsigned char const* src, unsigned char* dst, int32_t flags,
                              TDR const& srcCarried, TDR const& dstCarried) const;

protected:
    // Whether carried lays data out as the flavor's own cluster.
    bool HasOwnLayout(TDR const& carried) const;
    // The offset in a datum laid out by carried of field i when it has the
    // type of the own cluster's field i; -1 otherwise.
    int32_t SharedFieldOffset(TDR const& carried, int32_t i) const;

private:
    int32_t m_flavor;
    TDR m_type;
    TDRArray m_array;
    TDRCluster m_cluster;
    char const* m_tag;
};

// Waveforms: the default has dt 1.0; the default test goes field by field.
class MDTWaveform : public MDTBuiltIn {
public:
    using MDTBuiltIn::MDTBuiltIn;
    MgErr InflateDefMeasureData(unsigned char* data, int32_t mode, TDR const& carried) const override;
    int32_t IsDefaultMeasureData(void const* data, TDR const& carried) const override;
    TDR GetWaveformWaveTD() const override;
    TDR GetYArrayType() const override;
};

class MDTAnalogWaveform final : public MDTWaveform {
public:
    using MDTWaveform::MDTWaveform;
    bool IsPrivateField(int32_t i) const override { return i == 3; }
};

class MDTTimestamp final : public MDTBuiltIn {
public:
    using MDTBuiltIn::MDTBuiltIn;
    int32_t DataShape(ShapeType shape, TDR const& carried) const override;
    int32_t ContainsUnordered() const override { return 0; }
};

class MDTDigitalTable final : public MDTBuiltIn {
public:
    using MDTBuiltIn::MDTBuiltIn;
    MgErr CopyFromMDT(MDTBuiltIn const* from, unsigned char const* src, unsigned char* dst, int32_t flags,
                      TDR const& srcCarried, TDR const& dstCarried) const override;
};

class MDTDigitalWaveform final : public MDTBuiltIn {
public:
    using MDTBuiltIn::MDTBuiltIn;
    bool IsPrivateField(int32_t i) const override { return i == 3; }
    TDR GetWaveformWaveTD() const override;
    MgErr CopyFromMDT(MDTBuiltIn const* from, unsigned char const* src, unsigned char* dst, int32_t flags,
                      TDR const& srcCarried, TDR const& dstCarried) const override;
};

class MDTRapidelDynamic final : public MDTBuiltIn {
public:
    using MDTBuiltIn::MDTBuiltIn;
};

// Whether two descriptors lay data out alike (names and typedefs aside).
bool SameDataLayout(TDR const& a, TDR const& b);
