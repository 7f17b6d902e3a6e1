// A data space laid out as compiled code lays it out for front-panel data:
// a table of int32 indicators and flat-handle objects with their transfer
// records, a chart record with its table, an update queue, and a VI that
// owns it. Posts to the user-interface thread and the batch timer are
// recorded instead of being sent.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecPosting.h"
#include "exec/sched/ExecSettings.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "panel/fpdata/FPDCOView.h"
#include "panel/fpdata/FPDataHooks.h"
#include "panel/fpdata/TransferData.h"
#include "panel/fpdata/UpdateBatch.h"
#include "panel/fpdata/UpdateQueue.h"
#include "support/HookSlotsRestored.h"
#include "support/VITestSupport.h"

namespace fptest {

namespace fp = zb::fpdata;

// Lets tests call the transfer routines on a hand-built data space and then look at the bytes,
// flags and posts they leave. SetUp swaps the posting, timer and liveness hooks for stubs, creates
// the VI and data space, writes the object table and attaches a queue. A write on a shown panel
// then leaves a queue record and a recorded post, and RunPosted hands such posts to
// ProcessUpdateQueue, which brings the value to the panel slot. The stubs find the running fixture
// through the global gRecorder and the static s_live, so one fixture at a time can be active.
struct Post {
    int32_t message;
    intptr_t a1, a2;
    int32_t dropIfEqual;
};

// Every post and timer start recorded, for any thread.
struct Recorder {
    // Guards posts only; the timer counters are atomics and are touched without it.
    std::mutex mutex;
    std::vector<Post> posts;
    std::atomic<int32_t> timerStarts{0};
    std::atomic<int32_t> timerStops{0};
    std::atomic<int32_t> timerPending{0};

    // Swaps in an empty list under the lock, so each post is handed out once and one that arrives
    // during a drain waits for the next call.
    std::vector<Post> Take() {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(posts, {});
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return posts.size();
    }
};

// A global because the hooks are plain function pointers and cannot capture the fixture.
inline Recorder* gRecorder = nullptr;

inline MgErr RecordPost(int32_t, int32_t message, intptr_t a1, intptr_t a2, intptr_t, intptr_t, intptr_t,
                        int32_t dropIfEqual, int32_t, int32_t) {
    // Held over both the search and the append, so two threads posting the same message cannot
    // both miss each other's entry.
    std::lock_guard<std::mutex> lock(gRecorder->mutex);
    // A new post with dropIfEqual set is dropped, with success returned, while one with equal
    // message, a1 and a2 still waits. Two such posts for one data space leave one entry; after
    // Take the same post is accepted again.
    for (Post const& p : gRecorder->posts)
        if (dropIfEqual && p.message == message && p.a1 == a1 && p.a2 == a2)
            return mgNoErr;
    gRecorder->posts.push_back(Post{message, a1, a2, dropIfEqual});
    return mgNoErr;
}

inline constexpr int32_t kObjects = 8;
// Must hold the alignment slack of up to 7 bytes, the kObjects table entries and 8 * 96 = 768
// bytes of records, so check it when raising kObjects or the stride.
inline constexpr int32_t kArea = 8192;
// A multiple of 8, so every record keeps the alignment of the first.
inline constexpr int32_t kRecordStride = 96;
inline constexpr int32_t kCopy4 = 3;  // the 4-byte copy routine
inline constexpr int32_t kChartObject = 7;

// A derived fixture runs this SetUp before its own steps and this TearDown after them, since the
// table and the stubs exist only in between.
class FPDataFixture : public testing::Test {
protected:
    // The hooks as the test found them, put back after it.
    HookSlotsRestored const m_hooks;

