// Entry points: clones cached behind VI references, reserved from any
// thread, run synchronously on the caller's thread, grown on the
// user-interface thread, released and disposed of.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "context/app/ZBContext.h"
#include "context/app/ZBContextBinding.h"
#include "context/app/ContextServices.h"
#include "exec/kernel/DefaultExecBehavior.h"
#include "exec/entry/EntryPointRefs.h"
#include "exec/entry/VIEntryPoint.h"
#include "exec/kernel/EntryPointContexts.h"
#include "exec/sched/ExecCommandServices.h"
#include "exec/sched/ExecPosting.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/sched/VIExecState.h"
#include "exec/support/ExecTestSupport.h"
#include "exec/support/RunVITestSupport.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

using runvi_test::RunVI;
using runvi_test::TheBodies;

// The VI server's references as the entry points see them: reference 1
// names the source VI; every clone reference has a RunVI of its own whose
// run doubles the number its caller left for it.
class Clones {
public:
    static Clones*& The() {
        static Clones* clones = nullptr;
        return clones;
    }
    Clones() {
        The() = this;
        EntryPointRefServices& s = GetEntryPointRefServices();
        s.openVIRef = [](VirtualInstrument* vi, uint32_t options, uint32_t* ref) { return The()->Open(vi, options, ref); };
        s.resolveVIRef = [](uint32_t ref) { return The()->Resolve(ref); };
        s.viRefHeader = [](uint32_t ref, DSHeader** h) { return The()->Header(ref, h); };
        s.releaseVIRef = [](uint32_t ref) { return The()->Release(ref); };
    }
    ~Clones() {
        GetEntryPointRefServices() = EntryPointRefServices{};
        The() = nullptr;
    }

    RunVI m_source;
    int16_t m_type = 2;
    uint32_t m_state = 1;
    uint32_t m_flags3 = 0;
    int32_t m_failAfter = -1;  // opens that succeed before one fails
    std::atomic<int32_t> m_released{0};
    std::map<DSHeader*, int> m_numbers;
    std::mutex m_numbersMutex;

    int Number(DSHeader* h) {
        std::lock_guard<std::mutex> lock(m_numbersMutex);
        return m_numbers[h];
    }
    void SetNumber(DSHeader* h, int n) {
        std::lock_guard<std::mutex> lock(m_numbersMutex);
        m_numbers[h] = n;
    }
    size_t Live() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_clones.size();
    }

private:
    MgErr Open(VirtualInstrument* vi, uint32_t options, uint32_t* ref) {
        EXPECT_EQ(options, 0xA00u);
        // The source, or for later clones the first clone's VI.
        EXPECT_NE(vi, nullptr);
        if (m_failAfter == 0)
            return 1026;
        if (m_failAfter > 0)
            --m_failAfter;
        auto clone = std::make_unique<RunVI>(m_type, m_state);
        clone->VI()->SetVIFlags3(clone->VI()->GetVIFlags3() | m_flags3);
        clone->Runs([](DSHeader* h, QElement* e) {
            The()->SetNumber(h, 2 * The()->Number(h));
            return runvi_test::Done(h, e);
        });
        std::lock_guard<std::mutex> lock(m_mutex);
        *ref = ++m_next;
        m_clones[*ref] = std::move(clone);
        return mgNoErr;
    }
    VirtualInstrument* Resolve(uint32_t ref) {
        if (ref == 1)
            return m_source.VI();
        std::lock_guard<std::mutex> lock(m_mutex);
        auto const it = m_clones.find(ref);
        return it == m_clones.end() ? nullptr : it->second->VI();
    }
    MgErr Header(uint32_t ref, DSHeader** h) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto const it = m_clones.find(ref);
        *h = it == m_clones.end() ? nullptr : it->second->H();
        return *h ? mgNoErr : 42;
    }
    MgErr Release(uint32_t ref) {
        std::unique_ptr<RunVI> doomed;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto const it = m_clones.find(ref);
            if (it == m_clones.end())
                return 1026;
            doomed = std::move(it->second);
            m_clones.erase(it);
        }
        ++m_released;
        return mgNoErr;
    }

    std::mutex m_mutex;
    uint32_t m_next = 1;
    std::map<uint32_t, std::unique_ptr<RunVI>> m_clones;
};

