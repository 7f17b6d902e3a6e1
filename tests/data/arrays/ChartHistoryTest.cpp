// The history rings of charts: points, waveforms and intensity columns.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "data/arrays/ChartHistory.h"
#include "data/arrays/ChartHistoryServices.h"
#include "data/core/ArraySizing.h"
#include "data/core/DefaultData.h"
#include "data/measure/MDTRegistry.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "support/CapturedReports.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/measure/TDMeasureHandles.h"
#include "typedesc/measure/TDWaveformHandles.h"

// Feeds points, waveforms and intensity columns into rings of a few slots and checks where they
// land and what next, filled and total become. A ring's buffer is a handle that begins with the
// capacity and holds the slots behind a header. When total would overflow, or a waveform starts
// before the last sample of its predecessor, the ring is cleared and filled again from slot 0. The
// fixture replaces the chart services with lambdas that count those clears in gNotices, which
// tells a clear from a plain wrap.
class RemotePanel;
class VirtualInstrument;

namespace ZB_FILE_LOCAL {

// The notices a reset gives, recorded in place of the protocols.
struct Notices {
    int32_t fpp = 0;
    int32_t remote = 0;
    RemotePanel* remoteTarget = nullptr;
};
// Global because the fixture's lambdas capture nothing. It outlives a test, so the fixture's
// constructor zeroes it.
Notices gNotices;

class ChartHistoryTest : public ::testing::Test {
protected:
    // The services are copied in the initializer list, before the body empties the live table
    // through a reference. The destructor writes the copy back, so none of these lambdas stays
    // installed for a later test.
    ChartHistoryTest() : m_saved(GetChartHistoryServices()) {
        EXPECT_EQ(InitMDTClasses(), mgNoErr);
        gNotices = {};
        ChartHistoryServices& s = GetChartHistoryServices();
        s = {};
        // Gives the panel's own address as its remote panel, so remoteTarget shows which panel was
        // looked up.
        s.panelRemotePanel = [](VirtualInstrument const* panel) {
            return reinterpret_cast<RemotePanel*>(const_cast<VirtualInstrument*>(panel));
        };
        // 7 and 8 are the object and chart numbers that the tests pass as the last two arguments
        // of the accumulating calls.
        s.fppChartHistoryCleared = [](VirtualInstrument*, int32_t object, int32_t chart) {
            EXPECT_EQ(object, 7);
            EXPECT_EQ(chart, 8);
            ++gNotices.fpp;
        };
        s.remotePanelChartHistoryCleared = [](RemotePanel* remote, int32_t, int32_t) {
            ++gNotices.remote;
            gNotices.remoteTarget = remote;
            return 0;
        };
    }
    ~ChartHistoryTest() override { GetChartHistoryServices() = m_saved; }

    // A ring of that capacity: slots of slot bytes from the header offset.
    static ChartHistoryRing Ring(int32_t capacity, int32_t header, int32_t slot) {
        // Four points behind a 4-byte header take 4 + 4 * 4 = 20 bytes. They start as zeros, which
        // is why a slot not yet written reads as 0 in the tests.
        ChartHistoryRing ring{0, 0, 0, DSNewHClr(static_cast<uint32_t>(header + capacity * slot))};
        std::memcpy(*ring.buffer, &capacity, sizeof capacity);
        return ring;
    }

