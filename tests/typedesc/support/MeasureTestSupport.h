// The variant, measurement-data and OLE-variant layers installed as the
// engine installs them at start-up, flat forms of measurement data, and the
// reading of flattened data in either byte order.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/DataTDServices.h"
#include "data/measure/MDTRegistry.h"
#include "data/variant/ZbVariant.h"
#include "manager/memory/InputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "ole/OleVariant.h"
#include "support/HookSlotsRestored.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/support/MeasureFlatForms.h"

// The layers above the descriptors, with the measurement-data classes,
// installed while the fixture runs; the classes go and the services as they
// were come back afterwards.
class LayersInstalled : public testing::Test {
protected:
    // The hooks as the test found them, put back after it.
    HookSlotsRestored const m_hooks;

    void SetUp() override {
        m_saved = GetTDServices();
        InstallDataTDServices();
        InstallOleTDServices();
        ASSERT_EQ(InitMDTClasses(), mgNoErr);
    }
    void TearDown() override {
        DisposeMDTClasses();
        GetTDServices() = m_saved;
    }

private:
    TDServices m_saved;
};


// A reader of flattened variants that takes four bytes a variant and makes
// one for each nonzero word.
inline MgErr FakeUnflatten(BinDataReader* reader, ZbVariant** slot) {
    uint32_t const word = reader->ReadU32();
    if (reader->GetError())
        return reader->GetError();
    if (slot)
        *slot = word ? new ZbVariant : nullptr;
    return mgNoErr;
}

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

// Each data operation, the queries of waveforms and the reading of the
// flattened bytes at the current and at old versions, on a datum of
// exactly the descriptor's size, which the sanitizers watch; the bytes the
// reading at the current version consumed.
inline int32_t EveryOperationWithin(TDR const& td, Bytes const& flattened) {
    auto const size = static_cast<size_t>(td.DataSizeCore(0));
    std::vector<uint8_t> datum(size, 0x33);
    std::vector<uint8_t> other(size, 0x44);
    TDImp const* const imp = td.GetTDImpPtr().get();
    imp->InflateDefData(datum.data(), 0);
    imp->InflateDefData(datum.data(), 1);
    // A copy reads its source's handles: the source must be a datum.
    imp->InflateDefData(other.data(), 0);
    imp->ResetToDefaultData(datum.data());
    imp->CopyData(other.data(), datum.data(), 0, nullptr);
    imp->CopyDataConvertCore(imp, other.data(), datum.data(), 0);
    double number = 0;
    imp->CopyDataConvertCore(FromFlat(flat::Num(0x0A)).GetTDImpPtr().get(), datum.data(), &number, 0);
    DataRead const r = ReadData(td, flattened, kFlatTDCurrentVersion, 1, datum.data());
    ReadData(td, flattened, 0x07004034, 1, datum.data());
    ReadData(td, flattened, 0x07004033, 1, datum.data());
    imp->CopyDataConvertCore(FromFlat(flat::Num(0x0A)).GetTDImpPtr().get(), datum.data(), &number, 0);
    imp->DoesWaveformHaveTimestamp();
    imp->ShrinkData(datum.data(), datum.data() + 4 * size, 0);
    imp->DeflateData(datum.data(), datum.data() + size, 0);
    imp->DeflateData(other.data(), other.data() + size, 0);
    return r.consumed;
}
