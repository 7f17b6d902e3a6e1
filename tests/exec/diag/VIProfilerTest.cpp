// VI profiling: runs of two VIs through the kernel's hand-offs with a test
// clock, the snapshot's bytes with and without memory figures, the calls by
// reference, a VI that never ran, the two merges and no allocation while
// profiled VIs run.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <atomic>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "exec/diag/ProfileSnapshot.h"
#include "exec/diag/VIProfiler.h"
#include "exec/sched/ElementTracing.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "manager/memory/MemoryManager.h"
#include "support/ProcessZone.h"
#include "support/VITestSupport.h"
#include "vi/VIExecServices.h"

namespace ZB_FILE_LOCAL {

_HRTime gNow{};

int32_t TestClock(_HRTime* now) {
    *now = gNow;
    return 0;
}

_HRTime Seconds(uint32_t s, int32_t ns = 0) {
    return _HRTime{s, ns};
}

// The snapshot's form, written independently of the profiler's writer.
class Expected {
public:
    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v) {
        U8(static_cast<uint8_t>(v >> 8));
        U8(static_cast<uint8_t>(v));
    }
    void U32(uint32_t v) {
        U16(static_cast<uint16_t>(v >> 16));
        U16(static_cast<uint16_t>(v));
    }
    void F64(double v) {
        uint64_t b = 0;
        std::memcpy(&b, &v, 8);
        U32(static_cast<uint32_t>(b >> 32));
        U32(static_cast<uint32_t>(b));
    }
    void Text(std::string const& s, bool pascal) {
        if (pascal)
            U8(static_cast<uint8_t>(s.size()));
        else
            U32(static_cast<uint32_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    // own, the three further, transfer, total, callees, with callees, shortest, longest.
    void Stats(std::vector<double> const& times, int32_t runs, std::vector<int32_t> const& memory = {}) {
        for (double t : times)
            F64(t);
        for (int32_t m : memory)
            U32(static_cast<uint32_t>(m));
        U32(static_cast<uint32_t>(runs));
    }
    std::vector<uint8_t> bytes;
};

struct ProfiledVI {
    std::unique_ptr<VirtualInstrument> vi;
    std::unique_ptr<DSTM> map;
    OwnedDataSpace ds;
    ProfNode nodes[2]{};
    ~ProfiledVI() {
        if (ds)
            FreeProfStats(ds->Header());
    }
    DSHeader* Header() const { return ds->Header(); }
};

class VIProfilerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        InstallVIExecServices();
        InstallProfilerHooks();
        SetProfileClock(TestClock);
        SetVIProfileState(1);
        gVIProfile.memory = 0;
        m_context.traceFlags = kTraceFlagProfiling;
    }
    void TearDown() override {
        FreeSnapshotData(nullptr);
        SetProfileClock(nullptr);
        SetVIProfileState(0);
        gVIProfile.memory = 0;
    }

    // A VI of type 2 whose profile the host asked for; with a call by
    // reference of key 7 in its node list when asked.
    std::unique_ptr<ProfiledVI> Make(char const* pname, bool callByRef) {
        auto p = std::make_unique<ProfiledVI>();
        p->vi = NewTestVI(reinterpret_cast<unsigned char const*>(pname));
        p->vi->SetVIType(2);
        p->vi->SetVIFlags4(kVIFlag4ProfileRequested);
        p->map = MapOf({});
        MgErr err = mgNoErr;
        p->ds.reset(DataSpace::CreateDefault(&err, p->vi.get(), 8, 0, p->map.get()));
        EXPECT_EQ(err, mgNoErr);
        if (!p->ds)
            return p;
        p->vi->SetDataBlock(p->ds.get());
        if (callByRef) {
            p->nodes[0].next = &p->nodes[1];
            p->nodes[1].key = 7;
            p->nodes[1].called = 1;
        }
        p->Header()->paramTable = &p->nodes[0];
        p->Header()->viEntry.element.index = 2;
        p->Header()->viEntry.element.ds = p->Header();
        p->Header()->viEntry.element.owner = &m_context;
        EXPECT_EQ(AllocProfStats(p->Header()), mgNoErr);
        return p;
    }

    // A run from start to end on the test clock, through the hand-offs the
    // kernel calls; a call by reference inside it takes callTime.
    void Run(ProfiledVI& p, _HRTime start, _HRTime end, _HRTime callTime = {}) {
        QElement* const element = &p.Header()->viEntry.element;
        gNow = start;
        StartElementTracing(element);
        if (callTime.seconds || callTime.nanoseconds) {
            ProfStats* const block = p.nodes[1].statistics;
            block->runs = 1;
            block->times[kProfTotal] = block->times[kProfTotalWithCallees] = callTime;
            block->times[kProfOwn] = block->times[kProfShortest] = block->times[kProfLongest] = callTime;
        }
        gNow = end;
        ExitElementTracing(&m_context, element);
    }

