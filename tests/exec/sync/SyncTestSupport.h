// The queue and notifier tests' surroundings: the execution systems up with
// one thread on each of systems 3 to 6, both factories, a type map of the
// element types, and elements that run an operation on their system and,
// when it parks, sleep until the engine relaunches them.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "data/core/ArraySizing.h"
#include "data/support/DataServicesScope.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/LockRank.h"
#include "exec/sched/RunQueue.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "exec/support/VICallTestSupport.h"
#include "exec/sync/MechFactory.h"
#include "exec/sync/MechOps.h"
#include "manager/text/StringLStr.h"
#include "support/TestThreads.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/string/TDStringHandles.h"

namespace sync_test {

// Entries of the type map.
enum : int32_t { kInt = 1, kText = 2, kIntArray = 3 };

inline LStrHandle Name(std::string const& text) {
    LStrHandle h = nullptr;
    EXPECT_EQ(LStrFromPtr(&h, static_cast<int32_t>(text.size()), text.data()), mgNoErr);
    return h;
}

inline std::string Text(LStrHandle h) {
    return h && *h ? std::string(reinterpret_cast<char const*>((*h)->str), static_cast<size_t>((*h)->cnt)) : "";
}

inline void Free(LStrHandle* h) {
    DSDisposeHandle(reinterpret_cast<UHandle>(*h));
    *h = nullptr;
}

// The elements of a one-dimensional int32 array handle.
inline std::vector<int32_t> Ints(DSHandle h) {
    std::vector<int32_t> out;
    if (!h || !*h)
        return out;
    int32_t n = 0;
    std::memcpy(&n, *h, 4);
    out.resize(static_cast<size_t>(n));
    if (n > 0)
        std::memcpy(out.data(), *h + ArrayHeaderSize(TDRInt32(), 1), 4 * static_cast<size_t>(n));
    return out;
}

// A parkable operation's element: its data-space header, its relaunch
// record and the datum it receives. step runs the operation on the
// element's system and gives its result; a parked element resumes in
// Relaunched, which logs the wake status.
struct Waiter {
    TestHeader header;
    RelaunchData record{};
    int32_t datum = 0;
    uint32_t sequence = 0;
    std::string name;
    std::function<MgErr(Waiter&)> step;
    std::atomic<int32_t> result{-1};
    std::atomic<int32_t> resumed{0};

    Waiter(std::string n, int32_t system, RelaunchProc timeout) : name(std::move(n)) {
        header.h.execSystem = system;
        header.h.execClass = 1;
        EXPECT_EQ(InitRelaunchData(&record, Element(), nullptr, 0, timeout, &datum), mgNoErr);
    }
    ~Waiter() { UninitRelaunchData(&record); }
    Waiter(Waiter const&) = delete;
    Waiter& operator=(Waiter const&) = delete;
    QElement* Element() { return header.Top(); }
};

inline std::mutex gWaitersMutex;
inline std::map<QElement const*, Waiter*> gWaiters;

inline Waiter& WaiterOf(void* qe) {
    std::lock_guard<std::mutex> lock(gWaitersMutex);
    return *gWaiters.at(static_cast<QElement*>(qe));
}

inline uintptr_t Relaunched(void*, void*, void* qe, void*) {
    Waiter& w = WaiterOf(qe);
    gLog.Add(w.name + " woke " + std::to_string(w.record.wakeStatus) + " with " + std::to_string(w.datum) + " on " +
             OnSystem());
    w.resumed.fetch_add(1);
    return 0;
}

inline uintptr_t Starts(void*, void*, void* qe, void*) {
    Waiter& w = WaiterOf(qe);
    // Compiled code leaves its resume address before it calls.
    RelaxedStore(w.Element()->resume, Address(&Relaunched));
    MgErr const r = w.step(w);
    w.result.store(r);
    gLog.Add(w.name + " gives " + std::to_string(r));
    return 0;
}

class SyncTest : public ExecSystemsTest {
protected:
    void Configure() override {
        m_config.SetLong("token139", -1);
        for (char const* key : {"token142", "token143", "token144", "token145"})
            m_config.SetLong(key, 1);
    }
    void SetUp() override {
        ExecSystemsTest::SetUp();
        for (int32_t system : {3, 4, 5, 6})
            ASSERT_EQ(StartExecThreads(system), mgNoErr);
        ASSERT_EQ(InitQueuesAndNotifiers(), mgNoErr);
        gLog.Clear();
        m_map = MapOf({{TDRInt32(), 0}, {TDRString(), 0}, {TDRArray(1, TDRInt32()), 0}});
        m_faults = LockRankFaults();
    }
    void TearDown() override {
        UninitQueuesAndNotifiers();
        ExecSystemsTest::TearDown();
        std::lock_guard<std::mutex> lock(gWaitersMutex);
        gWaiters.clear();
        EXPECT_EQ(LockRankFaults(), m_faults);
    }

