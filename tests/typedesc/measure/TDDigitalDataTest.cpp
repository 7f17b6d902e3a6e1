// The digital table, the digital waveform and the dynamic data: their flat
// forms, clusters, predicates and handles, and the conversion of a digital
// table, which has no sample array.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CapturedReports.h"
#include "typedesc/measure/TDWaveformHandles.h"
#include "typedesc/support/MeasureTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

class TDDigitalDataTest : public LayersInstalled {};

TDImp const* Carried(TDR const& td) {
    return TDRMeasureData(td.GetTDImpPtr(), 1).GetClusterTD().GetTDImpPtr().get();
}

// The handle H of the flat descriptor.
template <class H>
H Of(Bytes b) {
    return H(TDIter(b.data(), uint32_t(b.size())), kFlatTDCurrentVersion);
}

Bytes const kDigitalTable = MeasureData(7, DigitalTableCluster());
Bytes const kDigitalWaveform = DigitalWaveform();
Bytes const kDynamicData = DynamicData();

TEST_F(TDDigitalDataTest, FlatForms) {
    EXPECT_EQ(kDigitalTable.size(), 62u);
    EXPECT_EQ(kDigitalWaveform.size(), 182u);
    EXPECT_EQ(kDynamicData.size(), 156u);
    EXPECT_EQ(FlatOf(TDRDigitalTable()), kDigitalTable);
    EXPECT_EQ(FlatOf(TDRDigitalWaveform()), kDigitalWaveform);
    EXPECT_EQ(FlatOf(TDRRapidelDynamic()), kDynamicData);
    EXPECT_EQ(FromFlat(kDigitalTable), TDRDigitalTable());
    EXPECT_EQ(FromFlat(kDigitalWaveform).GetTDImpPtr(), TDRDigitalWaveform().GetTDImpPtr());
    EXPECT_EQ(FromFlat(kDynamicData).GetTDImpPtr(), TDRRapidelDynamic().GetTDImpPtr());
}

TEST_F(TDDigitalDataTest, ClustersAndPredicates) {
    TDRDigitalWaveform const digital;
    TDImp const* const cluster = Carried(digital);
    ASSERT_NE(cluster, nullptr);
    TDImp const* const y = cluster->GetEltTDImpAt(2);
    EXPECT_TRUE(y->IsDigitalTable());
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(y->GetName() + 1), y->GetName()[0]), "Y");
    TDImp const* const t0 = cluster->GetEltTDImpAt(0);
    EXPECT_TRUE(t0->IsTimestamp());
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(t0->GetName() + 1), t0->GetName()[0]), "t0");
    struct Case {
        TDR td;
        bool table, waveform, dynamic, any, timestamp;
    } const cases[] = {
        {TDRDigitalTable(), true, false, false, true, false},
        {digital, false, true, false, true, true},
        {TDRRapidelDynamic(), false, false, true, false, true},
    };
    for (Case const& c : cases) {
        TDImp const* const imp = c.td.GetTDImpPtr().get();
        EXPECT_EQ(imp->IsDigitalTable(), c.table) << imp->GetFlavor();
        EXPECT_EQ(imp->IsDigitalWaveform(), c.waveform) << imp->GetFlavor();
        EXPECT_EQ(imp->IsRapidelDynamic(), c.dynamic) << imp->GetFlavor();
        EXPECT_EQ(imp->IsAnyWaveform(), c.any) << imp->GetFlavor();
        EXPECT_EQ(imp->DoesWaveformHaveTimestamp(), c.timestamp ? 1 : 0) << imp->GetFlavor();
        EXPECT_TRUE(imp->IsMDT());
        EXPECT_FALSE(imp->IsAnalogWaveform());
    }
    // The dynamic data: one 1-D array of Float64 waveforms.
    TDImp const* const dynamic = Carried(TDRRapidelDynamic());
    ASSERT_EQ(dynamic->GetNumElts(), 1);
    EXPECT_TRUE(dynamic->GetEltTDImpAt(0)->IsArrayFloat64Wfms());
    EXPECT_EQ(TDR(TDImpPtr(dynamic->GetEltTDImpAt(0)->GetEltTDImp()), 1), TDRFloat64Waveform());
}

TEST_F(TDDigitalDataTest, Handles) {
    EXPECT_TRUE(Of<TDRDigitalTable>(kDigitalWaveform).IsEmpty());
    EXPECT_TRUE(Of<TDRDigitalWaveform>(kDigitalTable).IsEmpty());
    EXPECT_TRUE(Of<TDRRapidelDynamic>(FullWaveform(3, Num(0x0A))).IsEmpty());
    EXPECT_FALSE(Of<TDRRapidelDynamic>(Typedef(kDynamicData, 0, "d.ctl")).IsEmpty());
    EXPECT_TRUE(TDRDigitalTable(TDRDigitalWaveform().GetTDImpPtr(), 1).IsEmpty());
    EXPECT_FALSE(TDRDigitalWaveform(TDRDigitalWaveform().GetTDImpPtr(), 1).IsEmpty());
    EXPECT_NE(TDWDigitalTable().GetTDImpPtr(), TDWDigitalTable().GetTDImpPtr());
    EXPECT_EQ(TDR(TDWRapidelDynamic().CheckIn()), TDRRapidelDynamic());
    // The digital waveform's "Y": the interned table, or a new copy each time.
    TDRMeasureData const shared(TDRDigitalWaveform().GetTDImpPtr(), 1);
    EXPECT_EQ(shared.GetWaveformWave().GetTDImpPtr(), shared.GetWaveformWave().GetTDImpPtr());
    EXPECT_EQ(shared.GetWaveformWave().GetTDImpPtr().get(), Carried(TDRDigitalWaveform())->GetEltTDImpAt(2));
    TDWMeasureData const mine(TDWDigitalWaveform().GetTDImpPtr(), 1);
    ASSERT_FALSE(mine.GetWaveformWave().IsEmpty());
    EXPECT_NE(mine.GetWaveformWave().GetTDImpPtr(), mine.GetWaveformWave().GetTDImpPtr());
    EXPECT_TRUE(mine.GetWaveformWave().GetTDImpPtr()->IsDigitalTable());
    EXPECT_TRUE(TDRMeasureData(TDRDigitalTable().GetTDImpPtr(), 1).GetWaveformWave().IsEmpty());
}

TEST_F(TDDigitalDataTest, DigitalTableIntoANumberIsRefused) {
    TDRDigitalTable const table;
    std::vector<uint8_t> datum(static_cast<size_t>(table.DataSizeCore(0)), 0);
    double out = 99.0;
    CapturedReports reports;
    EXPECT_EQ(table.CopyDataConvert(FromFlat(Num(0x0A)), datum.data(), &out, 0), mgArgErr);
    EXPECT_EQ(reports.last().text, "CopyDataConvert tcDst=0xa, tcSrc=0x54");
    EXPECT_EQ(out, 99.0);
    EXPECT_EQ(MeasureDataCmpTD(FromFlat(Num(0x0A)).GetTDImpPtr().get(), table.GetTDImpPtr().get(), 0), 0x100);
}

}  // namespace ZB_FILE_LOCAL