    void SetUp() override {
        m_savedPost = gExecPostZBMessage.load();
        // Set before RecordPost is installed, because the stub dereferences it without a check.
        gRecorder = &m_recorder;
        gExecPostZBMessage.store(RecordPost);
        m_savedStart = gFPDataHooks.startBatchTimer.load();
        m_savedStop = gFPDataHooks.stopBatchTimer.load();
        m_savedLive = gFPDataHooks.isLiveVI.load();
        // No timer runs: timerPending only notes that a flush is due, and the test has to call the
        // flush itself.
        gFPDataHooks.startBatchTimer.store([](int32_t) {
            gRecorder->timerStarts.fetch_add(1);
            gRecorder->timerPending.store(1);
        });
        gFPDataHooks.stopBatchTimer.store([] {
            gRecorder->timerStops.fetch_add(1);
            gRecorder->timerPending.store(0);
        });
        gFPDataHooks.isLiveVI.store([](VirtualInstrument* vi) { return vi != nullptr && s_live == vi; });
        m_savedRate = GetExecSettings().fpUpdateRate.load();
        // Rate 0 makes updates post directly; a test that wants the batch sets another rate.
        SetRate(0);

        m_vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x06" "fpd.vi"));
        s_live = m_vi.get();
        m_map = MapOf({{SizedBlock(sizeof(DSInfo)), 0}, {SizedBlock(kArea), 0}});
        // Starts as a failure so that a call that leaves it untouched does not pass the check
        // below.
        MgErr err = 1;
        m_ds.reset(DataSpace::CreateDefault(&err, m_vi.get(), 8, 0, m_map.get()));
        ASSERT_EQ(err, mgNoErr);
        m_vi->SetDataBlock(m_ds.get());
        // Records with mutexes want pointer alignment.
        m_area = (static_cast<int32_t>(m_map->GetEntry(2).GetDataOffset()) + 7) & ~7;
        BuildTable();
        m_ds->Life().updateQueue = fp::NewHeapUpdateQueue(16);
        ASSERT_NE(m_ds->Life().updateQueue, nullptr);
    }

    void TearDown() override {
        // The call takes no data space: the batch is shared, so it is disposed of while the data
        // space its entries may name still exists.
        fp::DisposeDCOUpdateBatch();
        for (int32_t i = 0; i < kObjects; ++i)
            fp::InitDisposeDCOTransferRec(Record(i), 0);
        for (UHandle h : m_handles)
            DSDisposeHandle(h);
        // Queue() reads the pointer through the data space, so the queue goes first and the
        // pointer is cleared before the data space is destroyed.
        fp::DisposeHeapUpdateQueue(Queue());
        m_ds->Life().updateQueue = nullptr;
        m_vi->SetDataBlock(nullptr);
        m_ds.reset();
        s_live = nullptr;
        m_vi.reset();
        GetExecSettings().fpUpdateRate.store(m_savedRate);
        gFPDataHooks.isLiveVI.store(m_savedLive);
        gFPDataHooks.startBatchTimer.store(m_savedStart);
        gFPDataHooks.stopBatchTimer.store(m_savedStop);
        // The real post routine returns before gRecorder becomes null, so the stub is never
        // reached without a recorder.
        gExecPostZBMessage.store(m_savedPost);
        gRecorder = nullptr;
    }

    static void SetRate(int32_t ms) { GetExecSettings().fpUpdateRate.store(ms); }

    DSHeader* H() const { return m_ds->Header(); }
    DataSpace* DS() const { return m_ds.get(); }
    VirtualInstrument* VI() const { return m_vi.get(); }
    fp::HeapUpdateQueue* Queue() const { return static_cast<fp::HeapUpdateQueue*>(m_ds->Life().updateQueue); }
    uint8_t* At(int32_t offset) const { return m_ds->Data() + offset; }
    int32_t Area() const { return m_area; }

    int32_t RecordOffset(int32_t i) const {
        return m_area + kObjects * static_cast<int32_t>(sizeof(DCORecord)) + i * kRecordStride;
    }
    // Within a stride the panel value starts at 32 and the transfer value at 48: for object 1 that
    // is 128 and 144 bytes after the first record.
    int32_t PanelOffset(int32_t i) const { return RecordOffset(i) + 32; }
    int32_t TransferOffset(int32_t i) const { return RecordOffset(i) + 48; }
    DCORecord* Entry(int32_t i) const { return reinterpret_cast<DCORecord*>(At(m_area)) + i; }
    DCOTransferRecord* Record(int32_t i) const { return reinterpret_cast<DCOTransferRecord*>(At(RecordOffset(i))); }
    int32_t& PanelInt(int32_t i) const { return *reinterpret_cast<int32_t*>(At(PanelOffset(i))); }
    int32_t& TransferInt(int32_t i) const { return *reinterpret_cast<int32_t*>(At(TransferOffset(i))); }
    // Views the same bytes as TransferInt; only object 6 is set up to hold a handle there.
    UHandle& TransferHandle(int32_t i) const { return *reinterpret_cast<UHandle*>(At(TransferOffset(i))); }

