// What the targets of the binary flattened-data reader share: the start of
// the data layer and the version words the first input byte chooses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "data/DataTDServices.h"
#include "data/core/DataBuiltInTDs.h"
#include "data/flatten/ZBDataReader.h"
#include "data/mutation/TypeMutation.h"
#include "manager/memory/InputBuf.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/measure/TDWaveformHandles.h"
#include "typedesc/numeric/TDFloatingHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/scalar/TDScalarHandles.h"
#include "typedesc/string/TDStringHandles.h"

// The versions whose forms differ: the current one, the last of the old
// descriptor form, the one the length form of variants is read at, and
// the last of word Booleans.
inline constexpr uint32_t kReaderVersions[4] = {0x08208002, 0x08002183, 0x07108001, 0x04502003};

inline TDR FuzzArrayOf(std::vector<int32_t> const& dims, TDR const& elt) {
    TDWArray w(static_cast<int32_t>(dims.size()), elt);
    for (size_t i = 0; i < dims.size(); ++i)
        w.SetDimSize(static_cast<uint32_t>(i), dims[i]);
    return TDRArray(w);
}

inline TDR FuzzClusterOf(std::vector<TDR> const& elts) {
    TDWCluster w;
    for (TDR const& e : elts)
        w.AppendEltTD(e);
    return TDRCluster(w);
}

// The descriptors the data target reads: arrays of strings, nested
// clusters, paths, measurement data, Boolean arrays (packed at old
// versions), a fixed array, variants in a cluster and in nested arrays;
// then fixed arrays whose preallocated blocks the stream's shapes may not
// fit: of Booleans and of strings in two dimensions, and of clusters.
inline std::vector<TDR> const& FuzzedDescriptors() {
    static std::vector<TDR> const set = [] {
        TDR const inner = FuzzClusterOf({TDRInt32(), TDRString(), FuzzArrayOf({-1}, TDRFloat64())});
        TDR const variant = DataBuiltInTD(kBuiltInVariant);
        return std::vector<TDR>{
            FuzzArrayOf({-1}, TDRString()),
            FuzzClusterOf({TDRBoolean(), inner, FuzzArrayOf({-1}, inner)}),
            FuzzArrayOf({-1, -1}, TDRPath()),
            TDRDigitalWaveform(),
            FuzzArrayOf({-1, -1}, TDRBoolean()),
            FuzzArrayOf({int32_t(0x80000003)}, TDRInt32()),
            FuzzClusterOf({variant, FuzzArrayOf({4}, TDRString())}),
            FuzzArrayOf({-1}, FuzzArrayOf({-1}, variant)),
            FuzzArrayOf({int32_t(0x80000002), int32_t(0x80000003)}, TDRBoolean()),
            FuzzArrayOf({int32_t(0x80000002), int32_t(0x80000002)}, TDRString()),
            FuzzArrayOf({int32_t(0x80000004)}, FuzzClusterOf({TDRInt16(), TDRBoolean()})),
        };
    }();
    return set;
}

// The descriptor a selector byte picks: its low three bits, and bit 7 for
// the second eight.
inline TDR const& FuzzedDescriptor(uint8_t selector) {
    std::vector<TDR> const& set = FuzzedDescriptors();
    return set[((selector & 7u) | ((selector >> 4) & 8u)) % set.size()];
}

// The selector bits of the descriptor at index.
inline uint8_t FuzzedDescriptorBits(size_t index) {
    return static_cast<uint8_t>((index & 7) | ((index & 8) << 4));
}

inline int StartDataReaderTarget() {
    if (int const failed = StartTypeDescTarget())
        return failed;
    InstallDataTDServices();
    InstallTypeMutationServices();
    return 0;
}

// A reader over the input after its selector byte; it may take no byte it
// was not given.
class FuzzReader {
public:
    FuzzReader(uint8_t const* data, size_t size, uint32_t version, Endianizer const& order, uint32_t flags = 0)
        : m_size(static_cast<uint32_t>(size)),
          m_input(data, m_size),
          m_reader(&m_input, version, nullptr, flags, order) {}
    ~FuzzReader() { Check(m_input.GetBytesRead() <= m_size); }
    FuzzReader(FuzzReader const&) = delete;
    FuzzReader& operator=(FuzzReader const&) = delete;

    ZBDataReader& operator*() { return m_reader; }
    ZBDataReader* operator->() { return &m_reader; }

private:
    uint32_t m_size;
    MemInputBuf m_input;
    ZBDataReader m_reader;
};
