// The analog waveforms: the flat forms of the fifteen kinds, their classes,
// handles and predicates, the sample array and sample type, and the old
// Float64 waveform with its six-element cluster.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "typedesc/container/TDArray.h"
#include "typedesc/container/TDCluster.h"
#include "typedesc/measure/TDWaveformHandles.h"
#include "typedesc/support/MeasureTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

class TDAnalogWaveformTest : public LayersInstalled {};

// The default Int8 waveform, byte by byte.
Bytes const kInt8Waveform = {
    0x00, 0x86, 0x00, 0x54, 0x00, 0x0E,                                                                // header
    0x00, 0x80, 0x00, 0x50, 0x00, 0x05,                                                                // cluster
    0x00, 0x20, 0x40, 0x54, 0x00, 0x06, 0x00, 0x16, 0x00, 0x50, 0x00, 0x04, 0x00, 0x04, 0x00, 0x03,    // "t0"
    0x00, 0x04, 0x00, 0x03, 0x00, 0x04, 0x00, 0x03, 0x00, 0x04, 0x00, 0x03, 0x02, 0x74, 0x30, 0x00,    //
    0x00, 0x08, 0x40, 0x0A, 0x02, 0x64, 0x74, 0x00,                                                    // "dt"
    0x00, 0x10, 0x40, 0x40, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x04, 0x00, 0x01, 0x01, 0x59,    // "Y"
    0x00, 0x32, 0x40, 0x50, 0x00, 0x03,                                                                // "error"
    0x00, 0x0C, 0x40, 0x21, 0x06, 0x73, 0x74, 0x61, 0x74, 0x75, 0x73, 0x00,                            //
    0x00, 0x0A, 0x40, 0x03, 0x04, 0x63, 0x6F, 0x64, 0x65, 0x00,                                        //
    0x00, 0x10, 0x40, 0x30, 0xFF, 0xFF, 0xFF, 0xFF, 0x06, 0x73, 0x6F, 0x75, 0x72, 0x63, 0x65, 0x00,    //
    0x05, 0x65, 0x72, 0x72, 0x6F, 0x72,                                                                //
    0x00, 0x10, 0x40, 0x53, 0x0A, 0x61, 0x74, 0x74, 0x72, 0x69, 0x62, 0x75, 0x74, 0x65, 0x73, 0x00};  // "attributes"

// The default old Float64 waveform, byte by byte.
Bytes const kOldFloat64Waveform = {
    0x00, 0x86, 0x00, 0x54, 0x00, 0x01,                                                                // header
    0x00, 0x80, 0x00, 0x50, 0x00, 0x06,                                                                // cluster
    0x00, 0x08, 0x40, 0x0A, 0x02, 0x74, 0x30, 0x00,                                                    // "t0"
    0x00, 0x08, 0x40, 0x0A, 0x02, 0x64, 0x74, 0x00,                                                    // "dt"
    0x00, 0x10, 0x40, 0x40, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x04, 0x00, 0x0A, 0x01, 0x59,    // "Y"
    0x00, 0x32, 0x40, 0x50, 0x00, 0x03,                                                                // "error"
    0x00, 0x0C, 0x40, 0x21, 0x06, 0x73, 0x74, 0x61, 0x74, 0x75, 0x73, 0x00,                            //
    0x00, 0x0A, 0x40, 0x03, 0x04, 0x63, 0x6F, 0x64, 0x65, 0x00,                                        //
    0x00, 0x10, 0x40, 0x30, 0xFF, 0xFF, 0xFF, 0xFF, 0x06, 0x73, 0x6F, 0x75, 0x72, 0x63, 0x65, 0x00,    //
    0x05, 0x65, 0x72, 0x72, 0x6F, 0x72,                                                                //
    0x00, 0x18, 0x40, 0x50, 0x00, 0x02, 0x00, 0x04, 0x00, 0x0A, 0x00, 0x04, 0x00, 0x0A,                // "hi res t0"
    0x09, 0x68, 0x69, 0x20, 0x72, 0x65, 0x73, 0x20, 0x74, 0x30,                                        //
    0x00, 0x10, 0x40, 0x53, 0x0A, 0x61, 0x74, 0x74, 0x72, 0x69, 0x62, 0x75, 0x74, 0x65, 0x73, 0x00};  // "attributes"