int32_t PumpOnce() {
    ThMsgPump(0);
    return 0;
}

class VIEntryPointTest : public ExecSystemsTest {
protected:
    void SetUp() override {
        ExecSystemsTest::SetUp();
        ASSERT_EQ(WEventQueueInit(1), mgNoErr);
        // Posted procedures go to the user-interface thread's queue.
        gExecPostUserProc.store([](WPostedProc proc, int32_t dropIfEqual, int32_t loopType, intptr_t a0, intptr_t a1,
                                   intptr_t a2, intptr_t a3, int32_t, WPostedProc hold) {
            return WPostProc(proc, dropIfEqual, loopType, a0, a1, a2, a3, hold);
        });
        m_clones = std::make_unique<Clones>();
    }
    void TearDown() override {
        m_clones.reset();
        gExecPostUserProc.store(nullptr);
        WEventQueueInit(0);
        SetEntryPointUIWaitBound(30000);
        ExecSystemsTest::TearDown();
    }
    VIENTRYPOINT* NewRecord() {
        VIENTRYPOINT* record = nullptr;
        EXPECT_EQ(NewVIEntryPoint(&record, 1), mgNoErr);
        return record;
    }
    // Runs the user-interface loop until done holds.
    static bool PumpUntil(std::function<bool()> const& done) {
        return WaitFor(done, std::chrono::seconds(20), [] { PumpOnce(); }, std::chrono::microseconds(200));
    }

    DataServicesScope m_services;
    runvi_test::RunHookScope m_hooks;
    runvi_test::BodiesScope m_bodies;
    std::unique_ptr<Clones> m_clones;
};

TEST_F(VIEntryPointTest, ANewRecordHoldsTwoFreeClonesAndBadReferencesAreRefused) {
    VIENTRYPOINT* record = NewRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->inUse.load(), 2);
    EXPECT_EQ(m_clones->Live(), 2u);
    EXPECT_EQ(record->cache[0].header, record->mainHeader);
    EXPECT_EQ(record->cache[0].ref, record->mainRef);
    EXPECT_EQ(record->cache[1].free, 1);
    DisposeEntryPointDS(&record);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(m_clones->Live(), 0u);

    VIENTRYPOINT* none = reinterpret_cast<VIENTRYPOINT*>(this);
    EXPECT_EQ(NewVIEntryPoint(&none, 0), 1);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(NewVIEntryPoint(&none, 77), 1026);
    m_clones->m_failAfter = 1;
    EXPECT_EQ(NewVIEntryPoint(&none, 1), 1026);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(m_clones->Live(), 0u) << "the first clone is given back with the record";
}

TEST_F(VIEntryPointTest, OnTheUserInterfaceThreadTheCacheGrowsTwoAtATimeToFortyThenGivesUpAfterTheBound) {
    VIENTRYPOINT* record = NewRecord();
    std::vector<int32_t> sizes;
    std::vector<int32_t> indices;
    for (int32_t i = 0; i < kVIEPCacheSize; ++i) {
        DSHeader* h = nullptr;
        int32_t index = -1;
        ASSERT_EQ(ReserveEntryPointDS(record, &h, &index), mgNoErr);
        EXPECT_EQ(h, record->cache[index].header);
        indices.push_back(index);
        if (sizes.empty() || sizes.back() != record->inUse.load())
            sizes.push_back(record->inUse.load());
    }
    std::vector<int32_t> expected;
    for (int32_t n = 2; n <= 40; n += 2)
        expected.push_back(n);
    EXPECT_EQ(sizes, expected);
    for (int32_t i = 0; i < kVIEPCacheSize; ++i)
        EXPECT_EQ(indices[static_cast<size_t>(i)], i);

    SetEntryPointUIWaitBound(50);
    DSHeader* h = reinterpret_cast<DSHeader*>(this);
    int32_t index = 5;
    EXPECT_EQ(ReserveEntryPointDS(record, &h, &index), 1018);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(record->inUse.load(), 40);
    EXPECT_TRUE(m_reports.contains("every clone of the entry point is busy"));

    for (int32_t i = 0; i < kVIEPCacheSize; ++i)
        EXPECT_EQ(ReleaseEntryPointDS(record, record->cache[i].header, i), mgNoErr);
    EXPECT_EQ(record->reserved.load(), 0);
    DisposeEntryPointDS(&record);
    EXPECT_EQ(m_clones->Live(), 0u);
}

