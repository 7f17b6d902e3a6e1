// The reservation hooks of the shell and the VI layer as the reservation,
// priority and end-of-run tests see them: every call counted per VI, the
// slot-18 procedure's view of the reservation count, clone instances made
// once, and a context whose option byte the test sets.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <vector>

#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "context/app/ZBContextBinding.h"
#include "exec/support/CodeProcTestSupport.h"
#include "data/support/DataServicesScope.h"
#include "exec/kernel/CodeInitCodePtrs.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/sched/ExecPosting.h"
#include "exec/sched/ExecRunServices.h"
#include "exec/support/ExecTestSupport.h"
#include "exec/code/Skidoodle.h"
#include "exec/code/VICodeTables.h"
#include "exec/sched/VIEntryRecord.h"

namespace reservation_test {

struct Calls {
    std::map<VirtualInstrument const*, int32_t> viCount;  // the shell's reservation count
    std::map<VirtualInstrument const*, int> reserved, unreserved;
    std::vector<int32_t> reserveMsgCounts;  // the data-space count slot 18 saw
    std::map<VirtualInstrument const*, bool> instances;
    int instancesMade = 0;
    int panelsPrepared = 0;
    std::vector<std::string> steps;  // shell steps at the end of a run
};

inline Calls& Seen() {
    static Calls calls;
    return calls;
}

inline int gPanel = 0;

// Installs the counting hooks, and a context for the VIs, for the object's
// life.
class ReservationHooks {
public:
    ReservationHooks() {
        Seen() = Calls{};
        ExecRunHooks& h = gExecRunHooks;
        h.reserveVI.store([](VirtualInstrument* vi, int32_t) {
            ++Seen().reserved[vi];
            return ++Seen().viCount[vi];
        });
        h.unreserveVI.store([](VirtualInstrument* vi) {
            ++Seen().unreserved[vi];
            return --Seen().viCount[vi];
        });
        h.hasCloneInstances.store([](VirtualInstrument* vi) { return Seen().instances[vi]; });
        h.createCloneInstances.store([](VirtualInstrument* vi) {
            Seen().instances[vi] = true;
            ++Seen().instancesMade;
            return static_cast<void*>(&gPanel);
        });
        h.prepareFrontPanel.store([](DataSpace*, void* panel) {
            EXPECT_EQ(panel, &gPanel);
            ++Seen().panelsPrepared;
        });
        h.recomputeVIState.store([](VirtualInstrument*) { Seen().steps.push_back("recompute"); });
        h.updateCallersAtRunEnd.store([](VirtualInstrument*) { Seen().steps.push_back("callers"); });
        h.checkAnyVIRunning.store([] { Seen().steps.push_back("any running"); });
        h.continuousRunRestart.store([](DataSpace*) { Seen().steps.push_back("host told"); });
        h.finishProxyCall.store([](DataSpace*, int32_t aborted) {
            Seen().steps.push_back(aborted ? "proxy aborted" : "proxy done");
        });
        ZBContextBindingHolder binding(new LocalHostBinding(nullptr));
        m_context = new ZBContext(nullptr, reinterpret_cast<unsigned char const*>("\x04" "resv"), binding, 0, 0,
                                  nullptr);
        m_context->AddRef();
        s_context = m_context;
        GetExecVIServices().viContext = [](VirtualInstrument const*) { return s_context; };
    }
    ~ReservationHooks() {
        ExecRunHooks& h = gExecRunHooks;
        h.reserveVI.store(nullptr);
        h.unreserveVI.store(nullptr);
        h.hasCloneInstances.store(nullptr);
        h.createCloneInstances.store(nullptr);
        h.prepareFrontPanel.store(nullptr);
        h.recomputeVIState.store(nullptr);
        h.updateCallersAtRunEnd.store(nullptr);
        h.checkAnyVIRunning.store(nullptr);
        h.continuousRunRestart.store(nullptr);
        h.finishProxyCall.store(nullptr);
        s_context = nullptr;
        // Released as inside a close operation, whose end uninitialises it.
        ContextServices& services = GetContextServices();
        auto const saved = services.closeOpInProgress;
        services.closeOpInProgress = [] { return true; };
        m_context->ReleaseRef();
        services.closeOpInProgress = saved;
        ZBContext::ProcessDelayedUnInits();
    }
    ReservationHooks(ReservationHooks const&) = delete;
    ReservationHooks& operator=(ReservationHooks const&) = delete;