// One analog kind through its handles.
struct Kind {
    char const* name;
    int16_t flavor;
    uint8_t sample;
    bool (TDImp::*predicate)() const;
    TDR (*readDefault)();
    TDW (*writeDefault)();
    TDR (*readCast)(TDImpPtr const&);
    TDW (*writeCast)(TDImpPtr const&);
    TDR (*readFlat)(Bytes);
    TDR (*elt)(TDR const&);
};

template <class R, class W>
Kind KindOf(char const* name, int16_t flavor, uint8_t sample, bool (TDImp::*predicate)() const) {
    return {name,
            flavor,
            sample,
            predicate,
            [] { return TDR(R()); },
            [] { return TDW(W()); },
            [](TDImpPtr const& td) { return TDR(R(td, 1)); },
            [](TDImpPtr const& td) { return TDW(W(td, 1)); },
            [](Bytes b) { return TDR(R(TDIter(b.data(), uint32_t(b.size())), kFlatTDCurrentVersion)); },
            [](TDR const& td) { return TDR(TDRAnalogWaveform(td.GetTDImpPtr(), 1).GetWaveformEltTD()); }};
}

#define KIND_ROW(kind, flavor, code) \
    KindOf<TDR##kind##Waveform, TDW##kind##Waveform>(#kind, flavor, code, &TDImp::Is##kind##Waveform),
std::vector<Kind> const kKinds = {TD_ANALOG_WAVEFORM_KINDS(KIND_ROW)};
#undef KIND_ROW

bool IsOld(Kind const& k) {
    return k.flavor == 1;
}

std::vector<std::string> EltNames(TDImp const* cluster) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < cluster->GetNumElts(); ++i) {
        ConstPStr const name = cluster->GetEltTDImpAt(uint32_t(i))->GetName();
        names.push_back(name ? std::string(reinterpret_cast<char const*>(name + 1), name[0]) : std::string());
    }
    return names;
}

TDImp const* Carried(TDR const& td) {
    return TDRMeasureData(td.GetTDImpPtr(), 1).GetClusterTD().GetTDImpPtr().get();
}

TEST_F(TDAnalogWaveformTest, FlatFormsOfEveryKind) {
    EXPECT_EQ(kInt8Waveform.size(), 134u);
    EXPECT_EQ(FlatOf(TDRInt8Waveform()), kInt8Waveform);
    EXPECT_EQ(FlatOf(TDROldFloat64Waveform()), kOldFloat64Waveform);
    EXPECT_EQ(kOldFloat64Waveform, OldFloat64Waveform());
    for (Kind const& k : kKinds) {
        TDR const td = k.readDefault();
        Bytes const written = FlatOf(td);
        if (!IsOld(k)) {
            Bytes expected = kInt8Waveform;
            expected[5] = uint8_t(k.flavor);
            expected[65] = k.sample;
            EXPECT_EQ(written, expected) << k.name;
        }
        // Back through the factory: the same class, shape and interned object.
        TDR const back = FromFlat(written);
        EXPECT_EQ(back.GetTDImpPtr(), td.GetTDImpPtr()) << k.name;
        EXPECT_EQ(back.GetTDImpPtr()->GetFlavor(), k.flavor) << k.name;
        EXPECT_TRUE((back.GetTDImpPtr().get()->*k.predicate)()) << k.name;
        EXPECT_EQ(k.readFlat(written).GetTDImpPtr(), td.GetTDImpPtr()) << k.name;
        EXPECT_EQ(k.elt(td).GetTypeCode(), k.sample) << k.name;
    }
}

TEST_F(TDAnalogWaveformTest, GenericClusterNamesEveryPart) {
    TDImpPtr const generic = TDAnalogWaveformImp::MakeGenericWaveformClusterTD();
    ASSERT_TRUE(generic);
    EXPECT_FALSE(generic->HasName());
    EXPECT_FALSE(generic->IsCheckedIn());
    EXPECT_EQ(EltNames(generic.get()), (std::vector<std::string>{"t0", "dt", "Y", "error", "attributes"}));
    EXPECT_EQ(EltNames(generic->GetEltTDImpAt(3)), (std::vector<std::string>{"status", "code", "source"}));
    EXPECT_TRUE(generic->GetEltTDImpAt(0)->IsTimestamp());
    TDImp const* const y = generic->GetEltTDImpAt(2);
    ASSERT_TRUE(y->IsArrayBase());
    EXPECT_EQ(y->GetEltTDImp(), nullptr);
    EXPECT_EQ(dynamic_cast<TDArrayImp const*>(y)->GetDims(), (TDArrayImp::DimList{-1}));
    EXPECT_EQ(generic->GetEltTDImpAt(3)->GetEltTDImpAt(2)->GetSizeField(), -1);
    EXPECT_TRUE(generic->GetEltTDImpAt(4)->IsZbVariant());
}

