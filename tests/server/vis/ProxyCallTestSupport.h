// A callable VI in a context whose execution behaviour records the data
// spaces it is asked to start and reset, for the tests of reserving and
// opening references and of proxy calls.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "data/support/DataServicesScope.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecVIServices.h"
#include "linker/LinkerServices.h"
#include "linker/base/LinkBuckets.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/threads/ThreadManager.h"
#include "server/vis/VIServerStart.h"
#include "server/vis/VisTestSupport.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"
#include "support/ProcessZone.h"
#include "support/VITestSupport.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/support/FlatTestSupport.h"
#include "vi/VIExecServices.h"
#include "support/IdleExecBehavior.h"

class GoRecorder : public IdleExecBehavior {
public:
    MgErr Go(DataSpace* ds) override {
        started.push_back(ds);
        if (onGo)
            onGo(ds);
        return goAnswer;
    }
    void Reset(DataSpace* ds, int32_t wait) override { resets.push_back({ds, wait}); }

    struct ResetCall {
        DataSpace* ds;
        int32_t wait;
    };
    std::vector<DataSpace*> started;
    std::vector<ResetCall> resets;
    MgErr goAnswer = mgNoErr;
    // Run inside Go, after the data space is recorded.
    std::function<void(DataSpace*)> onGo;
};

// Connector panes of int32 terminals.
inline TDR Int32Pane(int terminals) {
    return FromFlat(flat::Function(std::vector<Bytes>(static_cast<size_t>(terminals), flat::I32())));
}

// Base: VisTest or a fixture built on it.
template <class Base>
class ProxyCallTestOn : public Base {
protected:
    // The hooks as the test found them, put back after it.
    HookSlotsRestored const m_hooks;

    void SetUp() override {
        Base::SetUp();
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        InstallLinkerServices();
        ASSERT_TRUE(CreateLinkBuckets());
        m_savedExec = GetExecVIServices();
        InstallVIExecServices();
        InstallVIServerServices();
        m_behavior = new GoRecorder;
        TargetExecBehavior* holder = m_behavior;
        this->m_chain->context->SetTargetExecBehavior(&holder, 0);
        m_vi = NewCallable("\x04" "a.vi", 2);
    }
    void TearDown() override {
        for (auto& vi : m_vis) {
            RemoveFromTestSet(vi.get());
            VIReleaseReferencesCore(vi.get());
            vi->PurgeProtection().store(0);
            DataSpace* const ds = vi->GetDataBlock();
            vi->SetDataBlock(nullptr);
            DataSpace::Free(ds);
        }
        m_vis.clear();
        DestroyLinkBuckets();
        GetExecVIServices() = m_savedExec;
        Base::TearDown();
    }

    // An idle standard VI on its context's test set with a connector pane
    // and a data space, kept in memory.
    VirtualInstrument* NewCallable(char const* name, int terminals) { return NewCallable(name, Int32Pane(terminals)); }
    VirtualInstrument* NewCallable(char const* name, TDR const& pane) {
        auto vi = NewTestVI(reinterpret_cast<unsigned char const*>(name), this->m_chain->context);
        vi->SetExecState(1);
        vi->SetConPaneTD(pane);
        MgErr err = 1;
        DataSpace* const ds = DataSpace::CreateDefault(&err, vi.get(), 8, 1024, &m_map);
        EXPECT_NE(ds, nullptr) << err;
        vi->SetDataBlock(ds);
        vi->PurgeProtection().store(1);
        AddToTestSet(vi.get());
        m_vis.push_back(std::move(vi));
        return m_vis.back().get();
    }
    ZBAppReference_t App() const { return this->m_chain->context->App().SelfRef(); }
    VIRef* NewRef(VirtualInstrument* vi, uint32_t options = 0) {
        VIRef* ref = nullptr;
        EXPECT_EQ(NewVIRef(vi, App(), &ref, 0), mgNoErr);
        if (ref)
            ref->flags |= options;
        return ref;
    }

    DataServicesScope m_dataServices;
    DSTM m_map;
    GoRecorder* m_behavior = nullptr;
    VirtualInstrument* m_vi = nullptr;
    std::vector<std::unique_ptr<VirtualInstrument>> m_vis;
    ExecVIServices m_savedExec;
    CapturedReports m_reports;
};

using ProxyCallTest = ProxyCallTestOn<VisTest>;
