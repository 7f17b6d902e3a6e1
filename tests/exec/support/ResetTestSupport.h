// The surroundings of the reset and debugger tests: the execution systems
// up (the test's thread is the user-interface thread), a VI's data space with
// its VI-entry record, its clone elements and table A, callers from data
// spaces of their own, and the debugger's hooks recorded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exec/support/CodeProcTestSupport.h"
#include "exec/sched/ExecQueue.h"
#include "exec/code/ResetList.h"
#include "exec/support/VICallTestSupport.h"
#include "exec/code/VICodeProcs.h"
#include "exec/code/VICodeTables.h"
#include "exec/code/VIDebugHooks.h"
#include "exec/sched/VIEntryRecord.h"

namespace reset_test {

// A VI's data space after Init, with the normal procedures and a VI-entry
// record with a waiting queue.
class ResetVI {
public:
    explicit ResetVI(int32_t clones = 2, int32_t tableA = 8) : m_vi(Layout(clones, tableA)) {
        EXPECT_EQ(NormalVIInitProc(m_vi.H()), mgNoErr);
        VINormalInitCProcsHelper(m_vi.H());
        EXPECT_EQ(InitVIEntry(&m_vi.H()->viEntry, 0), mgNoErr);
    }
    ~ResetVI() {
        DSHeader* const h = m_vi.H();
        if (ResetListContains(h))
            ResetDSRemove(h);
        while (h->waitQueue && DeQUnprotected(h->waitQueue)) {
        }
        DisposeDebugState(h);
        DisposeVIEntry(&h->viEntry, 0);
    }
    ResetVI(ResetVI const&) = delete;
    ResetVI& operator=(ResetVI const&) = delete;

    DSHeader* H() const { return m_vi.H(); }
    DataSpace* DS() const { return m_vi.DS(); }
    VirtualInstrument* VI() { return m_vi.VI(); }
    VIEntry* V() const { return &m_vi.H()->viEntry; }
    QElement* Top() const { return &m_vi.H()->topElement; }
    QElement* Element() const { return &m_vi.H()->viEntry.element; }
    QElement* Clone(int32_t i) const { return &m_vi.H()->clones[i]; }
    uint32_t& NodeEntry(int32_t node) const { return *TableAEntry(m_vi.H(), node); }
    // Every element, top element first.
    std::vector<QElement*> Elements() const {
        std::vector<QElement*> out{Top(), Element()};
        for (int32_t i = 0; i < H()->cloneCount; ++i)
            out.push_back(Clone(i));
        return out;
    }

private:
    static codeproc_test::VISpec Layout(int32_t clones, int32_t tableA) {
        codeproc_test::VISpec layout;
        layout.clones = clones;
        layout.tableA = tableA;
        return layout;
    }

    codeproc_test::TestVI m_vi;
};

// What the debugger's hooks were told, in order.
inline std::vector<std::string>& Told() {
    static std::vector<std::string> told;
    return told;
}

// Records the debugger's hooks for the life of the object.
class DebugHookScope {
public:
    DebugHookScope() {
        Told().clear();
        ExecDebugHooks& h = gExecDebugHooks;
        h.breakpointAt.store([](VirtualInstrument*, int32_t mask, uint32_t word, int32_t fromEntry) {
            Told().push_back("breakpoint mask " + std::to_string(mask) + " word " + std::to_string(word) +
                             (fromEntry ? " from entry" : ""));
        });
        h.viPaused.store([](VirtualInstrument*) { Told().push_back("paused"); });
        h.remoteElementStopped.store(
            [](DSHeader*, QElement* e) { Told().push_back("stopped " + std::to_string(e->index)); });
        h.remoteElementReleased.store(
            [](DSHeader*, QElement* e) { Told().push_back("released " + std::to_string(e->index)); });
        h.remoteHighlightRemoved.store(
            [](DSHeader*, QElement* e) { Told().push_back("unhighlighted " + std::to_string(e->index)); });
    }
    ~DebugHookScope() {
        ExecDebugHooks& h = gExecDebugHooks;
        h.breakpointAt.store(nullptr);
        h.viPaused.store(nullptr);
        h.remoteElementStopped.store(nullptr);
        h.remoteElementReleased.store(nullptr);
        h.remoteHighlightRemoved.store(nullptr);
    }
    DebugHookScope(DebugHookScope const&) = delete;
    DebugHookScope& operator=(DebugHookScope const&) = delete;
};

// The execution systems, the data services and the capturing hooks.
class ResetTest : public ExecSystemsTest {
protected:
    DataServicesScope m_services;
    codeproc_test::HookScope m_hooks;
};

}  // namespace reset_test