    // A waiter on the system whose first run does step.
    Waiter& NewWaiter(std::string const& name, int32_t system, RelaunchProc timeout,
                      std::function<MgErr(Waiter&)> step) {
        m_waiters.push_back(std::make_unique<Waiter>(name, system, timeout));
        Waiter& w = *m_waiters.back();
        w.step = std::move(step);
        {
            std::lock_guard<std::mutex> lock(gWaitersMutex);
            gWaiters[w.Element()] = &w;
        }
        return w;
    }
    // Runs the waiter's step on its system and waits for its result.
    MgErr Run(Waiter& w) {
        w.result.store(-1);
        RelaxedStore(w.Element()->resume, Address(&Starts));
        EnqPrRunQ(w.header.h.execSystem, w.Element());
        EXPECT_TRUE(WaitFor([&] { return w.result.load() != -1; }));
        return w.result.load();
    }

    MagicCookie_t NewQueue(int32_t maximum, int32_t index = kInt) {
        MagicCookie_t refnum = 0;
        uint8_t created = 0;
        EXPECT_EQ(QueueObtain(nullptr, nullptr, m_map.get(), index, 1, &created, &refnum, maximum), mgNoErr);
        return refnum;
    }
    MagicCookie_t NewNotifier(int32_t index = kInt) {
        MagicCookie_t refnum = 0;
        uint8_t created = 0;
        EXPECT_EQ(NotifierObtain(nullptr, nullptr, m_map.get(), index, 1, &created, &refnum), mgNoErr);
        return refnum;
    }
    MgErr Enqueue(MagicCookie_t q, int32_t value, int32_t mode = 2) {
        Waiter& w = NewWaiter("enq", 3, QueueTimeoutWrite, nullptr);
        w.datum = value;
        return QueueEnqueue(nullptr, q, w.Element(), mode, &w.datum, -1, &w.record);
    }
    // Dequeues at once; -1 when it would have to wait.
    int32_t DequeueNow(MagicCookie_t q) {
        Waiter& w = NewWaiter("deq", 3, QueueTimeoutRead, nullptr);
        MgErr const r = QueueDequeue(nullptr, q, &w.datum, -1, &w.record, w.Element(), 0);
        if (r == 0) {
            // Parked: take it back out before it could be woken.
            QueueTimeoutRead(&w.record);
            return -1;
        }
        EXPECT_EQ(r, kMechNoWait);
        return w.datum;
    }
    MgErr Send(MagicCookie_t n, int32_t value) {
        int32_t datum = value;
        return NotifierSend(nullptr, n, &datum, m_map.get(), kInt);
    }
    int32_t Readers(MechFactory* f, MagicCookie_t refnum) {
        int32_t readers = -1, writers = -1, count = -1, maximum = 0;
        MechStatus(f, nullptr, refnum, nullptr, &readers, &writers, &count, &maximum, TDR(), nullptr, 0);
        return readers;
    }
    int32_t Writers(MagicCookie_t refnum) {
        int32_t readers = -1, writers = -1, count = -1, maximum = 0;
        MechStatus(g_QMF, nullptr, refnum, nullptr, &readers, &writers, &count, &maximum, TDR(), nullptr, 0);
        return writers;
    }

    DataServicesScope m_services;
    CallTestScope m_scope;
    std::unique_ptr<DSTM> m_map;
    std::vector<std::unique_ptr<Waiter>> m_waiters;
    int32_t m_faults = 0;
};

}  // namespace sync_test
