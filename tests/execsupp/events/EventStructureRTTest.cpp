// The run time of event structures: the case for the front event, the
// time-out case, the choice of the oldest event across the structure's
// queue and its registrations' queues, and the end of a handling.
#include "execsupp/events/EventStructureRT.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "editor/StartupStepHooks.h"
#include "execsupp/events/DynEventReg.h"
#include "execsupp/events/EventOracle.h"
#include "execsupp/events/EventRefnumJars.h"
#include "execsupp/events/EventServices.h"
#include "execsupp/events/EventTestSupport.h"
#include "execsupp/fileio/RefnumValidity.h"
#include "manager/app/GenCallbackSlots.h"
#include "objmgr/core/ObjMgrServices.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"
#include "typedesc/core/descriptor/TDServices.h"

namespace ZB_FILE_LOCAL {

using namespace events_test;

// Plays the part of an event structure against the shared gEventOracle: choose the queue holding
// the oldest event, take its front event and the matching case, then end the handling. Taking an
// event leaves it queued; it goes when the last handler is done, so a test that takes one must
// also finish it. The fixture brings up the oracle and the refnum jars around each of its tests,
// and gLiveEvents, read after teardown, shows whether an event outlived its queue. The last test
// stands apart and checks what the service install writes into the callback slots and hooks.
constexpr uint32_t kPanelEvent = 0x40000002;

// A case table of the records given, freed with the instance.
struct CaseTable {
    // The block is a four-byte count followed directly by the records, so three records take 4 + 3
    // * sizeof(EventCaseRecord) bytes and the first one starts at offset 4.
    explicit CaseTable(std::vector<EventCaseRecord> const& records) {
        int32_t const count = static_cast<int32_t>(records.size());
        h = DSNewHClr(static_cast<uint32_t>(sizeof count + records.size() * sizeof(EventCaseRecord)));
        std::memcpy(*h, &count, sizeof count);
        // An empty vector may hand out a null data pointer, which memcpy must not be given even
        // for zero bytes. The table is then just a count of 0.
        if (!records.empty())
            std::memcpy(*h + sizeof count, records.data(), records.size() * sizeof(EventCaseRecord));
    }
    ~CaseTable() { DSDisposeHandle(h); }
    // The destructor disposes of the handle, so a copy would dispose of it a second time.
    CaseTable(CaseTable const&) = delete;
    CaseTable& operator=(CaseTable const&) = delete;
    // Nodes built from this handle borrow it, so the table has to be declared before them and
    // outlive their use.
    UHandle h = nullptr;
};

// Value initialisation leaves the fields not set here at zero. A dynamic of 0 makes a static case;
// a non-zero one is matched against the dynamic argument of GetEventRTData.
EventCaseRecord Case(int32_t result, uint32_t source, uint32_t type, uint32_t flags, uint32_t dynamic = 0) {
    EventCaseRecord c{};
    c.result = result;
    c.source = source;
    c.type = type;
    c.flags = flags;
    c.dynamic = dynamic;
    return c;
}

class EventStructureRTTest : public EventsTest {
protected:
    // The base class starts the threads and the occurrence manager, which AllocOccur needs. A
    // failed ASSERT here makes the framework skip the test body, but TearDown still runs.
    void SetUp() override {
        EventsTest::SetUp();
        ASSERT_EQ(gEventOracle.Init(), mgNoErr);
        ASSERT_EQ(InitEventRefnumJars(), mgNoErr);
        m_occurrence = AllocOccur();
    }
    // Registrations are freed while their jar still exists, and the jars go before the oracle. The
    // live count is read after Uninit because several tests leave their queues for the oracle to
    // drop.
    void TearDown() override {
        for (MagicCookie_t r : m_regs)
            DynEventFreeRegInfo(nullptr, r, 1, 0);
        DisposeEventRefnumJars();
        gEventOracle.Uninit();
        DeallocOccur(m_occurrence);
        EXPECT_EQ(gLiveEvents.load(), 0) << "every event went with its queue";
    }
    // A queue registered for user events of the reference.
    static int32_t QueueFor(uint32_t ref) {
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns one.
        int32_t queue = 0;
        EXPECT_EQ(gEventOracle.CreateQueueObject(&queue, 0, 0), mgNoErr);
        Register(queue, ref);
        return queue;
    }
    static void Register(int32_t queue, uint32_t ref) {
        EXPECT_EQ(gEventOracle.RegisterEvent(queue, kUserEventSource, kUserEventType, 0, 0, nullptr, 0, ref, 0, TDR(),
                                             nullptr),
                  mgNoErr);
    }
    // A registration refnum whose queue is registered for the reference.
    MagicCookie_t Registration(uint32_t ref, int32_t* queue = nullptr) {
        MagicCookie_t refnum = 0;
        UHandle const info = DynEventAllocRegInfo(0, 0, &refnum);
        EXPECT_NE(info, nullptr);
        // TearDown frees whatever is listed here, so a test that frees a registration itself must
        // also clear the list.
        m_regs.push_back(refnum);
        int32_t q = 0;
        EXPECT_TRUE(DynEventRegQueue(refnum, &q));
        Register(q, ref);
        if (queue)
            *queue = q;
        return refnum;
    }
    // Fires a user event of the reference at the time.
    static void Post(uint32_t ref, uint32_t time, int32_t value = 0, uint32_t dispatch = 0) {
        EventPtr const event = NewCountedEvent(kUserEventSource, kUserEventType, ref, value, dispatch);
        // The stamp has to be replaced before the dispatch, since the queues share this event and
        // its age decides which queue is served first.
        event->DataPtr()->m_time = time;
        gEventOracle.DispatchEvent(event, 0);
    }

