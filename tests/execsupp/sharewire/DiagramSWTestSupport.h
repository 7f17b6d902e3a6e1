// State-machine tests of data connections: connections of the fake library
// registered in the connection jar, parked nodes whose wake-up shows in their
// timed-out output, and the procedures posted to the user-interface thread
// kept until the test runs them.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "SharewireTestSupport.h"
#include "data/core/NumericBuiltInTDs.h"
#include "data/support/DataServicesScope.h"
#include "exec/sched/ExecPosting.h"
#include "execsupp/sharewire/DiagramSW.h"
#include "execsupp/sharewire/DiagramSWGlobals.h"
#include "manager/threads/OccurrenceManager.h"
#include "support/HookSlotsRestored.h"

// Written by a wake-up: 0 or 1.
inline constexpr uint8_t kNotWoken = 0xFF;
// The type code handed to NumericBuiltInTD when Open sets a connection's value, so that value
// holds the int64_t ids that Deliver sends and ValueOf reads.
inline constexpr int32_t kInt64Code = 0x04;

// One captured post: the procedure, its four arguments and the level it was posted with. RunPosted
// uses all but the level.
struct PostedCall {
    WPostedProc proc;
    intptr_t a0, a1, a2, a3;
    int32_t level;
};

class DiagramSWTest : public SharewireTest {
protected:
    void SetUp() override {
        // The base fixture comes first, then the thread, the occurrences and the globals. The
        // capture goes in last, after the steps that can fail; a failed ASSERT leaves SetUp before
        // it is stored.
        SharewireTest::SetUp();
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        ASSERT_EQ(InitOccurrences(), mgNoErr);
        ASSERT_EQ(DiagramSWGlobalsCreate(), mgNoErr);
        gExecPostUserProc.store(Capture);
    }
    void TearDown() override {
        // Whatever is still queued runs while the globals exist. The queue is static, so a call
        // left in it would run in the next test.
        RunPosted();
        DiagramSWGlobalsDispose();
        SharewireTest::TearDown();
    }

    // Answers success without running anything. It is static because the hook slot holds a plain
    // function pointer.
    static MgErr Capture(WPostedProc proc, int32_t, int32_t, intptr_t a0, intptr_t a1, intptr_t a2, intptr_t a3,
                         int32_t level, WPostedProc) {
        std::lock_guard<std::mutex> lock(Posted().mutex);
        Posted().calls.push_back({proc, a0, a1, a2, a3, level});
        return mgNoErr;
    }
    struct PostedQueue {
        std::mutex mutex;
        std::vector<PostedCall> calls;
    };
    // One queue for the whole process, since Capture has no fixture to reach. The mutex covers
    // posts made from other threads.
    static PostedQueue& Posted() {
        static PostedQueue queue;
        return queue;
    }
    // The result is moved out before the guard unlocks, which leaves the shared vector empty for
    // the next posts.
    static std::vector<PostedCall> TakePosted() {
        std::lock_guard<std::mutex> lock(Posted().mutex);
        return std::move(Posted().calls);
    }
    // The calls run outside the lock, so a procedure may post again without a deadlock. What it
    // posts waits for the next RunPosted, which is why some tests call this twice.
    static void RunPosted() {
        for (PostedCall const& c : TakePosted())
            c.proc(c.a0, c.a1, c.a2, c.a3);
    }

    // A registered connection, connected to the fake (its callback set).
    DiagramSW* Open(int32_t mode) {
        auto* object = new DiagramSW;
        // Read straight after the construction, before another object makes a newer connection.
        ISWConnection* const connection = LastConnection();
        {
            ThMutexLock lock(gDiagramSWMutex);
            EXPECT_EQ(object->Initialize(mode), mgNoErr);
            // The value takes the type of the node's data.
            int64_t const zero = 0;
            EXPECT_EQ(object->m_value.SetContents(&zero, NumericBuiltInTD(kInt64Code), 0, 0, 0), mgNoErr);
        }
        // Called directly instead of through the queue, and after the mutex is released, so the
        // connection has been started when Open returns.
        DiagramSW::HandleStartConnect(object->m_refnum);
        m_connections.push_back(connection);
        return object;
    }
    ISWConnection* ConnectionOf(std::size_t i) const { return m_connections.at(i); }
    void Close(DiagramSW* object) { DiagramSW::HandleReleaseRefNum(object->m_refnum); }

    // Parks the block as a primitive does after setting its activity.
    void Park(DiagramSW* object, int32_t activity, int32_t waitingFor, int32_t timeout) {
        // The lock is held until the result is set to pending, so a wake-up that takes the same
        // mutex cannot have its result overwritten here.
        ThMutexLock lock(gDiagramSWMutex);
        m_pb.timeout = timeout;
        m_pb.timedOut = &m_timedOut;
        m_pb.accessMode = object->m_accessMode;
        object->m_activity = activity;
        object->m_waitingFor = waitingFor;
        EXPECT_EQ(object->ScheduleOccurrence(timeout, &m_pb), kSWPending);
        m_pb.result = kSWPending;
    }
    // The armed time-out fires.
    static void Expire(DiagramSW* object) { DiagramSW::OccCallback(object->m_occCookie); }
    int32_t Status(std::size_t i, YKSWStatus status, HRESULT error, char const* message = "") {
        return Fake<FakeSWPostStatusProc>("FakeSWPostStatus")(ConnectionOf(i), status, error, message);
    }
    void SetStatus(std::size_t i, YKSWStatus status) {
        Fake<FakeSWSetStatusProc>("FakeSWSetStatus")(ConnectionOf(i), status, S_OK);
    }
    void Deliver(std::size_t i, int64_t id) {
        IFlexData* value = NewValue(id, 8);
        EXPECT_EQ(Fake<FakeSWDeliverProc>("FakeSWDeliver")(ConnectionOf(i), value), 1);
        value->Release();
    }
    static int64_t ValueOf(DiagramSW* object) {
        // Stays -1 if GetI64 stores nothing, so tests should deliver other ids.
        int64_t id = -1;
        ThMutexLock lock(gDiagramSWMutex);
        object->m_value.GetI64(&id);
        return id;
    }
    // True only while the object holds this fixture's own block; another node's block does not
    // count.
    bool Parked(DiagramSW* object) {
        ThMutexLock lock(gDiagramSWMutex);
        return object->m_pb == &m_pb;
    }

    // Members are built before SetUp and destroyed after TearDown, so these two scopes enclose
    // both.
    DataServicesScope m_data;
    HookSlotsRestored m_hooks;
    DiagramSWParamBlock m_pb{};
    uint8_t m_timedOut = kNotWoken;
    std::vector<ISWConnection*> m_connections;
};
