// First elements, carried clusters of measurement and dynamic data, array
// dimensions, and clusters whose elements are named apart.
#include "data/core/TDQueries.h"

#include <gtest/gtest.h>

#include "data/core/DataBuiltInTDs.h"
#include "data/core/TDParts.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "data/support/SignalTypes.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using namespace flat;


class TDQueriesTest : public testing::Test {
protected:
    void SetUp() override { InstallSignalTypes(); }
    DataServicesScope m_services;
    CapturedReports m_reports;
};

TEST_F(TDQueriesTest, FirstElements) {
    struct Case {
        char const* what;
        Bytes td;
        Bytes first;  // empty: none, reported
    } const cases[] = {
        {"cluster", Cluster({Named(I32(), "a"), Bool()}), Named(I32(), "a")},
        {"function", Function({String(), I32()}), String()},
        {"array", Array({-1, -1}, Bool()), Bool()},
        {"repeated block", Desc(0x64, Cat({U16(3), I32()})), I32()},
        {"string", String(), {}},
    };
    for (Case const& c : cases) {
        m_reports.clear();
        TDR out = TD(I32());
        FirstEltTD(&out, TD(c.td));
        EXPECT_EQ(out.IsEmpty() ? Bytes{} : FlatOf(out), c.first) << c.what;
        EXPECT_EQ(m_reports.contains("bad type code"), c.first.empty()) << c.what;
    }
}

TEST_F(TDQueriesTest, ClustersNamedApart) {
    struct Case {
        char const* what;
        Bytes td;
        int32_t named;
    } const cases[] = {
        {"{a, b, a}", Cluster({Named(I32(), "a"), Named(I32(), "b"), Named(I32(), "a")}), 0},
        {"{a, b}", Cluster({Named(I32(), "a"), Named(I32(), "b")}), 1},
        {"{a, unnamed}", Cluster({Named(I32(), "a"), I32()}), 0},
        {"empty", Cluster({}), 1},
        {"names differ in case", Cluster({Named(I32(), "a"), Named(I32(), "A")}), 1},
        {"a nested cluster decides", Cluster({Named(Cluster({Named(I32(), "x")}), "c"), I32()}), 1},
        {"a nested cluster with an unnamed element", Cluster({Named(Cluster({I32()}), "c"), Named(I32(), "d")}), 0},
        {"a nested cluster named like a later element",
         Cluster({Named(Cluster({Named(I32(), "x")}), "c"), Named(I32(), "c")}), 0},
        {"waveform: its carried cluster", MeasureData(3, Cluster({Named(I32(), "t0"), Named(I32(), "dt")})), 1},
    };
    for (Case const& c : cases)
        EXPECT_EQ(ClusterComponentsNamed(TD(c.td)), c.named) << c.what;
    EXPECT_EQ(m_reports.count(), 0u);
    EXPECT_EQ(ClusterComponentsNamed(TD(I32())), 0);
    EXPECT_EQ(m_reports.last().text, "Must have cluster type in ClusterComponentsNamed");
    EXPECT_EQ(m_reports.last().level, kDAbort);
}

TEST_F(TDQueriesTest, ArrayDimensionsAndElements) {
    TDR const array = TD(Array({-1, 7, static_cast<int32_t>(0x80000002u)}, Bool()));
    EXPECT_EQ(ArrayNumDims(array), 3);
    EXPECT_EQ(ArrayDimSize(array, 0), -1);
    EXPECT_EQ(ArrayDimSize(array, 1), 7);
    EXPECT_EQ(ArrayDimSize(array, 2), static_cast<int32_t>(0x80000002u));
    EXPECT_EQ(ArrayDimSize(array, 3), 0);
    TDW const writable(array);
    EXPECT_EQ(ArrayNumDimsW(writable), 3);
    EXPECT_EQ(ArrayDimSizeW(writable, 1), 7);
    TDR const number = TD(I32());
    EXPECT_EQ(ArrayNumDims(number), 0);
    EXPECT_EQ(ArrayDimSize(number, 0), 0);
    TDR out;
    ArrayEltTDOrDefault(&out, array);
    EXPECT_EQ(FlatOf(out), Bool());
    ArrayEltTDOrDefault(&out, number);
    EXPECT_EQ(out, DataBuiltInTD(kBuiltInVoid));
    EXPECT_EQ(DataHoldsHandlesTDR(array) != 0, true);
    EXPECT_EQ(DataHoldsHandlesTDR(number), 0);
}

TEST_F(TDQueriesTest, CarriedClusters) {
    Bytes const carried = Cluster({Named(I32(), "a"), Named(String(), "b")});
    TDR const mdt = TD(MeasureData(3, carried));
    TDR const cluster = TD(Cluster({I32()}));
    TDR out;
    ClusterOfTD(&out, mdt);
    EXPECT_EQ(FlatOf(out), carried);
    MeasureDataCluster(&out, mdt);
    EXPECT_EQ(FlatOf(out), carried);
    ClusterOfTD(&out, cluster);
    EXPECT_EQ(out, cluster);
    MeasureDataCluster(&out, cluster);
    EXPECT_EQ(out, cluster);
    EXPECT_EQ(NumClusterElts(mdt), 2);
    EXPECT_EQ(NumClusterElts(cluster), 1);
}

TEST_F(TDQueriesTest, DynamicData) {
    TDR const dynamic = SignalTypesEntry(kDynamicDataEntry);
    ASSERT_TRUE(dynamic.IsRapidelDynamic());
    TDR out;
    DynamicDataSignalTD(&out, dynamic);
    EXPECT_TRUE(out.IsArray());
    DynamicDataFirstEltTD(&out, dynamic);
    EXPECT_EQ(out.CmpTD(SignalTypesEntry(kSignalArrayEntry), 0), 0);
    WfmFromDynamicType(&out, dynamic);
    EXPECT_EQ(out.CmpTD(SignalTypesEntry(kSignalEntry), 0), 0);
    EXPECT_EQ(m_reports.count(), 0u);

    TDR const number = TD(I32());
    DynamicDataSignalTD(&out, number);
    EXPECT_EQ(out, number);
    DynamicDataFirstEltTD(&out, number);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(m_reports.last().text, "This is not an rapidel type!");
    WfmFromDynamicType(&out, number);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(m_reports.last().text, "WfmFromDynamicType: td is not array");
}

TEST_F(TDQueriesTest, ClustersOfAnalogWaveforms) {
    TDR const wave = SignalTypesEntry(kSignalEntry);
    TDWCluster two;
    two.AppendEltTD(wave);
    two.AppendEltTD(wave);
    EXPECT_TRUE(IsClusterOfAnalogWaveforms(TDR(two)));
    TDWCluster mixed;
    mixed.AppendEltTD(wave);
    mixed.AppendEltTD(TD(I32()));
    EXPECT_FALSE(IsClusterOfAnalogWaveforms(TDR(mixed)));
    EXPECT_FALSE(IsClusterOfAnalogWaveforms(TD(Cluster({}))));
    EXPECT_FALSE(IsClusterOfAnalogWaveforms(wave));
    EXPECT_TRUE(IsArrayFloat64WfmsTDR(SignalTypesEntry(kSignalArrayEntry)));
    EXPECT_FALSE(IsArrayFloat64WfmsTDR(TD(Array({-1}, I32()))));
}

}  // namespace ZB_FILE_LOCAL