    // A panel that is shown and notified: writes owe it updates.
    void ShowPanel() {
        // Any non-null pointer marks a panel as present. This is not a panel object, so nothing
        // may look inside it.
        H()->frontPanel = this;
        H()->panelNotify = 1;
    }

    // A handle that the fixture frees.
    UHandle Handle(std::vector<uint8_t> const& bytes) {
        UHandle h = DSNewHandle(static_cast<uint32_t>(bytes.size()));
        EXPECT_NE(h, nullptr);
        // An empty vector may return a null data pointer, which memcpy must not be given.
        if (!bytes.empty())
            std::memcpy(*h, bytes.data(), bytes.size());
        m_handles.push_back(h);
        return h;
    }
    // Passes ownership to the fixture; a handle given twice would be disposed of twice.
    void Keep(UHandle h) { m_handles.push_back(h); }

    // Drains what was posted the way the main event procedure does.
    int32_t RunPosted() {
        // Counts posts, not queue records: one post can stand for several records.
        int32_t n = 0;
        for (Post const& p : m_recorder.Take()) {
            EXPECT_EQ(p.message, fp::kMsgProcessUpdateQueue);
            fp::ProcessUpdateQueue(reinterpret_cast<DataSpace*>(p.a1), reinterpret_cast<VirtualInstrument*>(p.a2), 1);
            ++n;
        }
        return n;
    }

    // Declared ahead of the VI, map and data space, so it is constructed before them and destroyed
    // after them.
    DataServicesScope m_services;
    Recorder m_recorder;
    inline static VirtualInstrument* s_live = nullptr;

private:
    // Objects 0 to 5 int32 indicators, 6 a flat array of int32 in a handle,
    // 7 an int32 chart.
    void BuildTable() {
        H()->dcoCount = kObjects;
        H()->dcoTableOffset = m_area;
        // Panel-only writes copy nothing while this flag is 0.
        H()->panelActivity[0] = 1;
        for (int32_t i = 0; i < kObjects; ++i) {
            DCORecord* e = Entry(i);
            std::memset(e, 0, sizeof *e);
            e->reserved0 = static_cast<uint16_t>(i);
            e->dataOffset = RecordOffset(i);
            e->dataIndex = -1;
            // The size of a 4-byte value; a test with wider values changes it together with the
            // entry's copy flags.
            e->eltOffset = 4;
            e->valueOffset = PanelOffset(i);
            e->reserved28 = TransferOffset(i);
            e->copyRoutine = kCopy4;
            SetDCOByte(e, fp::kEntByteCompare, 1);
            ASSERT_EQ(fp::InitDisposeDCOTransferRec(Record(i), 1), mgNoErr);
        }
        DCORecord* array = Entry(6);
        SetDCOByte(array, fp::kEntByteCompare, 0);
        array->reserved36 = 4;  // element size of reads
        Entry(kChartObject)->copyFlags = fp::kEntFlagChart;
    }

    std::unique_ptr<VirtualInstrument> m_vi;
    std::unique_ptr<DSTM> m_map;
    OwnedDataSpace m_ds;
    int32_t m_area = 0;
    std::vector<UHandle> m_handles;
    ExecPostZBMessageFn m_savedPost = nullptr;
    void (*m_savedStart)(int32_t) = nullptr;
    void (*m_savedStop)() = nullptr;
    bool (*m_savedLive)(VirtualInstrument*) = nullptr;
    int32_t m_savedRate = 10;
};

}  // namespace fptest
