// VIs that run through the execution interface in the tests: a data space
// laid down as the code generator does, initialised, with its VI's main data
// space, a parameter table and a completion record, whose Go, Retry, Resume
// and Reset procedures lead to test continuations. Each continuation runs
// the body the test gave for its data space.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "exec/support/CodeProcTestSupport.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/sched/ExecSystemNumbers.h"
#include "exec/sched/ExecSystemTables.h"
#include "exec/kernel/ExecSystems.h"
#include "exec/code/VICodeProcs.h"
#include "exec/sched/VIEntryRecord.h"
#include "exec/code/VIReset.h"
#include "exec/code/VIRunSteps.h"
#include "support/TestThreads.h"

namespace runvi_test {

// A body: what the element does when its code is entered; the code's answer.
using Body = std::function<uintptr_t(DSHeader* h, QElement* e)>;

// Bodies by header, and what the bodies did, from any thread.
class Bodies {
public:
    void Set(DSHeader const* h, Body body) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bodies[h] = std::move(body);
    }
    Body Get(DSHeader const* h) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto const it = m_bodies.find(h);
        return it == m_bodies.end() ? Body{} : it->second;
    }
    void Log(std::string const& event) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back(event);
    }
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_log;
    }
    bool Has(std::string const& event) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::string const& e : m_log)
            if (e == event)
                return true;
        return false;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bodies.clear();
        m_log.clear();
    }

private:
    std::mutex m_mutex;
    std::map<DSHeader const*, Body> m_bodies;
    std::vector<std::string> m_log;
};

inline Bodies& TheBodies() {
    static Bodies bodies;
    return bodies;
}

inline uintptr_t Continue(void* ds, void*, void* qe, void*) {
    auto* const h = static_cast<DSHeader*>(ds);
    Body const body = TheBodies().Get(h);
    return body ? body(h, static_cast<QElement*>(qe)) : 0;
}

inline uintptr_t ContinueAddress() {
    return reinterpret_cast<uintptr_t>(&Continue);
}

// The element's run ends: idle again, as the run procedure leaves it.
inline uintptr_t Done(DSHeader* h, QElement* e) {
    DSRightsHold lock(h);
    RelaxedStore(e->state, uint8_t{0});
    return 0;
}

inline unsigned char const kRunVIName[] = "\x04" "r.vi";

// The code procedures' hooks, with the VI's own main data space.
class RunHookScope {
public:
    RunHookScope() {
        gVICodeVIHooks.mainDataSpace.store([](VirtualInstrument const* vi) { return vi->GetDataBlock(); });
    }

private:
    codeproc_test::HookScope m_hooks;
};

// A VI of the type in the state, with its data space, named "r.vi".
class RunVI {
public:
    explicit RunVI(int16_t type = 2, uint32_t state = 1) : m_vi(Spec(type)) {
        DSHeader* const h = m_vi.H();
        EXPECT_EQ(InitVIEntry(&h->viEntry, 0), mgNoErr);
        EXPECT_EQ(NormalVIInitProc(h), mgNoErr);
        h->paramTable = &m_param;
        // On the system of its priority and class, as after an earlier run.
        h->execClass = kStandardClass;
        h->execSystem = SystemForPriorityAndClass(1, kStandardClass);
        h->priority = h->ownPriority = 1;
        h->completionRecord = m_record;
        VirtualInstrument* const vi = m_vi.VI();
        vi->SetIdentity(LinkIdentity(kRunVIName, nullptr, nullptr, LinkIdentity::kArchiveUnknown));
        vi->SetDataBlock(m_vi.DS());
        vi->SetExecState(state);
        vi->SetPriority(1);
        vi->SetPrefExecSystem(1);
        // Its threads, as its load marks them and an earlier run starts them.
        MarkThreadsUsed(vi);
        StartUsedThreads(5);
        VICodePtrs& table = m_vi.Table();
        table.go = [](DSHeader* ds) { RelaxedStore(ds->topElement.resume, ContinueAddress()); };
        table.retry = [](DSHeader* ds) { return Restarted(ds, "retry"); };
        table.resume = [](DSHeader* ds) { return Restarted(ds, "resume"); };
        table.reset = [](DSHeader* ds, QElement* e) {
            TheBodies().Log("reset message");
            return static_cast<uintptr_t>(RemQEVIEntry(e, &ds->viEntry));
        };
    }
    ~RunVI() {
        TheBodies().Set(H(), Body{});
        DisposeVIEntry(&H()->viEntry, 0);
    }
    RunVI(RunVI const&) = delete;
    RunVI& operator=(RunVI const&) = delete;

    DSHeader* H() const { return m_vi.H(); }
    DataSpace* DS() const { return m_vi.DS(); }
    VirtualInstrument* VI() { return m_vi.VI(); }
    VICodePtrs& Table() { return m_vi.Table(); }
    QElement* Top() const { return &H()->topElement; }
    int32_t* Record() { return m_record; }
    uint32_t State() { return VI()->GetExecState() & 0xF; }
    // What its elements do.
    void Runs(Body body) { TheBodies().Set(H(), std::move(body)); }

private:
    static codeproc_test::VISpec Spec(int16_t type) {
        codeproc_test::VISpec spec;
        spec.viType = type;
        return spec;
    }
    // The VI element, to run from the continuation, as Retry and Resume give it.
    static QElement* Restarted(DSHeader* ds, char const* what) {
        TheBodies().Log(std::string(what) + " message");
        QElement* const e = &ds->viEntry.element;
        RelaxedStore(e->resume, ContinueAddress());
        RelaxedStore(e->state, uint8_t{5});
        RelaxedStore(e->shortCount, 3);
        return e;
    }

    codeproc_test::TestVI m_vi;
    ParamTable m_param{};
    int32_t m_record[16]{};
};

// The bodies and their log empty around each test.
class BodiesScope {
public:
    BodiesScope() { TheBodies().Clear(); }
    ~BodiesScope() { TheBodies().Clear(); }
};

}  // namespace runvi_test
