// Data spaces of test VIs with their VI-entry records and elements, the
// element the calling thread runs, a cleanup procedure that records its
// calls, and the cleanup table around a test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "data/support/DataServicesScope.h"
#include "exec/dataspace/CleanupTable.h"
#include "exec/dataspace/CleanupVIServices.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/support/ExecTestSupport.h"
#include "exec/sched/VIEntryRecord.h"
#include "manager/threads/ThreadManager.h"
#include "support/VITestSupport.h"

// A data space of a VI of its own: top element (index 1), VI-entry element
// (2) and clone elements (3...).
class CleanupDS {
public:
    explicit CleanupDS(std::string const& name, int32_t clones = 0, std::vector<MapEntry> const& entries = {})
        : m_name(static_cast<char>(name.size()) + name),
          m_vi(NewTestVI(reinterpret_cast<unsigned char const*>(m_name.c_str()))),
          m_map(MapOf(entries)),
          m_ds(DataSpace::CreateDefault(nullptr, m_vi.get(), 8, 0, m_map.get())),
          m_clones(static_cast<size_t>(clones)) {
        EXPECT_NE(m_ds, nullptr);
        DSHeader& h = *H();
        EXPECT_EQ(InitVIEntry(&h.viEntry, 0), mgNoErr);
        h.topElement.ds = &h;
        h.topElement.index = 1;
        h.viEntry.element.ds = &h;
        h.viEntry.element.index = 2;
        for (size_t i = 0; i < m_clones.size(); ++i) {
            m_clones[i].ds = &h;
            m_clones[i].index = static_cast<int32_t>(i) + 3;
        }
        h.cloneCount = clones;
        h.clones = clones > 0 ? m_clones.data() : nullptr;
    }
    ~CleanupDS() {
        DSHeader& h = *H();
        h.clones = nullptr;
        h.viEntry.owner = nullptr;
        DisposeVIEntry(&h.viEntry, 0);
    }
    CleanupDS(CleanupDS const&) = delete;
    CleanupDS& operator=(CleanupDS const&) = delete;

    DataSpace* DS() const { return m_ds.get(); }
    DSHeader* H() const { return m_ds->Header(); }
    VirtualInstrument* VI() const { return m_vi.get(); }
    DSTM* Map() const { return m_map.get(); }
    QElement* Top() const { return &H()->topElement; }
    QElement* Entry() const { return &H()->viEntry.element; }
    QElement* Clone(size_t i) { return &m_clones.at(i); }

    // A top-level run holds the data space through its own top element.
    void RunTopLevel() { HeldBy(Top()); }
    // A call holds it through the caller's element.
    void HeldBy(QElement* caller) {
        H()->callerHolds = 1;
        H()->viEntry.owner = caller;
    }

private:
    std::string m_name;
    std::unique_ptr<VirtualInstrument> m_vi;
    std::unique_ptr<DSTM> m_map;
    OwnedDataSpace m_ds;
    std::vector<QElement> m_clones;
};

// The calling thread runs the element (its context's current element) while
// the instance lives.
class RunningElement {
public:
    explicit RunningElement(QElement* element, int32_t runStage = 0)
        : m_thread(ThThreadGetCurrent()), m_previous(BoundExecContext(m_thread)) {
        m_context.tag = kExecContextTag;
        m_context.current = element;
        if (element)
            element->runStage = runStage;
        BindExecContext(m_thread, &m_context);
    }
    ~RunningElement() { BindExecContext(m_thread, m_previous); }
    RunningElement(RunningElement const&) = delete;
    RunningElement& operator=(RunningElement const&) = delete;

private:
    ThThread m_thread;
    ExecContext* m_previous;
    ExecContext m_context{};
};

// The calling thread, known to the thread manager while this lives.
class AdoptedThread {
public:
    AdoptedThread() { EXPECT_EQ(ThThreadAdoptCurrent(&m_thread), mgNoErr); }
    ~AdoptedThread() { ThThreadDestroy(m_thread); }
    AdoptedThread(AdoptedThread const&) = delete;
    AdoptedThread& operator=(AdoptedThread const&) = delete;

private:
    ThThread m_thread = nullptr;
};

// The arguments cleanup procedures were called with, from any thread.
class CleanupCalls {
public:
    void Add(uint32_t arg) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_args.push_back(arg);
    }
    // In the order of the calls.
    std::vector<uint32_t> Args() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_args;
    }
    std::vector<uint32_t> Sorted() const {
        std::vector<uint32_t> args = Args();
        std::sort(args.begin(), args.end());
        return args;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_args.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<uint32_t> m_args;
};

inline CleanupCalls gCleanupCalls;

inline MgErr RecordCleanup(uint32_t arg) {
    gCleanupCalls.Add(arg);
    return mgNoErr;
}

// The cleanup table from the start of each test to its end, with the data
// services the data spaces need and the purge protections counted per VI.
class CleanupTableTest : public ExecSurroundings {
protected:
    void SetUp() override {
        ExecSurroundings::SetUp();
        gCleanupCalls.Clear();
        ASSERT_EQ(InitCleanupProcTbl(), mgNoErr);
    }
    void TearDown() override {
        DisposeCleanupProcTbl();
        ExecSurroundings::TearDown();
    }

    DataServicesScope m_services;
};
