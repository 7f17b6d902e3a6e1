// Test continuations of the kernel and call-protocol tests: compiled code
// as the host runs it, C functions entered at an element's resume address
// with (data space, yield countdown, element, callback table). Callers call
// a VI through the call protocol and go on in their own continuation;
// callees run their body for the VI's current owner and leave.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "exec/sched/ExecAtomics.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/support/ExecTestSupport.h"
#include "exec/sched/RunQueue.h"
#include "exec/code/SubrVICalls.h"
#include "exec/code/VICallProtocol.h"
#include "exec/code/VICallSupport.h"
#include "exec/sched/VIEntryRecord.h"
#include "manager/report/ProcessorGlue.h"

// What the continuations did, in order, from any thread.
class EventLog {
public:
    void Add(std::string const& event) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
    }
    std::vector<std::string> Events() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    bool Has(std::string const& event) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::string const& e : m_events)
            if (e == event)
                return true;
        return false;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
};

inline EventLog gLog;

// The system of the thread a continuation runs on.
inline std::string OnSystem() {
    ExecContext const* const c = GetCurrentEC();
    return c ? std::to_string(c->system) : "none";
}

// A run queue and a context of its own, for calls made outside any
// thread of the execution systems.
struct TestContext {
    PrEQ rq;
    ExecContext context{};
    explicit TestContext(int32_t system = 30, int32_t execClass = 1, int32_t priority = 2) {
        EXPECT_EQ(InitPrEQ(&rq, system), mgNoErr);
        context.tag = kExecContextTag;
        context.runQueue = &rq;
        context.system = system;
        context.execClass = execClass;
        context.priority = priority;
        context.keepRunning = 1;
        context.threadGroup = -1;
    }
    ~TestContext() { DisposePrEQ(&rq); }
    ExecContext* operator->() { return &context; }
    ExecContext* get() { return &context; }
    // The queued elements, in the order they would be taken.
    std::vector<QElement*> Queued() {
        std::vector<QElement*> out;
        while (QElement* e = DeQUnprotected(rq.runQ))
            out.push_back(e);
        for (QElement* e : out)
            EnQUnprotected(rq.runQ, e);
        return out;
    }
};

// A VI: a header with a VI-entry record (a waiting queue, or the lock word
// of a subroutine VI) and its code entry.
struct CallTestVI {
    TestHeader t;
    bool lockWord;
    CallTestVI(uint8_t priority, uint8_t execClass, int32_t execSystem, CompiledCodeProc entry, bool subroutine = false)
        : t(priority), lockWord(subroutine) {
        EXPECT_EQ(InitVIEntry(&t.h.viEntry, subroutine ? 1 : 0), mgNoErr);
        t.h.viEntry.element.ds = &t.h;
        t.h.viEntry.element.index = 2;
        t.h.lockWordOption = subroutine ? 1 : 0;
        t.h.execClass = execClass;
        t.h.execSystem = execSystem;
        t.h.codeEntry = reinterpret_cast<uintptr_t>(entry);
    }
    ~CallTestVI() { DisposeVIEntry(&t.h.viEntry, lockWord ? 1 : 0); }
    DSHeader* H() { return &t.h; }
    VIEntry* V() { return &t.h.viEntry; }
    QElement* Element() { return &t.h.viEntry.element; }
    QElement* Owner() { return std::atomic_ref<QElement*>(t.h.viEntry.owner).load(); }
};

// A caller: a top element with a call site, a name and the VI it calls.
struct TestCaller {
    TestHeader t;
    VICallSite site{};
    std::string name;
    VIEntry* callee = nullptr;
    TestCaller(std::string n, uint8_t priority, VIEntry* vi = nullptr) : t(priority), name(std::move(n)), callee(vi) {
        t.h.topElement.callSite = &site;
    }
    QElement* E() { return t.Top(); }
};

// Callers and VIs by element and header, filled before anything runs.
struct CallRegistry {
    std::map<QElement const*, TestCaller*> callers;
    std::map<DSHeader const*, std::string> vis;
    // How often a VI waits for the ticker before it leaves, per caller name.
    std::map<std::string, int> yields;
    // A flag the VI waits for before it first waits for the ticker, per
    // caller name.
    std::map<std::string, std::atomic<bool> const*> holds;
    // A subroutine VI parks its element this often before it leaves.
    std::map<std::string, int> parks;
};
inline CallRegistry gCalls;

inline TestCaller& CallerOf(QElement const* e) {
    return *gCalls.callers.at(e);
}

inline void Register(TestCaller& c) {
    gCalls.callers[c.E()] = &c;
}

inline void Register(CallTestVI& vi, std::string const& name) {
    gCalls.vis[vi.H()] = name;
}

inline uintptr_t Address(CompiledCodeProc code) {
    return reinterpret_cast<uintptr_t>(code);
}

inline uintptr_t ContinueWith(QElement* e, void* yield, void* table) {
    return reinterpret_cast<CompiledCodeProc>(RelaxedLoad(e->resume))(e->ds, yield, e, table);
}