    std::vector<uint8_t> Snapshot(std::vector<VirtualInstrument*> const& vis) {
        int32_t rows = -1;
        EXPECT_EQ(GatherSnapshotDataOf(nullptr, vis, &rows), mgNoErr);
        EXPECT_EQ(rows, static_cast<int32_t>(vis.size()));
        ProfWriter w;
        WriteProfileSnapshot(&w, nullptr);
        return w.Bytes();
    }

    DataServicesScope m_services;
    ExecContext m_context{};
};

TEST_F(VIProfilerTest, TheSnapshotOfTwoVIsWithAndWithoutMemoryFigures) {
    for (bool memory : {false, true}) {
        SCOPED_TRACE(memory);
        gVIProfile.memory = memory ? 1 : 0;
        auto a = Make("\x04" "a.vi", true);
        auto b = Make("\x04" "b.vi", false);
        ASSERT_TRUE(a->ds && b->ds);
        Run(*a, Seconds(10), Seconds(11, 500000000), Seconds(0, 500000000));
        Run(*a, Seconds(20), Seconds(22, 250000000));
        std::vector<uint8_t> const bytes = Snapshot({a->vi.get(), b->vi.get()});

        int32_t const growth = a->ds->Size();
        std::vector<int32_t> const aMemory =
            memory ? std::vector<int32_t>{growth, growth, growth, 0, 0, 0} : std::vector<int32_t>{};
        std::vector<int32_t> const none = memory ? std::vector<int32_t>(6, 0) : std::vector<int32_t>{};
        Expected e;
        e.U32(0);
        e.U32(gVIProfile.snapshotTime);
        e.U8(memory ? 1 : 0);
        e.U32(2);
        e.U16(2);
        e.Text("a.vi", false);
        e.Text("a.vi", true);
        e.Stats({3.75, 0, 0, 0, 0, 3.75, 0.5, 4.25, 1.5, 2.25}, 2, aMemory);
        e.F64(3.75 / 2);
        e.U32(1);
        e.U16(1);
        e.Stats({0.5, 0, 0, 0, 0, 0.5, 0, 0.5, 0.5, 0.5}, 1, none);
        e.F64(0.5);
        e.Text("", false);
        e.Text("Call By Ref.#1", true);
        e.U32(7);
        e.U16(2);
        e.Text("b.vi", false);
        e.Text("b.vi", true);
        e.Stats(std::vector<double>(10, 0), 0, none);
        e.F64(0);
        e.U32(0);
        EXPECT_EQ(bytes, e.bytes);
    }
}

TEST_F(VIProfilerTest, ProfiledRunsAllocateNothing) {
    auto a = Make("\x04" "a.vi", true);
    Run(*a, Seconds(1), Seconds(2), Seconds(0, 1000));
    uint32_t before[4] = {};
    uint32_t after[4] = {};
    MemGetCounters(before);
    for (uint32_t i = 0; i < 50; ++i)
        Run(*a, Seconds(10 + 2 * i), Seconds(11 + 2 * i), Seconds(0, 1000));
    MemGetCounters(after);
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
    EXPECT_EQ(ProfRecordOf(a->Header())->accumulated.runs, 51);
    EXPECT_EQ(ProfRecordOf(a->Header())->callByRefCount, 1);
}

TEST_F(VIProfilerTest, AnExitWithoutARecordIsReportedAndChangesNothing) {
    auto a = Make("\x04" "a.vi", false);
    FreeProfStats(a->Header());
    ProfileVIExit(a->Header());
    EXPECT_EQ(ProfRecordOf(a->Header()), nullptr);
    EXPECT_EQ(AllocProfStats(a->Header()), mgNoErr);
    ASSERT_NE(ProfRecordOf(a->Header()), nullptr);
    EXPECT_EQ(AllocProfStats(a->Header()), mgNoErr);
}

// The clock slots of a data space with very many clones do not fit one
// block: the profile record is refused, never made smaller than its slots.
TEST_F(VIProfilerTest, ClockSlotsBeyondOneBlockAreRefused) {
    auto a = Make("\x04" "a.vi", false);
    ASSERT_TRUE(a->ds);
    FreeProfStats(a->Header());
    int32_t const saved = a->Header()->cloneCount;
    for (int32_t clones : {1 << 27, INT32_MAX}) {
        a->Header()->cloneCount = clones;
        EXPECT_EQ(AllocProfStats(a->Header()), mFullErr) << clones;
        EXPECT_EQ(ProfRecordOf(a->Header()), nullptr) << clones;
    }
    a->Header()->cloneCount = saved;
    EXPECT_EQ(AllocProfStats(a->Header()), mgNoErr);
}

