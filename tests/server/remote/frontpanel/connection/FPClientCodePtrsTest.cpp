// Remote-panel client VIs (flag 0x40000000 in the second flags word) get the
// client code procedures at the code-pointer initialisation, in a table of
// their own data space; other VIs keep theirs.
#include <cstring>
#include <memory>

#include "context/support/ContextChain.h"
#include "data/support/DataServicesScope.h"
#include "exec/code/VICodePtrs.h"
#include "exec/code/VICodeProcs.h"
#include "exec/code/VIRunStages.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/kernel/CodeInitCodePtrs.h"
#include "exec/sched/ExecRunServices.h"
#include "exec/sched/ExecVIServices.h"
#include "server/remote/frontpanel/connection/FPClientCodePtrs.h"
#include "server/remote/frontpanel/FPLoopbackSupport.h"
#include "server/remote/frontpanel/FPTestVI.h"
#include "support/HookSlotsRestored.h"
#include "support/SavedTables.h"
#include "support/VITestSupport.h"

namespace ZB_FILE_LOCAL {

constexpr uint32_t kClientVIFlag = 0x40000000;

class FPClientCodePtrsTest : public FPLoopbackTest {
protected:
    void SetUp() override {
        FPLoopbackTest::SetUp();
        m_chain = std::make_unique<ContextChain>(NewTarget("RT", "localhost"));
        m_t.Make("\x09" "client.vi", m_chain->context);
        GetExecVIServices().viFlags2 = [](VirtualInstrument const* vi) { return vi->GetVIFlags2(); };
    }
    void TearDown() override {
        // What the VI's disposal frees in the engine.
        DisposeVICodePtrs(m_t.ds.get());
        m_t.Drop();
        FPLoopbackTest::TearDown();
        m_chain.reset();
    }

    HookSlotsRestored const m_hooks;
    saved_tables::SavedTables<GetExecVIServices> const m_viServices;
    DataServicesScope m_dataServices;
    std::unique_ptr<ContextChain> m_chain;
    FPTestVI m_t;
};

TEST_F(FPClientCodePtrsTest, AClientVIGetsItsOwnCopyOfTheClientTable) {
    ASSERT_NE(gExecRunHooks.fppInitCodePtrs.load(), nullptr);
    DSHeader* const h = m_t.ds->Header();
    void* const before = h->codePtrs;
    m_t.vi->SetVIFlags2(m_t.vi->GetVIFlags2() | kClientVIFlag);
    CodeInitCodePtrsMsg(m_t.ds.get(), nullptr);
    auto* const table = static_cast<VICodePtrs*>(h->codePtrs);
    ASSERT_NE(table, nullptr);
    EXPECT_NE(table, &gVIFPClientCodePtrs);
    if (before) {
        EXPECT_EQ(table, before);  // the data space's own table, refilled
    }
    EXPECT_EQ(table->run, VINormalCRoutine);
    EXPECT_EQ(table->go, NormalVIGoProc);
    EXPECT_EQ(0, std::memcmp(table, &gVIFPClientCodePtrs, sizeof *table));
}

TEST_F(FPClientCodePtrsTest, OtherVIsDoNotReachTheClientTable) {
    static int s_calls = 0;
    s_calls = 0;
    gExecRunHooks.fppInitCodePtrs.store([](DataSpace*, void*) { ++s_calls; });
    m_t.vi->SetVIFlags2(m_t.vi->GetVIFlags2() & ~kClientVIFlag);
    CodeInitCodePtrsMsg(m_t.ds.get(), nullptr);
    EXPECT_EQ(s_calls, 0);
    m_t.vi->SetVIFlags2(m_t.vi->GetVIFlags2() | kClientVIFlag);
    CodeInitCodePtrsMsg(m_t.ds.get(), nullptr);
    EXPECT_EQ(s_calls, 1);
}

TEST(FPClientCodePtrsTableTest, TheTableHoldsTheNormalProcedures) {
    FillFPClientCodePtrs();
    EXPECT_EQ(gVIFPClientCodePtrs.run, VINormalCRoutine);
    EXPECT_EQ(gVIFPClientCodePtrs.go, NormalVIGoProc);
    EXPECT_EQ(gVIFPClientCodePtrs.compare, nullptr);
    EXPECT_EQ(gVIFPClientCodePtrs.codeEntry, nullptr);
}

}  // namespace ZB_FILE_LOCAL