    DataServicesScope m_scope;
    LiveHandles m_live;
    ChartHistoryServices m_saved;
    // Just an address to compare: VirtualInstrument is an incomplete type here, so the tests
    // cannot read through it.
    VirtualInstrument* const m_panel = reinterpret_cast<VirtualInstrument*>(&m_saved);
};

constexpr int32_t kPointHeader = 4;

// Copies as many slots as the capacity word says, in slot order and whether filled or not.
std::vector<int32_t> Points(ChartHistoryRing const& ring) {
    std::vector<int32_t> out(static_cast<size_t>(Word(ring.buffer, 0)));
    std::memcpy(out.data(), *ring.buffer + kPointHeader, out.size() * sizeof(int32_t));
    return out;
}

TEST_F(ChartHistoryTest, PointsWrapAround) {
    // The slots are listed by position, not by age. Of ten points into four slots 7 to 10 survive:
    // point p goes to slot (p - 1) % 4, so 9 and 10 take slots 0 and 1, 7 and 8 take 2 and 3, and
    // next is 10 % 4 = 2, the slot of the oldest. The total still counts all ten.
    struct Case {
        char const* what;
        std::vector<std::vector<int32_t>> appends;
        std::vector<int32_t> slots;
        int32_t next, filled, total;
    } const cases[] = {
        {"1 to 6 one by one", {{1}, {2}, {3}, {4}, {5}, {6}}, {5, 6, 3, 4}, 2, 4, 6},
        {"10 at once keep the last four", {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {9, 10, 7, 8}, 2, 4, 10},
        {"a run across the end", {{1, 2, 3}, {4, 5, 6}}, {5, 6, 3, 4}, 2, 4, 6},
        {"fewer than the capacity", {{1, 2}, {3}}, {1, 2, 3, 0}, 3, 3, 3},
        {"nothing", {{}}, {0, 0, 0, 0}, 0, 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ChartHistoryRing ring = Ring(4, kPointHeader, 4);
        // The runs of a case share one ring, so a later run starts at the slot where the one
        // before stopped: after {1, 2, 3}, 4 takes slot 3, and 5 and 6 wrap to slots 0 and 1.
        for (std::vector<int32_t> const& points : c.appends)
            EXPECT_EQ(AccumChartPoints(4, kPointHeader, points.data(), static_cast<int32_t>(points.size()), &ring,
                                       nullptr, nullptr, m_panel, 7, 8),
                      mgNoErr);
        EXPECT_EQ(Points(ring), c.slots);
        EXPECT_EQ(ring.next, c.next);
        EXPECT_EQ(ring.filled, c.filled);
        EXPECT_EQ(ring.total, c.total);
        DSDisposeHandle(ring.buffer);
    }
    // Overwriting the oldest points is no clear and gives no notice.
    EXPECT_EQ(gNotices.fpp, 0);
}

TEST_F(ChartHistoryTest, ATotalThatWouldOverflowClearsFirst) {
    ChartHistoryRing ring = Ring(4, kPointHeader, 4);
    // Two more points would bring the total to INT_MAX + 1. The ring is cleared before they are
    // stored, so next goes from 3 to 0 and then to 2, and the counters describe the two new points
    // alone.
    ring.total = INT_MAX - 1;
    ring.filled = 4;
    ring.next = 3;
    std::vector<int32_t> const points = {1, 2};
    AccumChartPoints(4, kPointHeader, points.data(), 2, &ring, nullptr, nullptr, m_panel, 7, 8);
    EXPECT_EQ(gNotices.fpp, 1);
    EXPECT_EQ(gNotices.remote, 1);
    EXPECT_EQ(gNotices.remoteTarget, reinterpret_cast<RemotePanel*>(m_panel));
    EXPECT_EQ(ring.total, 2);
    EXPECT_EQ(ring.next, 2);
    EXPECT_EQ(ring.filled, 2);
    // One short of the limit still fits.
    ring.total = INT_MAX - 1;
    AccumChartPoints(4, kPointHeader, points.data(), 1, &ring, nullptr, nullptr, m_panel, 7, 8);
    EXPECT_EQ(ring.total, INT_MAX);
    // The count is still the 1 from the clear above: reaching INT_MAX exactly clears nothing.
    EXPECT_EQ(gNotices.fpp, 1);
    DSDisposeHandle(ring.buffer);
}

// Waveforms of Float64 samples built at their descriptor's offsets.
class Waveforms {
public:
    // Elements 0, 1 and 2 of the cluster are the start time, the sample interval and the samples.
    // Their offsets are looked up because they depend on the alignment and the pointer size of the
    // platform.
    Waveforms() : m_td(TDRFloat64Waveform{}) {
        TDRCluster const cluster(TDRMeasureData(m_td.GetTDImpPtr(), 1).GetClusterTD());
        m_t0 = cluster.GetEltOffset(0, 0);
        m_dt = cluster.GetEltOffset(1, 0);
        m_y = cluster.GetEltOffset(2, 0);
        m_size = m_td.DataSizeCore(0);
    }
    TDR const& Type() const { return m_td; }
    int32_t Size() const { return m_size; }

    // Appends one waveform starting at t0 seconds (plus the fraction) to the block.
    void Add(std::vector<uint8_t>& block, int64_t t0, uint64_t fraction, double dt, int32_t samples) const {
        size_t const at = block.size();
        block.resize(at + static_cast<size_t>(m_size));
        // The defaults go in first, so whatever is not set below is valid, including Y when there
        // are no samples. The address is taken after the resize, which may move the block.
        EXPECT_EQ(InflateDefDataTDR(m_td, block.data() + at), mgNoErr);
        std::memcpy(block.data() + at + m_t0, &t0, sizeof t0);
        // The start time is two 8-byte words, whole seconds and then a fraction in units of 2^-64
        // seconds, so 1ull << 63 is half a second.
        std::memcpy(block.data() + at + m_t0 + 8, &fraction, sizeof fraction);
        std::memcpy(block.data() + at + m_dt, &dt, sizeof dt);
        if (samples > 0) {
            DSHandle y = NewArray<double>({samples}, std::vector<double>(static_cast<size_t>(samples), 1.5), 8);
            // From here the block owns the handle, and Free releases it.
            std::memcpy(block.data() + at + m_y, &y, sizeof y);
        }
    }
    int64_t Start(uint8_t const* w) const {
        int64_t t0;
        std::memcpy(&t0, w + m_t0, sizeof t0);
        return t0;
    }
    // Releases what the waveforms own; the block that holds them stays with the caller.
    void Free(uint8_t* block, int32_t count) const {
        for (int32_t i = 0; i < count; ++i)
            DeflateDataTDR(m_td, block + static_cast<ptrdiff_t>(i) * m_size);
    }

private:
    TDR m_td;
    int32_t m_t0 = 0, m_dt = 0, m_y = 0, m_size = 0;
};

TEST_F(ChartHistoryTest, AnEarlyWaveformClearsAndGoesToSlotZero) {
    Waveforms const wf;
    int32_t const header = ArrayHeaderSize(wf.Type(), 1);
    ChartHistoryRing ring = Ring(3, header, wf.Size());
    // Free later deflates all three slots, so each must hold a valid waveform even if nothing is
    // stored in it.
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_EQ(InflateDefDataTDR(wf.Type(), *ring.buffer + header + i * wf.Size()), mgNoErr);
    std::vector<uint8_t> block;
    wf.Add(block, 10, 0, 1.0, 3);           // 10 to 12
    wf.Add(block, 13, 0, 0.5, 4);           // 13 to 14.5
    wf.Add(block, 20, 0, 1.0, 0);           // no samples: passed over
    wf.Add(block, 14, 1ull << 63, 1.0, 1);  // 14.5: not before 14.5
    // A waveform ends at its last sample, start + (samples - 1) * dt: 13 + 3 * 0.5 = 14.5. The one
    // without samples takes no slot and does not move that time either; had its start of 20
    // counted, the one at 14.5 would have cleared the ring.
    AccumChartWaveforms(wf.Size(), header, nullptr, nullptr, block.data(), 4, &ring, wf.Type(), m_panel, 7, 8);
    EXPECT_EQ(ring.total, 3);
    EXPECT_EQ(ring.next, 0);
    EXPECT_EQ(gNotices.fpp, 0);
    std::vector<uint8_t> early;
    wf.Add(early, 14, 0, 1.0, 2);  // before 14.5
    AccumChartWaveforms(wf.Size(), header, nullptr, nullptr, early.data(), 1, &ring, wf.Type(), m_panel, 7, 8);
    EXPECT_EQ(gNotices.fpp, 1);
    EXPECT_EQ(gNotices.remote, 1);
    // The early waveform is not dropped: it becomes the first one of the cleared ring.
    EXPECT_EQ(ring.total, 1);
    EXPECT_EQ(ring.filled, 1);
    EXPECT_EQ(ring.next, 1);
    EXPECT_EQ(wf.Start(*ring.buffer + header), 14);
    // A total at the limit clears before one more waveform.
    ring.total = INT_MAX;
    AccumChartWaveforms(wf.Size(), header, nullptr, nullptr, early.data(), 1, &ring, wf.Type(), m_panel, 7, 8);
    EXPECT_EQ(gNotices.fpp, 2);
    EXPECT_EQ(ring.total, 1);
    // The ring's waveforms are copies with sample handles of their own, so the blocks and the ring
    // are freed separately.
    wf.Free(block.data(), 4);
    wf.Free(early.data(), 1);
    // Must come before the buffer is disposed of, since the sample handles are reachable through
    // its slots alone.
    wf.Free(*ring.buffer + header, 3);
    DSDisposeHandle(ring.buffer);
    EXPECT_EQ(m_live.Live(), 0);
}

// Two 4-byte words, the capacity and the column length.
constexpr int32_t kColumnHeader = 8;

// A ring of Float64 columns of that length.
ChartHistoryRing ColumnRing(int32_t capacity, int32_t length) {
    ChartHistoryRing ring{0, 0, 0, DSNewHClr(static_cast<uint32_t>(kColumnHeader + capacity * length * 8))};
    std::memcpy(*ring.buffer, &capacity, sizeof capacity);
    std::memcpy(*ring.buffer + 4, &length, sizeof length);
    return ring;
}

// c columns of m Float64 whose values number the columns from first.
DSHandle Columns(int32_t c, int32_t m, double first) {
    std::vector<double> v;
    // Columns(3, 8, 1) gives eight 1s, eight 2s and eight 3s, column after column.
    for (int32_t i = 0; i < c; ++i)
        v.insert(v.end(), static_cast<size_t>(m), first + i);
    return NewArray<double>({c, m}, v, kColumnHeader);
}

// Reads the first value of the column, which is enough because Columns repeats one value
// throughout a column.
double ColumnValue(ChartHistoryRing const& ring, int32_t slot, int32_t length) {
    double v;
    std::memcpy(&v, *ring.buffer + kColumnHeader + static_cast<ptrdiff_t>(slot) * length * 8, sizeof v);
    return v;
}

TEST_F(ChartHistoryTest, IntensityColumns) {
    ChartHistoryRing ring = ColumnRing(4, 8);
    DSHandle data = Columns(3, 8, 1);
    // An empty descriptor goes with the flag 0 that follows it in the calls, for plain numbers.
    // With the flag 1 it is refused, as the end of the test checks.
    TDR const none;
    ASSERT_EQ(SpectroAccum(8, kColumnHeader, nullptr, nullptr, &data, &ring, nullptr, none, 0, m_panel, 7, 8), mgNoErr);
    EXPECT_EQ(ring.total, 3);
    DSDisposeHandle(data);
    // More columns than the capacity keep the last four.
    data = Columns(6, 8, 10);
    ASSERT_EQ(SpectroAccum(8, kColumnHeader, nullptr, nullptr, &data, &ring, nullptr, none, 0, m_panel, 7, 8), mgNoErr);
    EXPECT_EQ(ring.total, 9);
    // The total goes from 3 to 9 and 9 % 4 = 1. Of the columns 10 to 15 the last four stay: 12 is
    // the sixth column overall and goes to slot 5 % 4 = 1, 15 is the ninth and goes to slot 0.
    EXPECT_EQ(ring.next, 1);
    EXPECT_EQ(ColumnValue(ring, 0, 8), 15.0);
    EXPECT_EQ(ColumnValue(ring, 1, 8), 12.0);
    DSDisposeHandle(data);
    // A resize that fails leaves the ring as it was.
    data = Columns(1, 32, 40);
    // Set after the data is allocated, so that the failure hits the ring's resize.
    MemInjectAllocFailures(1);
    EXPECT_EQ(SpectroAccum(8, kColumnHeader, nullptr, nullptr, &data, &ring, nullptr, none, 0, m_panel, 7, 8), mFullErr);
    MemInjectAllocFailures(0);
    EXPECT_EQ(ring.total, 9);
    EXPECT_EQ(ring.next, 1);
    // The length word must keep matching the size of the block, because slot offsets are computed
    // from it.
    EXPECT_EQ(Word(ring.buffer, 1), 8);
    EXPECT_EQ(DSGetHandleSize(ring.buffer), kColumnHeader + 4 * 8 * 8);
    DSDisposeHandle(data);
    // Column length 8 to 16: resized and cleared.
    data = Columns(1, 16, 30);
    ASSERT_EQ(SpectroAccum(8, kColumnHeader, nullptr, nullptr, &data, &ring, nullptr, none, 0, m_panel, 7, 8), mgNoErr);
    EXPECT_EQ(Word(ring.buffer, 1), 16);
    EXPECT_EQ(DSGetHandleSize(ring.buffer), kColumnHeader + 4 * 16 * 8);
    // Columns of 8 values have no place in a ring of 16, so the counters start again.
    EXPECT_EQ(ring.total, 1);
    EXPECT_EQ(ring.filled, 1);
    EXPECT_EQ(ring.next, 1);
    EXPECT_EQ(ColumnValue(ring, 0, 16), 30.0);
    DSDisposeHandle(data);
    CapturedReports reports;
    EXPECT_EQ(SpectroAccum(8, kColumnHeader, nullptr, nullptr, &data, &ring, nullptr, none, 1, m_panel, 7, 8), mgArgErr);
    EXPECT_TRUE(reports.contains("SpectroAccum: need tdr"));
    DSDisposeHandle(ring.buffer);
    // Clearing for a new column length gives no notice, unlike clearing for an overflow or an
    // early waveform.
    EXPECT_EQ(gNotices.fpp, 0);
}

TEST_F(ChartHistoryTest, IntensityColumnsOfWaveforms) {
    Waveforms const wf;
    // With length 0 the buffer is just its header; the first column sets the length to 2 and makes
    // the ring grow.
    ChartHistoryRing ring = ColumnRing(3, 0);
    TDR const columns = TDRArray(2, wf.Type());
    // A column of two waveforms; the second column's second one starts early.
    std::vector<uint8_t> first, second;
    wf.Add(first, 10, 0, 1.0, 3);
    wf.Add(first, 20, 0, 1.0, 3);
    wf.Add(second, 13, 0, 1.0, 3);
    wf.Add(second, 21, 0, 1.0, 3);
    for (std::vector<uint8_t>* column : {&first, &second}) {
        int32_t const header = ArrayHeaderSize(wf.Type(), 1);
        DSHandle data = DSNewHClr(static_cast<uint32_t>(header + column->size()));
        int32_t const two = 2;
        std::memcpy(*data, &two, sizeof two);
        // A byte copy, so data and the vector share the sample handles. Disposing of data below
        // therefore frees its block alone, and the waveforms are freed once, through the vectors.
        std::memcpy(*data + header, column->data(), column->size());
        // The data is a one-dimensional array, taken as a single column, while the header size
        // passed is that of the two-dimensional ring.
        ASSERT_EQ(SpectroAccum(wf.Size(), ArrayHeaderSize(wf.Type(), 2), nullptr, nullptr, &data, &ring, nullptr,
                               wf.Type(), 1, m_panel, 7, 8),
                  mgNoErr);
        DSDisposeHandle(data);
    }
    EXPECT_EQ(Word(ring.buffer, 1), 2);
    // Waveforms are compared with those at the same place in the previous column: 13 follows 12,
    // but 21 comes before 22. That one early waveform clears the whole ring, and the second column
    // goes to slot 0.
    EXPECT_EQ(gNotices.fpp, 1);
    EXPECT_EQ(ring.total, 1);
    EXPECT_EQ(ring.next, 1);
    EXPECT_EQ(wf.Start(*ring.buffer + ArrayHeaderSize(wf.Type(), 2)), 13);
    wf.Free(first.data(), 2);
    wf.Free(second.data(), 2);
    // Frees the sample handles in the slots together with the buffer, so no separate dispose
    // follows.
    DeflateDataTDR(columns, &ring.buffer);
    EXPECT_EQ(m_live.Live(), 0);
}

}  // namespace ZB_FILE_LOCAL