// Compiled code returns to the kernel when the countdown is 0.
inline bool WaitForCountdown(void* yield) {
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (RelaxedLoad(*static_cast<uint32_t*>(yield)) != 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Until the flag is set, at most 10 s.
inline bool WaitForFlag(std::atomic<bool> const& flag) {
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!flag.load()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// The caller after its call.
inline uintptr_t CallerAfter(void*, void*, void* qe, void*) {
    gLog.Add(CallerOf(static_cast<QElement*>(qe)).name + " back on " + OnSystem());
    return 0;
}

// The caller: enters its VI and, when it may, runs the VI's code inline.
inline uintptr_t CallerStart(void*, void* yield, void* qe, void* table) {
    auto* const e = static_cast<QElement*>(qe);
    TestCaller& c = CallerOf(e);
    gLog.Add(c.name + " calls");
    RelaxedStore(e->resume, Address(&CallerAfter));
    if (VIEntrance(e, c.callee) != 1)
        return 0;
    DSHeader* const ds = vicall::HeaderOf(c.callee);
    return reinterpret_cast<CompiledCodeProc>(ds->codeEntry)(ds, yield, &c.callee->element, table);
}

// The VI leaves: on with its caller, again for the next caller, or back to
// the kernel.
inline uintptr_t CalleeLeave(void* ds, void* yield, void*, void* table) {
    auto* const header = static_cast<DSHeader*>(ds);
    uintptr_t const result = VIExit(&header->viEntry);
    gLog.Add(gCalls.vis.at(header) + " exit gives " +
             (result > 1 ? CallerOf(VIExitElement(result)).name : std::to_string(result)));
    if (QElement* const caller = VIExitElement(result))
        return ContinueWith(caller, yield, table);
    return result == 0 ? header->codeEntry : 0;
}

// The VI's body for its current owner, waiting for the ticker as often as
// the owner's entry in gCalls.yields says.
inline uintptr_t CalleeBody(void* ds, void* yield, void* qe, void* table) {
    auto* const header = static_cast<DSHeader*>(ds);
    auto* const element = static_cast<QElement*>(qe);
    std::string const owner = CallerOf(vicall::Owner(&header->viEntry)).name;
    gLog.Add(gCalls.vis.at(header) + " runs for " + owner + " on " + OnSystem() + " stage " +
             std::to_string(RelaxedLoad(element->runStage)) +
             (RelaxedLoad(element->resume) == header->codeEntry ? " at entry" : ""));
    auto const it = gCalls.yields.find(owner);
    if (it != gCalls.yields.end() && it->second > 0) {
        --it->second;
        if (auto const held = gCalls.holds.find(owner); held != gCalls.holds.end() && !WaitForFlag(*held->second))
            gLog.Add("not released");
        if (!WaitForCountdown(yield))
            gLog.Add("no tick");
        return Address(&CalleeLeave);
    }
    return CalleeLeave(ds, yield, qe, table);
}

// A subroutine VI leaves: on with its caller inline.
inline uintptr_t SubrLeave(void* ds, void* yield, void*, void* table) {
    auto* const header = static_cast<DSHeader*>(ds);
    QElement* const caller = SubrVIExit(&header->viEntry);
    gLog.Add(gCalls.vis.at(header) + " leaves");
    return caller ? ContinueWith(caller, yield, table) : 0;
}

// A subroutine VI parks only once this is set.
inline std::atomic<bool> gParkGo{true};

// A subroutine VI's body: parks its element in the rest queue as often as
// its owner's entry in gCalls.parks says, before it leaves.
inline uintptr_t SubrBody(void* ds, void* yield, void* qe, void* table) {
    auto* const header = static_cast<DSHeader*>(ds);
    auto* const element = static_cast<QElement*>(qe);
    std::string const owner = CallerOf(vicall::Owner(&header->viEntry)).name;
    gLog.Add(gCalls.vis.at(header) + " runs for " + owner);
    auto const it = gCalls.parks.find(owner);
    if (it != gCalls.parks.end() && it->second > 0) {
        --it->second;
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!gParkGo.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        RelaxedStore(element->resume, Address(&SubrLeave));
        Rest(element);
        gLog.Add(gCalls.vis.at(header) + " parked");
        return 0;
    }
    return SubrLeave(ds, yield, qe, table);
}

// A caller of a subroutine VI: retries while the VI is busy.
inline uintptr_t SubrCallerStart(void*, void* yield, void* qe, void* table) {
    auto* const e = static_cast<QElement*>(qe);
    TestCaller& c = CallerOf(e);
    RelaxedStore(e->resume, Address(&CallerAfter));
    int32_t const result = SubrVIEntrance(e, c.callee);
    if (result == 0 && RelaxedLoad(e->state) == kSpinningState) {
        if (!gLog.Has(c.name + " spins"))
            gLog.Add(c.name + " spins");
        return Address(&SubrCallerStart);
    }
    gLog.Add(c.name + " enters");
    if (result != kSubrVIEntered)
        return 0;
    DSHeader* const ds = vicall::HeaderOf(c.callee);
    return reinterpret_cast<CompiledCodeProc>(ds->codeEntry)(ds, yield, &c.callee->element, table);
}

// The registry and the log empty again, and the test's elements out of
// every queue, around each test.
class CallTestScope {
public:
    CallTestScope() { Reset(); }
    ~CallTestScope() { Reset(); }

private:
    static void Reset() {
        gCalls = CallRegistry{};
        gLog.Clear();
    }
};