    ZBContext* Context() const { return m_context; }

private:
    static inline ZBContext* s_context = nullptr;
    ZBContext* m_context = nullptr;
};

// Slot 18 records the count it sees.
inline void CountingReserveProc(DSHeader* ds) {
    Seen().reserveMsgCounts.push_back(ds->reservationCount);
}

// A data space whose call-offset entry (the DCO list block, one pair) can
// hold a sub data space.
inline codeproc_test::VISpec WithSubDSPair(uint32_t viFlags = 0, int16_t type = 2) {
    codeproc_test::VISpec spec;
    spec.lists[0] = {0, 0, 0, 0};
    spec.viFlags = viFlags;
    spec.viType = type;
    return spec;
}

inline void SetSubDataSpace(codeproc_test::TestVI& vi, DataSpace* sub) {
    vi.Info().subDSPairs = 1;
    vi.Info().callOffsetOffset = vi.Offset(vi.ListsEntry());
    *vi.At<DataSpace*>(vi.Info().callOffsetOffset) = sub;
}

// What ran on the execution systems and what the runs posted, from any
// thread.
class RunLog {
public:
    void Ran(DSHeader const* ds, int32_t system) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_runs.push_back({ds, system});
    }
    void Posted(int32_t message, intptr_t a1) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posts.push_back({message, a1});
    }
    std::vector<std::pair<DSHeader const*, int32_t>> Runs() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_runs;
    }
    size_t PostsOf(int32_t message, intptr_t a1) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t n = 0;
        for (auto const& p : m_posts)
            n += p.first == message && p.second == a1;
        return n;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_runs.clear();
        m_posts.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<DSHeader const*, int32_t>> m_runs;
    std::vector<std::pair<int32_t, intptr_t>> m_posts;
};

inline RunLog gRuns;

inline MgErr LogPost(int32_t, int32_t message, intptr_t a1, intptr_t, intptr_t, intptr_t, intptr_t, int32_t, int32_t,
                     int32_t) {
    gRuns.Posted(message, a1);
    return mgNoErr;
}

// The VI's compiled code: notes where it ran and hands the element back to
// the Run procedure, which ends the run.
inline uintptr_t RunBody(void* ds, void*, void*, void*) {
    ExecContext const* const c = GetCurrentEC();
    gRuns.Ran(static_cast<DSHeader const*>(ds), c ? c->system : -1);
    return reinterpret_cast<uintptr_t>(&Skidoodle);
}

// A VI's data space as the loader leaves it: the normal procedures with
// RunBody as its code, its VI entry, Init run with the VI's priority and
// class. Posts go to gRuns while it lives.
class RunnableVI {
public:
    explicit RunnableVI(codeproc_test::VISpec spec = {}, int16_t priority = 1) : m_vi(std::move(spec)) {
        m_vi.VI()->SetPriority(priority);
        EXPECT_EQ(InitVIEntry(&H()->viEntry, 0), mgNoErr);
        VINormalInitCProcsHelper(H());
        m_vi.Table().codeEntry = RunBody;
        m_vi.Table().reserveUnreserve = CountingReserveProc;
        EXPECT_EQ(InitVICodePtrs(DS()), mgNoErr);
        gExecPostZBMessage.store(LogPost);
    }
    ~RunnableVI() { DisposeVIEntry(&H()->viEntry, 0); }
    RunnableVI(RunnableVI const&) = delete;
    RunnableVI& operator=(RunnableVI const&) = delete;

    DSHeader* H() const { return m_vi.H(); }
    DataSpace* DS() const { return m_vi.DS(); }
    VirtualInstrument* VI() { return m_vi.VI(); }
    codeproc_test::TestVI& Test() { return m_vi; }

private:
    codeproc_test::TestVI m_vi;
};

// Each VI's main data space is its own data block while the object lives.
class OwnDataBlocks {
public:
    OwnDataBlocks() : m_saved(gVICodeVIHooks.mainDataSpace.load()) {
        gVICodeVIHooks.mainDataSpace.store([](VirtualInstrument const* vi) { return vi->GetDataBlock(); });
    }
    ~OwnDataBlocks() { gVICodeVIHooks.mainDataSpace.store(m_saved); }
    OwnDataBlocks(OwnDataBlocks const&) = delete;
    OwnDataBlocks& operator=(OwnDataBlocks const&) = delete;
    // The VI does not own its data block.
    static void Link(VirtualInstrument* vi, DataSpace* ds) { vi->SetDataBlock(ds); }

private:
    DataSpace* (*m_saved)(VirtualInstrument const*);
};

}  // namespace reservation_test