TEST_F(VIEntryPointTest, GrowthAddsWaitersPlusTwoRoundedDownToEvenAndStopsAtForty) {
    struct Case {
        int32_t inUse;
        int32_t waiters;
        int32_t after;
    };
    for (Case const c : {Case{2, 0, 4}, Case{2, 1, 4}, Case{2, 4, 8}, Case{38, 3, 40}, Case{39, 4, 40}, Case{40, 7, 40}}) {
        VIENTRYPOINT* record = NewRecord();
        record->waiters.store(c.waiters);
        while (record->inUse.load() < c.inUse) {
            int32_t const before = record->inUse.load();
            record->waiters.store(std::max(0, c.inUse - before - 2));
            IncreaseVIEPCache(record);
            ASSERT_GT(record->inUse.load(), before);
        }
        if (record->inUse.load() > c.inUse) {
            // One entry fewer: its clone given back by hand.
            int32_t const last = record->inUse.load() - 1;
            GetEntryPointRefServices().releaseVIRef(record->cache[last].ref);
            record->cache[last] = VIEPCacheEntry{};
            record->inUse.store(last);
        }
        ASSERT_EQ(record->inUse.load(), c.inUse);
        record->waiters.store(c.waiters);
        IncreaseVIEPCache(record);
        EXPECT_EQ(record->inUse.load(), c.after) << c.inUse << " in use, " << c.waiters << " waiters";
        record->waiters.store(0);
        DisposeEntryPointDS(&record);
    }
    EXPECT_EQ(m_clones->Live(), 0u);
}

TEST_F(VIEntryPointTest, AFailedGrowthIsStickyForEveryLaterReservation) {
    VIENTRYPOINT* record = NewRecord();
    m_clones->m_failAfter = 1;
    IncreaseVIEPCache(record);
    EXPECT_EQ(record->inUse.load(), 3);
    EXPECT_EQ(record->sticky.load(), 1026);
    DSHeader* h = nullptr;
    int32_t index = 0;
    EXPECT_EQ(ReserveEntryPointDS(record, &h, &index), 1026);
    EXPECT_EQ(index, -1);
    DisposeEntryPointDS(&record);
    EXPECT_EQ(m_clones->Live(), 0u);
}

TEST_F(VIEntryPointTest, ReleasesWithBadArgumentsAreRefusedAndChangeNothing) {
    VIENTRYPOINT* record = NewRecord();
    DSHeader* h = nullptr;
    int32_t index = -1;
    ASSERT_EQ(ReserveEntryPointDS(record, &h, &index), mgNoErr);
    for (int32_t bad : {-1, 2, 40}) {
        EXPECT_EQ(ReleaseEntryPointDS(record, h, bad), 1018) << bad;
        EXPECT_EQ(record->reserved.load(), 1);
        EXPECT_EQ(record->cache[index].free, 0);
    }
    EXPECT_EQ(ReleaseEntryPointDS(record, nullptr, index), 1018);
    EXPECT_EQ(ReleaseEntryPointDS(nullptr, h, index), 1018);
    int32_t unused = 0;
    EXPECT_EQ(ReserveEntryPointDS(record, nullptr, &unused), 1018);
    EXPECT_EQ(unused, -1);
    EXPECT_EQ(ReleaseEntryPointDS(record, h, index), mgNoErr);
    EXPECT_EQ(record->cache[index].free, 1);
    DisposeEntryPointDS(&record);
}