// A host reading the snapshot while another gathers and frees it reads one
// whole snapshot or none.
TEST_F(VIProfilerTest, ASnapshotWrittenWhileAnotherIsGatheredIsWhole) {
    auto a = Make("\x04" "a.vi", true);
    ASSERT_TRUE(a->ds);
    Run(*a, Seconds(1), Seconds(2), Seconds(0, 1000));
    std::vector<uint8_t> const whole = Snapshot({a->vi.get()});
    ProfWriter none;
    FreeSnapshotData(nullptr);
    WriteProfileSnapshot(&none, nullptr);
    std::atomic<int> rounds{0};
    std::thread gatherer([&] {
        std::vector<VirtualInstrument*> const vis{a->vi.get()};
        for (int i = 0; i < 300; ++i) {
            int32_t rows = 0;
            EXPECT_EQ(GatherSnapshotDataOf(nullptr, vis, &rows), mgNoErr);
            FreeSnapshotData(nullptr);
            rounds.fetch_add(1);
        }
    });
    int torn = 0;
    while (rounds.load() < 300) {
        ProfWriter w;
        WriteProfileSnapshot(&w, nullptr);
        // Past the snapshot's time.
        std::vector<uint8_t> const tail(w.Bytes().begin() + 8, w.Bytes().end());
        if (tail != std::vector<uint8_t>(whole.begin() + 8, whole.end()) &&
            tail != std::vector<uint8_t>(none.Bytes().begin() + 8, none.Bytes().end()))
            ++torn;
    }
    gatherer.join();
    EXPECT_EQ(torn, 0);
}

TEST_F(VIProfilerTest, NoSnapshotWhileProfilingIsOff) {
    SetVIProfileState(0);
    int32_t rows = -1;
    EXPECT_EQ(GatherSnapshotDataOf(nullptr, {}, &rows), 1);
    EXPECT_EQ(rows, -1);
}

ProfStats Block(int32_t runs, double total, int32_t avg, int32_t min, int32_t max) {
    ProfStats s{};
    s.runs = runs;
    s.times[kProfTotal] = Seconds(static_cast<uint32_t>(total), static_cast<int32_t>((total - static_cast<uint32_t>(total)) * 1e9));
    s.times[kProfShortest] = s.times[kProfLongest] = s.times[kProfTotal];
    s.bytes[0] = avg;
    s.bytes[1] = min;
    s.bytes[2] = max;
    return s;
}

TEST(ProfStatsMergeTest, AdditiveAndWeightedMergesAndCopiesIntoAnEmptyBlock) {
    ProfStats const a = Block(1, 1.5, 100, 100, 100);
    ProfStats const b = Block(3, 2.0, 20, 10, 40);

    ProfStats additive = b;
    MergeProfStats(a, &additive, true, ProfMerge::kAdditive);
    EXPECT_EQ(additive.runs, 4);
    EXPECT_EQ(additive.bytes[0], 120);
    EXPECT_EQ(additive.bytes[1], 110);
    EXPECT_EQ(additive.bytes[2], 140);
    EXPECT_DOUBLE_EQ(HRTimeToSeconds(additive.times[kProfTotal]), 3.5);
    EXPECT_DOUBLE_EQ(HRTimeToSeconds(additive.times[kProfShortest]), 1.5);
    EXPECT_DOUBLE_EQ(HRTimeToSeconds(additive.times[kProfLongest]), 2.0);

    ProfStats weighted = b;
    MergeProfStats(a, &weighted, true, ProfMerge::kWeighted);
    EXPECT_EQ(weighted.runs, 4);
    EXPECT_EQ(weighted.bytes[0], (100 * 1 + 20 * 3) / 4);
    EXPECT_EQ(weighted.bytes[1], 10);
    EXPECT_EQ(weighted.bytes[2], 100);

    ProfStats withoutMemory = b;
    MergeProfStats(a, &withoutMemory, false, ProfMerge::kAdditive);
    EXPECT_EQ(withoutMemory.bytes[0], 20);

    ProfStats empty{};
    MergeProfStats(a, &empty, true, ProfMerge::kWeighted);
    EXPECT_EQ(std::memcmp(&empty, &a, sizeof a), 0);

    ProfStats untouched = b;
    MergeProfStats(ProfStats{}, &untouched, true, ProfMerge::kAdditive);
    EXPECT_EQ(std::memcmp(&untouched, &b, sizeof b), 0);
}

}  // namespace ZB_FILE_LOCAL