    Occurrence m_occurrence = 0;
    std::vector<MagicCookie_t> m_regs;
};

// A handler of the occurrence whose time-out has passed or is still to come.
struct TimeoutHandler {
    // The callback gets the address of this object, so the object must stay where it is. The
    // atomic member rules out copies, and its initialiser has set ran to 0 before this body
    // registers anything.
    TimeoutHandler(Occurrence occurrence, bool expired) {
        handler = AllocOccurHdlr(occurrence, [](uintptr_t data) { reinterpret_cast<TimeoutHandler*>(data)->ran.store(1); },
                                 reinterpret_cast<uintptr_t>(this));
        OnOccurrenceWithTimeout(handler, 0, expired ? 0 : -1);
        // A handler that is not to expire skips the loop. Otherwise the occurrences are processed
        // until the callback has run, with at most 2000 sleeps of 1 ms, so a time-out that never
        // fires ends the wait after a little over two seconds at best.
        for (int i = 0; expired && i < 2000 && !ran.load(); ++i) {
            OccurProcessCurrentGroup();
            if (!ran.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The wait is cancelled before the handler is released, so that no callback is left pending
    // with the address of a dead object.
    ~TimeoutHandler() {
        CancelOnOccur(handler);
        DeallocOccurHdlr(handler);
    }
    OccHandler handler = 0;
    std::atomic<int> ran{0};
};

TEST_F(EventStructureRTTest, TheCaseOfTheFrontEventOrOfTheTimeOut) {
    CaseTable const table({Case(3, 0, kTimeoutEvent, 1), Case(4, kUserEventSource, kUserEventType, 0),
                           Case(5, kUserEventSource, kUserEventType, 0, 1)});
    EventNodeInfo const node{m_occurrence, table.h};
    EventNodeRTRecord const record{};
    // Both handlers are locals and so are released at the end of the body, before TearDown
    // deallocates the occurrence they wait on.
    TimeoutHandler const waiting(m_occurrence, false), expired(m_occurrence, true);
    ASSERT_EQ(HandlerTimedOut(expired.handler), 1);
    int32_t const queue = QueueFor(7);
    // Without an event the handler decides: one still waiting gives kEventRTNothing, while an
    // expired one or none at all gives the time-out case, 3. With an event the time-out is
    // ignored, and the dynamic argument separates case 4 from case 5, which share source and type.
    struct Row {
        char const* what;
        bool posted;
        OccHandler handler;
        int32_t dynamic;
        int32_t result;
        bool data;
    } const rows[] = {
        {"empty before the time-out", false, waiting.handler, 0, kEventRTNothing, false},
        {"empty after the time-out", false, expired.handler, 0, 3, false},
        {"empty without a handler", false, 0, 0, 3, false},
        {"a static case", true, waiting.handler, 0, 4, true},
        {"a dynamic case", true, 0, 1, 5, true},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.posted)
            Post(7, 1, 11);
        EventD* data = nullptr;
        EXPECT_EQ(GetEventRTData(&record, &node, queue, &data, r.dynamic, r.handler), r.result);
        EXPECT_EQ(data != nullptr, r.data);
        if (data) {
            EXPECT_EQ(IntOf(data), 11);
            EXPECT_EQ(gEventOracle.QueueLength(queue), 1) << "the event stays until the handling ends";
            EventNodeContext context{};
            // Ending the handling empties the queue, which the next row relies on.
            EXPECT_EQ(EventNodeDoneProcessing(queue, &context, 0, 0, 0, nullptr, 0), mgNoErr);
        }
        EXPECT_EQ(gEventOracle.QueueLength(queue), 0);
    }
}

TEST_F(EventStructureRTTest, RefusalsAndEventsNoCaseHandles) {
    CaseTable const table({Case(3, 0, kTimeoutEvent, 1)});
    EventNodeInfo const node{m_occurrence, table.h};
    EventNodeInfo const noTable{m_occurrence, nullptr};
    EventNodeRTRecord const record{};
    int32_t const queue = QueueFor(7);
    Post(7, 1, 11);
    EventD* data = nullptr;
    EXPECT_EQ(GetEventRTData(&record, &node, queue, nullptr, 0, 0), kEventRTBadArgs);
    EXPECT_EQ(GetEventRTData(&record, nullptr, queue, &data, 0, 0), kEventRTBadArgs);
    EXPECT_EQ(GetEventRTData(&record, &noTable, queue, &data, 0, 0), kEventRTBadArgs);
    // Had one of the three refused calls taken the event, a handler would be counted on it here.
    EXPECT_EQ(gEventOracle.DecrementHandlers(queue), 0) << "a refusal takes no event";
    {
        CapturedReports reports;
        // The table holds just a time-out case, so the user event finds no match. The answer is
        // the same as for an empty queue, but the event has been taken and is reported, with its
        // type in hexadecimal: 3e8 is 1000.
        EXPECT_EQ(GetEventRTData(&record, &node, queue, &data, 0, 0), kEventRTNothing);
        EXPECT_TRUE(reports.contains("GetEventRTData: qID "));
        EXPECT_TRUE(reports.contains(" event 3e8, flags 0, ref 7: no handling diag!"));
    }
    EXPECT_NE(data, nullptr) << "the taken event is handed out all the same";
    EXPECT_EQ(EventNodeDoneProcessing(queue, nullptr, 0, 0, 0, nullptr, 0), mgNoErr);
    EXPECT_EQ(gEventOracle.QueueLength(queue), 1) << "a null node context changes nothing";
    EventNodeContext context{};
    // The event was taken once, and the call with the null context did not count, so this one is
    // the end of its handling.
    EXPECT_EQ(EventNodeDoneProcessing(queue, &context, 0, 0, 0, nullptr, 0), mgNoErr);
    EXPECT_EQ(gEventOracle.QueueLength(queue), 0);
}

TEST_F(EventStructureRTTest, APanelEventWithoutAPanelHeapAnswers26) {
    CaseTable const table({Case(3, 0, kPanelEvent, 0)});
    EventNodeInfo const node{m_occurrence, table.h};
    EventNodeRTRecord const record{};
    int32_t queue = 0;
    ASSERT_EQ(gEventOracle.CreateQueueObject(&queue, 0, 0), mgNoErr);
    ASSERT_EQ(gEventOracle.RegisterEvent(queue, 0, kPanelEvent, 0, 0, nullptr, 0, 0, 0, TDR(), nullptr), mgNoErr);
    gEventOracle.DispatchEvent(NewCountedEvent(0, kPanelEvent, 0, 1), 0);
    ASSERT_EQ(gEventOracle.QueueLength(queue), 1);
    EventD* data = nullptr;
    // A case matches the source and type, so the refusal comes from the missing heap and not from
    // the table. The data pointer stays null.
    EXPECT_EQ(GetEventRTData(&record, &node, queue, &data, 0, 0), kEventRTNoPanelHeap);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(gEventOracle.DoneProcessing(queue, nullptr), mgNoErr);
}

TEST_F(EventStructureRTTest, HandlersAreCountedAndTheCompletionHookRunsFirst) {
    int32_t const queue = QueueFor(7);
    Post(7, 1, 11);
    // Two takes without an end between them return the same front event and count two handlers on
    // it.
    ASSERT_NE(gEventOracle.GetFrontEventData(queue), nullptr);
    ASSERT_NE(gEventOracle.GetFrontEventData(queue), nullptr);
    struct Seen {
        void* context = nullptr;
        uintptr_t a = 0, b = 0, c = 0;
        int32_t length = -1;
        int calls = 0;
    } seen;
    EventNodeContext context{};
    context.hookArg = &seen;
    // The lambda captures nothing so that it converts to a plain function pointer; its state
    // travels through hookArg. The first call below passes the queue's id as c, which lets the
    // hook look at the queue while the handling is ending.
    context.hook = [](void* arg, void* nodeContext, uintptr_t a, uintptr_t b, uintptr_t c, QElement**) {
        auto* const s = static_cast<Seen*>(arg);
        s->context = nodeContext;
        s->a = a;
        s->b = b;
        s->c = c;
        s->length = gEventOracle.QueueLength(static_cast<int32_t>(c));
        ++s->calls;
    };
    EXPECT_EQ(EventNodeDoneProcessing(queue, &context, 1, 2, static_cast<uintptr_t>(queue), nullptr, 0), mgNoErr);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.context, &context);
    EXPECT_EQ(seen.a, 1u);
    EXPECT_EQ(seen.b, 2u);
    EXPECT_EQ(seen.length, 1);
    EXPECT_EQ(gEventOracle.QueueLength(queue), 1) << "one handler is left";
    // The last argument of 1 suppresses the hook, so the 3 passed as c is never used as a queue
    // id. The handler count falls from 1 to 0 and the event leaves the queue.
    EXPECT_EQ(EventNodeDoneProcessing(queue, &context, 1, 2, 3, nullptr, 1), mgNoErr);
    EXPECT_EQ(seen.calls, 1) << "the hook is skipped";
    EXPECT_EQ(gEventOracle.QueueLength(queue), 0);
}

// Times are compared across the wrap of the 32-bit clock: 0x10 lies 0x20 ticks after 0xFFFFFFF0,
// so the latter is the older although it is the larger number. A plain less-than would fail the
// last two rows.
TEST_F(EventStructureRTTest, TheOldestPendingEventWinsAcrossQueues) {
    struct Row {
        char const* what;
        uint32_t own, registration;  // time stamps; 0: nothing there
        int32_t result;
    } const rows[] = {
        {"a registration's older event", 1000, 900, 1},
        {"equal times go to the own queue", 1000, 1000, 0},
        {"the own queue's older event", 900, 1000, 0},
        {"only the registration", 0, 1000, 1},
        {"nothing anywhere", 0, 0, 0},
        {"own just before the wrap", 0xFFFFFFF0u, 0x10u, 0},
        {"registration just before the wrap", 0x10u, 0xFFFFFFF0u, 1},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.what);
        int32_t const own = QueueFor(1);
        int32_t regQueue = 0;
        // The first refnum is not a live registration. The result is the one-based place in this
        // array, so the live one answers 2, and 0 stands for the own queue.
        uint32_t const regs[] = {123456, Registration(2, &regQueue)};
        if (r.own)
            Post(1, r.own);
        if (r.registration)
            Post(2, r.registration);
        // The queue goes in as the structure's own and comes out as the one holding the chosen
        // event.
        int32_t queue = own;
        // The 9 is a marker: reading 0 afterwards proves that the call wrote the registration even
        // when the own queue won.
        uint32_t registration = 9, type = 0, source = 0, flags = 0, ref = 0;
        int32_t const result =
            GetPendingEventRTInfo(&queue, 2, regs, &registration, &type, &source, &flags, &ref);
        EXPECT_EQ(result, r.result ? 2 : 0) << "the dead refnum before it is skipped";
        EXPECT_EQ(queue, r.result ? regQueue : own);
        EXPECT_EQ(registration, r.result ? regs[1] : 0u);
        if (r.own || r.registration) {
            EXPECT_EQ(type, kUserEventType);
            EXPECT_EQ(source, kUserEventSource);
            EXPECT_EQ(ref, r.result ? 2u : 1u);
        }
        // Without this the next row's post to reference 1 would still find this row's
        // registration.
        gEventOracle.UnregisterEvent(own, kUserEventSource, kUserEventType, 0, nullptr, 0, 1);
        gEventOracle.DestroyQueueObject(own, 1);
        DynEventFreeRegInfo(nullptr, regs[1], 1, 0);
        m_regs.clear();
    }
}

TEST_F(EventStructureRTTest, CheckingTheWiredRegistrationsMovesTheObserver) {
    int32_t first = 0, second = 0;
    MagicCookie_t const a = Registration(1, &first), b = Registration(2, &second);
    // This array is the state kept between the checks. The second check finds a in it, sees b
    // wired instead, and moves the observer from the one queue to the other.
    uint32_t current[] = {0, 0};
    uint32_t const wired[] = {a, 777};
    DynEventCheckRegInfo(2, wired, current, m_occurrence);
    EXPECT_EQ(current[0], a);
    EXPECT_EQ(current[1], 0u) << "not a live registration";
    // Observing again answers 1 when the occurrence observes the queue.
    EXPECT_EQ(gEventOracle.ObserveQueue(first, m_occurrence), 1);
    uint32_t const rewired[] = {b, 777};
    DynEventCheckRegInfo(2, rewired, current, m_occurrence);
    EXPECT_EQ(current[0], b);
    EXPECT_EQ(gEventOracle.ObserveQueue(second, m_occurrence), 1);
    // The probe has an effect of its own: answering 0, it has just made the occurrence observe the
    // first queue, so both queues are unobserved below.
    EXPECT_EQ(gEventOracle.ObserveQueue(first, m_occurrence), 0) << "the old queue is no longer observed";
    gEventOracle.UnobserveQueue(first, m_occurrence);
    gEventOracle.UnobserveQueue(second, m_occurrence);
}

TEST_F(EventStructureRTTest, InitCreatesTheQueueAndShutdownEndsTheHandling) {
    CaseTable const table({});
    EventNodeInfo const node{m_occurrence, table.h};
    EventNodeInfo const noOccurrence{0, table.h};
    int32_t queue = 0, busy = 0;
    EXPECT_EQ(EventNodeRTInit(nullptr, nullptr, &queue, &busy, 1), mgArgErr);
    EXPECT_EQ(EventNodeRTInit(nullptr, &noOccurrence, &queue, &busy, 1), mgArgErr);
    ASSERT_EQ(EventNodeRTInit(nullptr, &node, &queue, &busy, 1), mgNoErr);
    ASSERT_GT(queue, 0);
    EXPECT_EQ(gEventOracle.ObserveQueue(queue, m_occurrence), 1) << "the structure's occurrence observes it";
    Register(queue, 7);
    Post(7, 1);
    ASSERT_NE(gEventOracle.GetFrontEventData(queue), nullptr);
    // This marks the queue as having an event in handling, so the shutdown has a handling to end
    // as well as a queue to destroy.
    busy = queue;
    // The shutdown sets queue to 0, so the id is kept for the checks after it.
    int32_t const made = queue;
    EXPECT_EQ(EventNodeRTInit(nullptr, &node, &queue, &busy, 0), mgNoErr);
    EXPECT_EQ(queue, 0);
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(gEventOracle.QueueLength(made), 0);
    EXPECT_EQ(gEventOracle.QueueState(made), kQueueFree);
    gEventOracle.UnregisterEvent(made, kUserEventSource, kUserEventType, 0, nullptr, 0, 7);
}

TEST_F(EventStructureRTTest, AnEventHandledWhileItsRegistrationIsFreedStaysValid) {
    int32_t regQueue = 0;
    MagicCookie_t const refnum = Registration(2, &regQueue);
    Post(2, 1, 33);
    EventD* const data = gEventOracle.GetFrontEventData(regQueue);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(DynEventFreeRegInfo(nullptr, refnum, 1, 0), mgNoErr);
    m_regs.clear();
    // The handler's hold keeps the event alive although its registration is gone, and the data
    // pointer taken earlier still reads 33. The queue's id also stays good for ending the
    // handling, which then frees the event.
    EXPECT_EQ(gLiveEvents.load(), 1);
    EXPECT_EQ(IntOf(data), 33);
    EventNodeContext context{};
    EXPECT_EQ(EventNodeDoneProcessing(regQueue, &context, 0, 0, 0, nullptr, 0), mgNoErr);
    EXPECT_EQ(gLiveEvents.load(), 0);
}

// Two structures, each on its own registration of one user event, take
// the events a third thread posts; each sees its own registration's
// reference and nobody writes the shared event.
TEST_F(EventStructureRTTest, TwoStructuresSeeTheirOwnRegistrationsReference) {
    constexpr int kEvents = 50;
    constexpr uint32_t kPosted = 500;
    CaseTable const table({Case(4, kUserEventSource, kUserEventType, 0, 1)});
    EventNodeInfo const node{m_occurrence, table.h};
    EventNodeRTRecord const record{};
    int32_t queues[2] = {};
    // Neither reference equals the posted 500; kDispatchAnyRef is what lets one event reach both
    // registrations.
    uint32_t const refs[2] = {501, 502};
    // Both registrations are made before the threads start, because m_regs is a plain vector
    // without a lock.
    uint32_t const regs[2] = {Registration(refs[0], &queues[0]), Registration(refs[1], &queues[1])};
    std::atomic<int> wrong{0};
    auto structure = [&](int which) {
        int taken = 0;
        // The deadline turns a lost event into a failed count instead of a test that hangs.
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (taken < kEvents && std::chrono::steady_clock::now() < deadline) {
            // A queue of 0 means that the structure has none of its own, so an event can come from
            // its one registration alone, which answers 1.
            int32_t queue = 0;
            uint32_t registration = 0, type = 0, ref = 0;
            if (GetPendingEventRTInfo(&queue, 1, &regs[which], &registration, &type, nullptr, nullptr, &ref) != 1) {
                std::this_thread::yield();
                continue;
            }
            EventD* data = nullptr;
            // The reference reported for the registration must be this structure's own, 501 or
            // 502, while the record shared by both threads must still read 500.
            if (GetEventRTData(&record, &node, queue, &data, 1, 0) != 4 || !data || ref != refs[which] ||
                data->m_ref != kPosted)
                wrong.fetch_add(1);
            EventNodeContext context{};
            // Ending the handling is what moves the queue on; without it the next round would take
            // the same event again.
            EventNodeDoneProcessing(queue, &context, 0, 0, 0, nullptr, 0);
            ++taken;
        }
        if (taken != kEvents)
            wrong.fetch_add(1);
    };
    std::thread a(structure, 0), b(structure, 1);
    std::thread poster([] {
        for (int i = 0; i < kEvents; ++i)
            Post(kPosted, static_cast<uint32_t>(i), i, kDispatchAnyRef);
    });
    poster.join();
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(gEventOracle.QueueLength(queues[0]), 0);
    EXPECT_EQ(gEventOracle.QueueLength(queues[1]), 0);
}

TEST(EventStructureSlotsTest, TheInstallFillsTheSlotsAndTheHooks) {
    HookSlotsRestored const restored;
    // These are copies and not references, since the install writes into the tables themselves and
    // the old contents are put back at the end.
    StartupStepHooks const steps = GetStartupStepHooks();
    TDServices const td = GetTDServices();
    ObjMgrServices const om = GetObjMgrServices();
    ASSERT_EQ(InstallEventServices(), mgNoErr);
    struct {
        int32_t slot;
        uintptr_t routine;
    } const slots[] = {
        {719, reinterpret_cast<uintptr_t>(&EventNodeRTInit)},
        {720, reinterpret_cast<uintptr_t>(&GetEventRTData)},
        {721, reinterpret_cast<uintptr_t>(&EventNodeDoneProcessing)},
        {757, reinterpret_cast<uintptr_t>(&GetPendingEventRTInfo)},
        {758, reinterpret_cast<uintptr_t>(&DynEventAllocRegInfo)},
        {759, reinterpret_cast<uintptr_t>(&DynEventCheckRegInfo)},
        {760, reinterpret_cast<uintptr_t>(&DynEventFreeRegInfo)},
        {761, reinterpret_cast<uintptr_t>(&DynEventRegister)},
        {786, reinterpret_cast<uintptr_t>(&DynEventAllocGUIDInfo)},
    };
    // The checks after the install use EXPECT, so a wrong slot is reported by its number and the
    // restoring lines are still reached.
    for (auto const& s : slots)
        EXPECT_EQ(GenCallbackSlotRoutine(s.slot), s.routine) << s.slot;
    EXPECT_EQ(GetObjMgrServices().releaseSessionEvents, &UnregisterSessionEvents);
    EXPECT_EQ(GetRefnumValidityHooks().dynEventReg.load(), &IsDynEventRegRefnum);
    GetStartupStepHooks() = steps;
    GetTDServices() = td;
    GetObjMgrServices() = om;
}

}  // namespace ZB_FILE_LOCAL