// Every kind's handles: what the flat and cast constructors hold, and how
// read-only and writable descriptors are shared.
TEST_F(TDAnalogWaveformTest, KindsAndHandles) {
    Bytes const cluster = Cluster({I32()});
    for (Kind const& k : kKinds) {
        // The flavor behind typedef wrappers, and the flavor of every other kind.
        Bytes const own = Typedef(Typedef(FlatOf(k.readDefault()), 1, "w.ctl"), 2, "v.ctl");
        TDR const wrapped = k.readFlat(own);
        ASSERT_FALSE(wrapped.IsEmpty()) << k.name;
        EXPECT_TRUE(wrapped.HasTypedef()) << k.name;
        for (Kind const& other : kKinds) {
            Bytes const theirs = FlatOf(other.readDefault());
            EXPECT_EQ(k.readFlat(theirs).IsEmpty(), other.flavor != k.flavor) << k.name << " of " << other.name;
            // The cast follows the predicate: the old Float64 passes as a Float64.
            bool const passes = (other.readDefault().GetTDImpPtr().get()->*k.predicate)();
            EXPECT_EQ(k.readCast(other.readDefault().GetTDImpPtr()).IsEmpty(), !passes)
                << k.name << " cast of " << other.name;
        }
        EXPECT_TRUE(k.readFlat(cluster).IsEmpty()) << k.name;
        EXPECT_TRUE(k.readFlat(FlatOf(TDRDigitalWaveform())).IsEmpty()) << k.name;
        EXPECT_TRUE(k.readCast(TDRTimestamp().GetTDImpPtr()).IsEmpty()) << k.name;
        // Read-only defaults share one object; writable ones are distinct but equal.
        EXPECT_EQ(k.readDefault().GetTDImpPtr(), k.readDefault().GetTDImpPtr()) << k.name;
        TDW const w1 = k.writeDefault();
        TDW const w2 = k.writeDefault();
        EXPECT_NE(w1.GetTDImpPtr(), w2.GetTDImpPtr()) << k.name;
        EXPECT_TRUE(w1.GetTDImpPtr()->IsSameAs(*w2.GetTDImpPtr())) << k.name;
        EXPECT_TRUE(k.readCast(w1.GetTDImpPtr()).IsEmpty()) << k.name;
        EXPECT_TRUE(k.writeCast(k.readDefault().GetTDImpPtr()).IsEmpty()) << k.name;
        // A private copy of the interned one changes on its own.
        TDR const shared = k.readDefault();
        TDW const copy = k.writeCast(CloneTD(shared.GetTDImpPtr().get()));
        ASSERT_FALSE(copy.IsEmpty()) << k.name;
        ASSERT_EQ(copy.GetTDImpPtr()->SetName("renamed"), mgNoErr);
        EXPECT_FALSE(shared.GetTDImpPtr()->HasName()) << k.name;
        EXPECT_EQ(k.readDefault().GetTDImpPtr(), shared.GetTDImpPtr()) << k.name;
        EXPECT_EQ(k.readCast(CheckInTD(copy.GetTDImpPtr().get())).GetTDImpPtr()->HasName(), true) << k.name;
        // The sample type, through the read-only and the writable handle.
        EXPECT_EQ(k.elt(shared).GetTypeCode(), k.sample) << k.name;
        EXPECT_TRUE(k.elt(shared).GetTDImpPtr()->IsCheckedIn()) << k.name;
        TDW const privateElt = TDWAnalogWaveform(copy.GetTDImpPtr(), 1).GetWaveformEltTD();
        ASSERT_FALSE(privateElt.IsEmpty()) << k.name;
        EXPECT_FALSE(privateElt.GetTDImpPtr()->IsCheckedIn()) << k.name;
    }
    EXPECT_TRUE(TDRAnalogWaveform().GetWaveformEltTD().IsEmpty());
    EXPECT_TRUE(TDWAnalogWaveform().GetWaveformEltTD().IsEmpty());
    EXPECT_EQ(TDRAnalogWaveform(TDRInt8Waveform().GetTDImpPtr(), 1).GetWaveformEltTD(), FromFlat(Num(0x01)));
}

