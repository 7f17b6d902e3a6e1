// The variant, measurement-data and OLE-variant layers installed as the
// engine installs them at start-up, flat forms of measurement data, and the
// reading of flattened data in either byte order.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/DataTDServices.h"
#include "manager/memory/InputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "ole/OleVariant.h"
#include "typedesc/core/TDDataReader.h"
#include "typedesc/core/TDServices.h"
#include "typedesc/support/FlatTestSupport.h"

// The layers above the descriptors installed while the fixture runs; the
// services as they were come back afterwards.
class LayersInstalled : public testing::Test {
protected:
    void SetUp() override {
        m_saved = GetTDServices();
        InstallDataTDServices();
        InstallOleTDServices();
    }
    void TearDown() override { GetTDServices() = m_saved; }

private:
    TDServices m_saved;
};

namespace flat {

// The carried cluster of the timestamp: four Int32.
inline Bytes TimestampCluster() {
    return Cluster({I32(), I32(), I32(), I32()});
}

inline Bytes Timestamp() {
    return MeasureData(6, TimestampCluster());
}

// A waveform of the flavor: t0, dt, "Y" of the samples and then the rest.
inline Bytes Waveform(int16_t flavor, Bytes const& sample, std::vector<Bytes> const& rest = {}) {
    std::vector<Bytes> elts = {Named(Timestamp(), "t0"), Named(Num(0x0A), "dt"), Named(Array({-1}, sample), "Y")};
    elts.insert(elts.end(), rest.begin(), rest.end());
    return MeasureData(flavor, Cluster(elts));
}

}  // namespace flat

struct DataRead {
    int32_t consumed = 0;
    int32_t err = 0;
};

// One ReadData of count data of the type from the bytes, at the version, in
// the byte order; err starts at the given value.
inline DataRead ReadData(TDR const& td, Bytes const& in, uint32_t version, int32_t count, void* data,
                         Endianizer const& order = kBigEndianizer, int32_t err = 0) {
    MemInputBuf buf(in.data(), static_cast<uint32_t>(in.size()));
    TDDataReader reader(&buf, version, order);
    DataRead r;
    r.err = err;
    r.consumed = td.GetTDImpPtr()->ReadData(&reader, data, count, &r.err);
    return r;
}