// A slot that is free, never reserved or released already, is not released
// again: the counts and the owner's holds stay as they were.
TEST_F(VIEntryPointTest, ReleasingAFreeSlotIsRefusedAndChangesNothing) {
    VIENTRYPOINT* record = NewRecord();
    ASSERT_EQ(record->inUse.load(), 2);
    DSHeader* h = nullptr;
    int32_t index = -1;
    ASSERT_EQ(ReserveEntryPointDS(record, &h, &index), mgNoErr);
    int32_t const neverReserved = 1 - index;
    DSHeader* const neverHeader = record->cache[neverReserved].header;
    int32_t const holds = record->holds.load();
    EXPECT_EQ(ReleaseEntryPointDS(record, neverHeader, neverReserved), 1018);
    EXPECT_EQ(record->reserved.load(), 1);
    EXPECT_EQ(record->holds.load(), holds);
    EXPECT_EQ(record->cache[index].free, 0);
    EXPECT_EQ(ReleaseEntryPointDS(record, h, index), mgNoErr);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(ReleaseEntryPointDS(record, h, index), 1018) << attempt;
        EXPECT_EQ(record->reserved.load(), 0) << attempt;
        EXPECT_EQ(record->holds.load(), holds - 1) << attempt;
        EXPECT_EQ(record->cache[index].free, 1) << attempt;
    }
    DisposeEntryPointDS(&record);
    EXPECT_EQ(record, nullptr);
}

// The context of every VI here, with the local execution interface.
class EntryPointContext {
public:
    EntryPointContext() {
        ZBContextBindingHolder binding(new LocalHostBinding(nullptr));
        s_context = new ZBContext(nullptr, reinterpret_cast<unsigned char const*>("\x02" "ep"), binding, 0, 0, nullptr);
        s_context->AddRef();
        TargetExecBehavior* behavior = new DefaultExecBehavior;
        EXPECT_EQ(s_context->SetTargetExecBehavior(&behavior, 0), mgNoErr);
        GetExecVIServices().viContext = [](VirtualInstrument const*) { return s_context; };
    }
    ~EntryPointContext() {
        GetExecVIServices().viContext = nullptr;
        ContextServices& services = GetContextServices();
        auto const saved = services.closeOpInProgress;
        services.closeOpInProgress = [] { return true; };
        s_context->ReleaseRef();
        services.closeOpInProgress = saved;
        ZBContext::ProcessDelayedUnInits();
        s_context = nullptr;
    }
    EntryPointContext(EntryPointContext const&) = delete;
    EntryPointContext& operator=(EntryPointContext const&) = delete;

    ZBContext* Context() const { return s_context; }

private:
    static inline ZBContext* s_context = nullptr;
};

// A context whose resets of proxy-caller clones run the given step.
class ResettingContext : public EntryPointContext {
public:
    using ResetStep = void (*)(DataSpace* ds);
    explicit ResettingContext(ResetStep step) {
        s_step = step;
        gExecCommandHooks.proxyResetVI.store([](DataSpace* ds, int32_t wait) {
            EXPECT_EQ(wait, 1);
            s_step(ds);
        });
    }
    ~ResettingContext() { gExecCommandHooks.proxyResetVI.store(nullptr); }

private:
    static inline ResetStep s_step = nullptr;
};

// A context whose pauses of VIs are counted.
class PausingContext : public EntryPointContext {
public:
    PausingContext() {
        s_paused = 0;
        gExecCommandHooks.viPause.store([](VirtualInstrument*) { ++s_paused; });
    }
    ~PausingContext() { gExecCommandHooks.viPause.store(nullptr); }

    static inline std::atomic<int32_t> s_paused{0};
};

TEST_F(VIEntryPointTest, DisposingWhileAReservationIsHeldResetsItAndTheLastReleaseFreesTheRecord) {
    // Proxy-caller clones, running, in a context with an execution interface.
    static std::vector<DataSpace*> s_resets;
    s_resets.clear();
    ResettingContext context([](DataSpace* ds) { s_resets.push_back(ds); });
    m_clones->m_type = 8;
    m_clones->m_state = 2;

    VIENTRYPOINT* record = NewRecord();
    DSHeader* h = nullptr;
    int32_t index = -1;
    ASSERT_EQ(ReserveEntryPointDS(record, &h, &index), mgNoErr);
    VIENTRYPOINT* handle = record;
    DisposeEntryPointDS(&handle);
    EXPECT_EQ(handle, record) << "kept while reserved";
    EXPECT_EQ(EntryPointIsClosing(record), 1);
    EXPECT_EQ(s_resets, (std::vector<DataSpace*>{DataSpaceOf(h)}));
    DSHeader* other = nullptr;
    int32_t otherIndex = 0;
    EXPECT_EQ(ReserveEntryPointDS(record, &other, &otherIndex), 1018) << "a closing record reserves nothing";
    EXPECT_EQ(otherIndex, -1);
    EXPECT_EQ(m_clones->Live(), 2u);
    EXPECT_EQ(ReleaseEntryPointDS(record, h, index), 1122);
    EXPECT_EQ(m_clones->Live(), 0u);
}

