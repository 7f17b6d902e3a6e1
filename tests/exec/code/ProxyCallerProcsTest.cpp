// The procedures of proxy-caller data spaces: the parameter table laid out
// over the values of the called VI's terminals, the reset passed on to the
// callee, and the error stop.
#include <gtest/gtest.h>

#include "exec/support/CodeProcTestSupport.h"
#include "exec/sched/ExecMessages.h"
#include "exec/code/ProxyCallerProcs.h"
#include "exec/code/VICodeProcs.h"
#include "exec/code/VICodeTables.h"
#include "support/VITestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace codeproc_test;

// Terminal 0 comes in; terminal 1 is its in-place partner; terminal 2 has
// connector flag 0x200.
TDR ProxyPane() {
    // In the second entry 0x400 marks the in-place link, and the value ORed in is the index of the
    // partner, terminal 0.
    return ConPane({TDRInt32(), TDRInt32(), TDRInt32()}, {0, 0x400 | 0, 0x200});
}

// A proxy caller's data space: the table at entry 1, the terminal values
// at entry 2.
class ProxyDS {
public:
    ProxyDS() : m_viOwned(NewTestVI(kVIName)), m_vi(*m_viOwned) {
        m_vi.SetVIType(8);
        TDWCluster values;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(values.AppendEltTD(TDRInt32()), mgNoErr);
        // Map entries are counted from 1, so the table is entry 1 and the values are entry 2. The
        // first is sized for exactly three terminals, a limit that one test exceeds on purpose.
        m_map = MapOf({{Aligned(static_cast<uint32_t>(ParamTableSize(3)), alignof(ParamTable)), 0},
                       {TDR(values), 0}});
        // Starts as an error, so the check below proves that the creation stored a result.
        MgErr err = 1;
        m_ds.reset(DataSpace::CreateDefault(&err, &m_vi, 8, 0, m_map.get()));
        EXPECT_EQ(err, mgNoErr);
        VIProxyInitCodePtrProc(H());
    }
    DSHeader* H() const { return m_ds->Header(); }
    DataSpace* DS() const { return m_ds.get(); }
    VirtualInstrument* VI() { return &m_vi; }
    int32_t* Values() const {
        // The address points into the data space itself and is good only as long as m_ds lives.
        return reinterpret_cast<int32_t*>(m_ds->Data() + m_map->GetEntry(2).GetDataOffset());
    }

private:
    // The order matters: m_vi refers to the VI owned here, and m_ds comes last so that it is
    // destroyed before the map and the VI it was created from.
    std::unique_ptr<VirtualInstrument> m_viOwned;
    VirtualInstrument& m_vi;
    std::unique_ptr<DSTM> m_map;
    OwnedDataSpace m_ds;
};

class ProxyCallerProcsTest : public testing::Test {
protected:
    DataServicesScope m_services;
    HookScope m_hooks;
    CapturedReports m_reports;
};

TEST_F(ProxyCallerProcsTest, InitLaysTheTableOverTheCalleesValues) {
    Hooks().conPane = ProxyPane();
    VISpec callee;
    callee.dcos = {DCOSpec{TDRInt32(), 0}};
    callee.paramTerminals = 3;
    TestVI vi(callee);
    ASSERT_EQ(NormalVIInitProc(vi.H()), mgNoErr);
    vi.Value<int32_t>(0) = 42;

    ProxyDS proxy;
    DSHeader* const h = proxy.H();
    h->linkedDataSpace = vi.DS();
    // Both counts start nonzero so that their clearing by the init procedure can be seen.
    h->dcoCount = 4;
    h->cloneCount = 2;
    ASSERT_EQ(h->codePtrs, &gVIProxyCallerCodePtrs);
    ASSERT_EQ(PxCallerInitProc(h), mgNoErr);

    auto* const table = static_cast<ParamTable*>(h->paramTable);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->tag, kParamTableTag);
    EXPECT_EQ(table->vi, proxy.VI());
    EXPECT_EQ(table->flags, 0u);
    int32_t* const values = proxy.Values();
    // Terminals 0 and 1 share the address of values[0], because an in-place pair has one value;
    // values[1] is not referred to by the table. Terminal 2 has its own slot.
    EXPECT_EQ(TableTerminal(table, 0)->value, &values[0]);
    EXPECT_EQ(TableTerminal(table, 0)->flags, 0x80000000u) << "its partner's value goes back";
    EXPECT_EQ(TableTerminal(table, 1)->value, &values[0]) << "the partner's value";
    EXPECT_EQ(TableTerminal(table, 1)->flags, 0u);
    EXPECT_EQ(TableTerminal(table, 2)->value, &values[2]);
    EXPECT_EQ(TableTerminal(table, 2)->flags, 0x80000000u);
    EXPECT_EQ(values[0], 42) << "the callee's current value";
    EXPECT_EQ(h->initialized, 1);
    EXPECT_EQ(h->dcoCount, 0);
    EXPECT_EQ(h->cloneCount, 0);
    EXPECT_EQ(h->topElement.index, 1);
    EXPECT_EQ(h->viEntry.element.index, 2);

    // The callee still holds 42, so a second copy would overwrite the 1. The initialized mark
    // makes the second call succeed without doing the work again.
    values[0] = 1;
    EXPECT_EQ(PxCallerInitProc(h), mgNoErr);
    EXPECT_EQ(values[0], 1) << "once";
}

TEST_F(ProxyCallerProcsTest, ATableLargerThanItsEntryFailsInit) {
    ProxyDS proxy;
    // Eight terminals need more room than the entry laid out for three. The init fails before it
    // publishes a table or sets the mark.
    std::vector<TDR> types(8, TDRInt32());
    Hooks().conPane = ConPane(types, std::vector<uint16_t>(8, 0));
    EXPECT_EQ(PxCallerInitProc(proxy.H()), bogusError);
    EXPECT_EQ(proxy.H()->initialized, 0);
    EXPECT_EQ(proxy.H()->paramTable, nullptr);
}

// Global because the reset procedure is a plain function pointer and its lambda cannot capture.
std::vector<QElement*> gCalleeResets;

TEST_F(ProxyCallerProcsTest, ResetGoesOnToTheCalleeAndErrorsStopAtTopLevel) {
    TestVI callee{VISpec{}};
    gCalleeResets.clear();
    callee.Table().reset = [](DSHeader*, QElement* element) {
        gCalleeResets.push_back(element);
        return uintptr_t{0};
    };
    ProxyDS proxy;
    DSHeader* const h = proxy.H();
    h->linkedDataSpace = callee.DS();
    QElement element{};
    EXPECT_EQ(PxCallerResetProc(h, &element), 0u);
    // The callee receives the top element of the proxy's header, not the element that was passed
    // in.
    EXPECT_EQ(gCalleeResets, (std::vector<QElement*>{&h->topElement}));

    // The procedure does not stop anything itself: it posts one message that carries the data
    // space first and the node, 3, in its third argument.
    EXPECT_EQ(PxCallerErrorStopProc(h, 3, 9, proxy.VI()), mgNoErr);
    ASSERT_EQ(PostedMessages(), (std::vector<int32_t>{kExecMsgErrorStop}));
    EXPECT_EQ(Hooks().posts[0].a[0], reinterpret_cast<intptr_t>(proxy.DS()));
    EXPECT_EQ(Hooks().posts[0].a[2], 3);
}

}  // namespace ZB_FILE_LOCAL
