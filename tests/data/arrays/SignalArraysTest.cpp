// Signal arrays merged and split element by element, deep copies that leave
// no handle behind. The signal entries are answered by a cluster {dt, Y}
// that copies as a waveform does, handles and all.
#include "data/arrays/SignalArrays.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/core/ArraySizing.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/numeric/NumTypes.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/core/descriptor/TDServices.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Builds arrays of signals, each a dt with a Y array of samples, and checks that MergeSignalsRT
// and SplitSignalsRT copy them deeply. SetUp answers requests for built-in descriptors with
// SignalEntry and takes the element's offsets and size from the same descriptor; Signals, Elt and
// Dts use them to write and read the raw blocks. TearDown compares the number of live handles with
// that at the end of SetUp, so a test must dispose of its arrays first.
constexpr int32_t kSignalEntry = 298;
constexpr int32_t kSignalArrayEntry = 366;

Bytes SignalForm() {
    return Cluster({Named(Num(0x0A), "dt"), Named(Array({-1}, Num(0x0A)), "Y")});
}

// The array's element is the same form that the signal entry gives, so both descriptors agree on
// the layout. Other entries get an empty descriptor.
TDR SignalEntry(int32_t entry) {
    if (entry == kSignalEntry)
        return FromFlat(SignalForm());
    return entry == kSignalArrayEntry ? FromFlat(Array({-1}, SignalForm())) : TDR();
}


class SignalArraysTest : public testing::Test {
protected:
    void SetUp() override {
        GetTDServices().builtInTD = SignalEntry;
        m_elt = SignalEntry(kSignalEntry);
        TDRCluster const cluster(m_elt.GetTDImpPtr(), 1);
        m_dt = cluster.GetEltOffset(0, 0);
        m_y = cluster.GetEltOffset(1, 0);
        // The 4-byte count is rounded up to the element's alignment, which gives the offset of the
        // first signal.
        m_header = m_elt.AlignDatumCore(4, 0);
        m_size = m_elt.DataSizeCore(0);
        // Taken last, so that handles made while building the descriptors do not count as leaks.
        m_before = m_live.Live();
    }
    void TearDown() override {
        EXPECT_EQ(m_live.Live(), m_before);
    }

    // Points into the handle's block, so it must be computed again after anything that may resize
    // the handle.
    uint8_t* Elt(DSHandle h, int32_t i) const { return *h + m_header + i * m_size; }

    // Signals whose dt are the values given; each Y holds the one sample dt * 10.
    DSHandle Signals(std::vector<double> const& dts) const {
        DSHandle h = nullptr;
        auto const n = static_cast<int32_t>(dts.size());
        // Gives n default signals, so the Y handles are valid for the resize below to work on.
        EXPECT_EQ(SetArraySzAndInflateNewEltTDR(m_elt, m_size, 1, &h, n), mgNoErr);
        zb::StoreNative<int32_t>(*h, n);
        for (int32_t i = 0; i < n; ++i) {
            zb::StoreNative<double>(Elt(h, i) + m_dt, dts[static_cast<size_t>(i)]);
            auto* y = reinterpret_cast<DSHandle*>(Elt(h, i) + m_y);
            // Stores the new Y handle straight into the signal. For a dt of 2 it gets one sample,
            // 20, behind an 8-byte header.
            EXPECT_EQ(NumericArrayResize(kNumDouble, 1, y, 1), mgNoErr);
            zb::StoreNative<int32_t>(**y, 1);
            zb::StoreNative<double>(**y + 8, dts[static_cast<size_t>(i)] * 10);
        }
        return h;
    }

    // The dt of each signal; the Y sample of each is checked against it.
    std::vector<double> Dts(DSHandle h) const {
        std::vector<double> dts;
        // A null array gives an empty list.
        for (int32_t i = 0; h && i < ArrayLengthWord(h); ++i) {
            double const dt = zb::LoadNative<double>(Elt(h, i) + m_dt);
            DSHandle const y = zb::LoadNative<DSHandle>(Elt(h, i) + m_y);
            // The order matters: the handle is tested before its length and the length before the
            // sample. As the sample must be dt * 10, a Y that ended up with the wrong signal is
            // noticed.
            EXPECT_TRUE(y && ArrayLengthWord(y) == 1 && zb::LoadNative<double>(*y + 8) == dt * 10) << dt;
            dts.push_back(dt);
        }
        return dts;
    }