TEST_F(TDAnalogWaveformTest, SampleArrayOfInternedAndPrivateDescriptors) {
    TDRInt16Waveform const shared;
    TDImpPtr const a = TDRMeasureData(shared.GetTDImpPtr(), 1).GetWaveformWave().GetTDImpPtr();
    ASSERT_TRUE(a);
    EXPECT_EQ(TDRMeasureData(shared.GetTDImpPtr(), 1).GetWaveformWave().GetTDImpPtr(), a);
    EXPECT_EQ(a.get(), Carried(shared)->GetEltTDImpAt(2));
    TDWInt16Waveform const mine;
    TDWMeasureData const w(mine.GetTDImpPtr(), 1);
    TDW const b1 = w.GetWaveformWave();
    TDW const b2 = w.GetWaveformWave();
    ASSERT_FALSE(b1.IsEmpty());
    EXPECT_NE(b1.GetTDImpPtr(), b2.GetTDImpPtr());
    EXPECT_TRUE(b1.GetTDImpPtr()->IsSameAs(*b2.GetTDImpPtr()));
    EXPECT_TRUE(b1.GetTDImpPtr()->IsSameAs(*a));
    EXPECT_EQ(TDRInt8Waveform().DoesWaveformHaveTimestamp(), 1);
    EXPECT_EQ(TDROldFloat64Waveform().DoesWaveformHaveTimestamp(), 0);
}

TEST_F(TDAnalogWaveformTest, OldFloat64WaveformAndItsCluster) {
    TDROldFloat64Waveform const old;
    TDImp const* const cluster = Carried(old);
    ASSERT_NE(cluster, nullptr);
    EXPECT_FALSE(cluster->HasName());
    EXPECT_EQ(EltNames(cluster), (std::vector<std::string>{"t0", "dt", "Y", "error", "hi res t0", "attributes"}));
    EXPECT_EQ(cluster->GetEltTDImpAt(0)->GetTypeCode(), 0x0A);
    EXPECT_FALSE(cluster->GetEltTDImpAt(0)->IsTimestamp());
    EXPECT_EQ(EltNames(cluster->GetEltTDImpAt(4)), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(FlatOf(TDR(TDImpPtr(cluster->GetEltTDImpAt(4)), 1)), HiResT0());
    TDImp const* const imp = old.GetTDImpPtr().get();
    EXPECT_TRUE(imp->IsFloat64Waveform() && imp->IsOldFloat64Waveform() && imp->IsAnalogWaveform() &&
                imp->IsAnyWaveform() && imp->IsMDT());
    EXPECT_FALSE(TDRFloat64Waveform().GetTDImpPtr()->IsOldFloat64Waveform());
    EXPECT_EQ(TDRFloat64Waveform().DoesWaveformHaveTimestamp(), 1);
    // Its bytes with flavor 3: a Float64 waveform over those six elements.
    Bytes as3 = kOldFloat64Waveform;
    as3[5] = 3;
    TDR const three = FromFlat(as3);
    ASSERT_FALSE(three.IsEmpty());
    EXPECT_NE(dynamic_cast<TDFloat64WaveformImp const*>(three.GetTDImpPtr().get()), nullptr);
    EXPECT_EQ(Carried(three), cluster);
    EXPECT_EQ(three.DataSizeCore(0), cluster->DataSizeCore(0));
    EXPECT_NE(three.DataSizeCore(0), TDRFloat64Waveform().DataSizeCore(0));
    EXPECT_NE(three, TDRFloat64Waveform());
    EXPECT_EQ(FlatOf(three), as3);
    // Arrays of them.
    EXPECT_TRUE(FromFlat(Array({-1}, kOldFloat64Waveform)).IsArrayFloat64Wfms());
    EXPECT_FALSE(FromFlat(Array({-1, -1}, kOldFloat64Waveform)).IsArrayFloat64Wfms());
    EXPECT_TRUE(FromFlat(Array({-1}, FlatOf(TDRFloat64Waveform()))).IsArrayFloat64Wfms());
    EXPECT_FALSE(FromFlat(Array({-1}, FlatOf(TDRInt8Waveform()))).IsArrayFloat64Wfms());
    // Old and current Float64 waveforms are told apart in identity only.
    EXPECT_FALSE(imp->IsSameAs(*TDRFloat64Waveform().GetTDImpPtr()));
    EXPECT_EQ(MeasureDataCmpTD(imp, TDRRapidelDynamic().GetTDImpPtr().get(), 0), 0x10);
    EXPECT_EQ(MeasureDataCmpTD(TDRRapidelDynamic().GetTDImpPtr().get(), imp, 0), 0x10);
}

}  // namespace ZB_FILE_LOCAL