TEST_F(VIEntryPointTest, AReleaseDuringTheDisposalsResetLeavesTheFreeingToTheDisposal) {
    // The call ends while the disposal waits for its reset: the disposal,
    // still walking the cache, frees the record once it is done with it.
    static VIENTRYPOINT* s_record = nullptr;
    static DSHeader* s_header = nullptr;
    static int32_t s_index = -1;
    static MgErr s_released = -1;
    ResettingContext context([](DataSpace*) { s_released = ReleaseEntryPointDS(s_record, s_header, s_index); });
    m_clones->m_type = 8;
    m_clones->m_state = 2;

    s_record = NewRecord();
    ASSERT_EQ(ReserveEntryPointDS(s_record, &s_header, &s_index), mgNoErr);
    VIENTRYPOINT* handle = s_record;
    DisposeEntryPointDS(&handle);
    EXPECT_EQ(s_released, 1122);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(m_clones->Live(), 0u);
}

TEST_F(VIEntryPointTest, NewClonesPauseOnlyWhenTheContextsDebugServerIsOnAndWaitsOnLaunch) {
    struct Case {
        char const* what;
        int32_t enabled;
        int32_t waits;
        uint32_t state;   // of each new clone
        uint32_t flags3;  // of each new clone
        int32_t paused;   // of the record's two clones
    };
    Case const cases[] = {
        {"on and waiting", 1, 1, 1, 0, 2},
        {"off", 0, 1, 1, 0, 0},
        {"not waiting", 1, 0, 1, 0, 0},
        {"already paused", 1, 1, 1 | kExecStatePauseBit, 0, 0},
        {"a clone of a clone", 1, 1, 1, kVIFlag3Clone, 0},
    };
    PausingContext context;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        context.Context()->Config().debugServerEnabled = c.enabled;
        context.Context()->Config().debugServerWaitOnLaunch = c.waits;
        m_clones->m_state = c.state;
        m_clones->m_flags3 = c.flags3;
        PausingContext::s_paused = 0;
        VIENTRYPOINT* record = NewRecord();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(PausingContext::s_paused.load(), c.paused);
        DisposeEntryPointDS(&record);
    }
}

TEST_F(VIEntryPointTest, ACallFromAForeignThreadRunsTheCloneThereAndMarksItsTable) {
    VIENTRYPOINT* record = NewRecord();
    std::thread::id ranOn;
    uint32_t tableFlags = 0;
    int result = 0;
    MgErr reserveErr = -1, callErr = -1, releaseErr = -1;
    std::thread caller([&] {
        DSHeader* h = nullptr;
        int32_t index = -1;
        reserveErr = ReserveEntryPointDS(record, &h, &index);
        if (reserveErr)
            return;
        m_clones->SetNumber(h, 21);
        callErr = ExecEntryPointCall(h, nullptr, 0);
        ranOn = std::this_thread::get_id();
        tableFlags = static_cast<ParamTable*>(h->paramTable)->flags;
        result = m_clones->Number(h);
        releaseErr = ReleaseEntryPointDS(record, h, index);
        ReleaseEntryPointEC(1);
    });
    caller.join();
    EXPECT_EQ(reserveErr, mgNoErr);
    EXPECT_EQ(callErr, mgNoErr);
    EXPECT_EQ(releaseErr, mgNoErr);
    EXPECT_EQ(result, 42);
    EXPECT_EQ(tableFlags & 0xFFFFu, 0xFFFFu);
    EXPECT_EQ(ExecEntryPointCall(nullptr, nullptr, 0), 1018);
    DisposeEntryPointDS(&record);
}