    // The array descriptor releases the Y handles along with the block. Setting h to null lets a
    // test use the same variable as an empty destination next.
    void Dispose(DSHandle& h) const {
        SignalEntry(kSignalArrayEntry).DeflateData(&h, 1);
        h = nullptr;
    }

    DataServicesScope m_services;
    LiveHandles m_live;
    int32_t m_before = 0;
    TDR m_elt;
    int32_t m_dt = 0, m_y = 0, m_header = 0, m_size = 0;
};

TEST_F(SignalArraysTest, TheFirstSignalSitsAtTheElementsAlignment) {
    if (sizeof(void*) == 8) {
        EXPECT_EQ(m_header, 8);
    }
    EXPECT_EQ(m_header % 4, 0);
    EXPECT_GE(m_header, 4);
}

TEST_F(SignalArraysTest, MergeAppendsBehindTheSignalsThere) {
    DSHandle a = Signals({1, 2});
    DSHandle b = Signals({10, 20, 30});
    EXPECT_EQ(MergeSignalsRT(a, &b, 0), mgNoErr);
    EXPECT_EQ(Dts(b), (std::vector<double>{10, 20, 30, 1, 2}));
    EXPECT_EQ(Dts(a), (std::vector<double>{1, 2}));
    // Signal 0 of a is signal 3 of b, behind the three already there. If they shared a Y handle,
    // disposing of both arrays would free it twice.
    EXPECT_NE(zb::LoadNative<DSHandle>(Elt(a, 0) + m_y), zb::LoadNative<DSHandle>(Elt(b, 3) + m_y)) << "deep copy";
    Dispose(a);
    Dispose(b);
}

TEST_F(SignalArraysTest, MergeWithAPositiveModeOrNothingThereCopies) {
    DSHandle a = Signals({1, 2});
    DSHandle b = Signals({10, 20, 30});
    // Mode 1 replaces the three signals in b, where mode 0 would append to them.
    EXPECT_EQ(MergeSignalsRT(a, &b, 1), mgNoErr);
    EXPECT_EQ(Dts(b), (std::vector<double>{1, 2}));
    Dispose(b);
    EXPECT_EQ(MergeSignalsRT(a, &b, 0), mgNoErr);
    EXPECT_EQ(Dts(b), (std::vector<double>{1, 2}));
    Dispose(b);
    // Both sides are null here, which is no error and gives an array of length 0.
    EXPECT_EQ(MergeSignalsRT(nullptr, &b, 0), mgNoErr);
    EXPECT_EQ(ArrayLengthWord(b), 0);
    Dispose(b);
    EXPECT_EQ(MergeSignalsRT(a, nullptr, 0), mgArgErr);
    Dispose(a);
}

TEST_F(SignalArraysTest, SplitTakesOneSignal) {
    DSHandle a = Signals({1, 2});
    struct Case {
        int32_t index;
        // The array has two signals, so 2 and -1 lie outside it; they give an empty array and no
        // error. Placed between valid indexes, they check that b is emptied and filled again on
        // reuse.
        std::vector<double> taken;
    } const cases[] = {{2, {}}, {1, {2}}, {-1, {}}, {0, {1}}};
    DSHandle b = Signals({7, 8, 9});
    for (Case const& c : cases) {
        EXPECT_EQ(SplitSignalsRT(a, &b, c.index), mgNoErr) << c.index;
        EXPECT_EQ(Dts(b), c.taken) << c.index;
    }
    // b still holds the signal taken by the last case, so length 0 shows that a null source
    // empties it.
    EXPECT_EQ(SplitSignalsRT(nullptr, &b, 0), mgNoErr);
    EXPECT_EQ(ArrayLengthWord(b), 0);
    EXPECT_EQ(SplitSignalsRT(a, nullptr, 0), mgArgErr);
    Dispose(a);
    Dispose(b);
}

TEST_F(SignalArraysTest, SlotsOfCompiledCode) {
    // The slots are filled by this call, so looking them up makes sense only once it has
    // succeeded.
    ASSERT_EQ(InstallDataGenCallbacks(), mgNoErr);
    EXPECT_EQ(GenCallbackSlotRoutine(742), reinterpret_cast<uintptr_t>(&MergeSignalsRT));
    EXPECT_EQ(GenCallbackSlotRoutine(743), reinterpret_cast<uintptr_t>(&SplitSignalsRT));
}

}  // namespace ZB_FILE_LOCAL