TEST_F(VIEntryPointTest, ForeignThreadsWaitWhileTheUserInterfaceThreadGrowsTheCache) {
    VIENTRYPOINT* record = NewRecord();
    constexpr int kCallers = 6;
    std::atomic<int> done{0};
    std::atomic<int> failures{0};
    std::atomic<bool> hold{true};
    std::vector<std::thread> callers;
    for (int i = 0; i < kCallers; ++i)
        callers.emplace_back([&, i] {
            DSHeader* h = nullptr;
            int32_t index = -1;
            if (ReserveEntryPointDS(record, &h, &index)) {
                ++failures;
            } else {
                m_clones->SetNumber(h, i);
                if (ExecEntryPointCall(h, nullptr, 0) || m_clones->Number(h) != 2 * i)
                    ++failures;
                // Every clone stays reserved until all are, so the cache must grow.
                ++done;
                while (hold.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (ReleaseEntryPointDS(record, h, index))
                    ++failures;
            }
            ReleaseEntryPointEC(1);
        });
    EXPECT_TRUE(PumpUntil([&] { return done.load() + failures.load() == kCallers; }));
    EXPECT_GE(record->inUse.load(), kCallers);
    EXPECT_LE(record->inUse.load(), kVIEPCacheSize);
    EXPECT_EQ(record->inUse.load() % 2, 0);
    hold = false;
    for (std::thread& t : callers)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(record->reserved.load(), 0);
    EXPECT_EQ(record->waiters.load(), 0);
    DisposeEntryPointDS(&record);
}

TEST_F(VIEntryPointTest, OnTheUserInterfaceThreadWithFortyBusyClonesAPostedReleaseLetsTheReservationThrough) {
    VIENTRYPOINT* record = NewRecord();
    static VIENTRYPOINT* s_record = nullptr;
    s_record = record;
    for (int32_t i = 0; i < kVIEPCacheSize; ++i) {
        DSHeader* h = nullptr;
        int32_t index = -1;
        ASSERT_EQ(ReserveEntryPointDS(record, &h, &index), mgNoErr);
    }
    // Another thread asks the user-interface thread to release clone 7.
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        WPostProc(
            [](intptr_t, intptr_t, intptr_t, intptr_t) {
                return static_cast<int32_t>(ReleaseEntryPointDS(s_record, s_record->cache[7].header, 7));
            },
            0, 3, 0, 0, 0, 0, nullptr);
    });
    DSHeader* h = nullptr;
    int32_t index = -1;
    EXPECT_EQ(ReserveEntryPointDS(record, &h, &index), mgNoErr);
    poster.join();
    EXPECT_EQ(index, 7);
    for (int32_t i = 0; i < kVIEPCacheSize; ++i)
        EXPECT_EQ(ReleaseEntryPointDS(record, record->cache[i].header, i), mgNoErr);
    DisposeEntryPointDS(&record);
    s_record = nullptr;
}

// A growth the user-interface thread took off its queue before the record
// was freed runs after: it finds the record gone and touches nothing.
TEST_F(VIEntryPointTest, AGrowthTakenOffTheQueueBeforeTheRecordIsFreedRunsAfterItWithoutTouchingIt) {
    VIENTRYPOINT* record = NewRecord();
    DSHeader* h[2] = {};
    int32_t index[2] = {-1, -1};
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(ReserveEntryPointDS(record, &h[i], &index[i]), mgNoErr);
    std::atomic<MgErr> foreign{-1};
    std::thread caller([&] {
        DSHeader* mine = nullptr;
        int32_t at = -1;
        MgErr err = ReserveEntryPointDS(record, &mine, &at);
        if (!err)
            err = ReleaseEntryPointDS(record, mine, at);
        ReleaseEntryPointEC(1);
        foreign = err;
    });
    ASSERT_TRUE(WaitFor([] { return WCountAvailableEvents() > 0; }, std::chrono::seconds(20)));
    WEvent growth{};
    ASSERT_TRUE(WGetNextEvent(&growth));
    ASSERT_EQ(growth.what, kWEvProcCall);
    // The releases let the waiting caller through; then the record goes.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(ReleaseEntryPointDS(record, h[i], index[i]), mgNoErr);
    caller.join();
    EXPECT_EQ(foreign.load(), mgNoErr);
    DisposeEntryPointDS(&record);
    ASSERT_EQ(record, nullptr);
    EXPECT_EQ(m_clones->Live(), 0u);
    auto const proc = reinterpret_cast<WPostedProc>(growth.data[0]);
    EXPECT_EQ(proc(growth.data[1], growth.data[2], growth.data[3], growth.data[4]), 0);
    EXPECT_EQ(m_clones->Live(), 0u) << "no clone opened for the freed record";
}

}  // namespace ZB_FILE_LOCAL
