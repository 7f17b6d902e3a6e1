// Attaching a front panel to a data space: the panel bytes say whether the
// data space has a panel to serve, with or without an attached panel.
#include <gtest/gtest.h>

#include "data/support/DataServicesScope.h"
#include "exec/support/CodeProcTestSupport.h"
#include "exec/sched/ExecRunServices.h"
#include "exec/dataspace/PanelFlags.h"

namespace ZB_FILE_LOCAL {

using namespace codeproc_test;

// Runs one attach per table row and compares the header's panel pointer and three panel bytes with
// the row. The row's flags go onto the VI and its answer into the protocol hook before the attach,
// which reads both. The hook is global, so TearDown clears it.
struct AttachCase {
    char const* name;
    bool panel;
    uint32_t viFlags, viFlags3;
    int32_t flag;
    bool protocolKeeps;
    uint8_t served;
};

// For a clone the flag alone decides: with 0 it is not served although 0x40000 and the protocol
// speak for it. Without the clone flag the argument is ignored, as the last row shows.
AttachCase const kCases[] = {
    {"WithAPanel", true, 0, 0, 0, false, 1},
    {"CloneTakesTheFlag", false, 0, kVIFlag3Clone, 1, false, 1},
    {"CloneWithoutTheFlag", false, 0x40000, kVIFlag3Clone, 0, true, 0},
    {"FlagWord1", false, 0x40000, 0, 0, false, 1},
    {"FlagWord3", false, 0, 0x1, 0, false, 1},
    {"KeptByTheProtocol", false, 0, 0, 0, true, 1},
    {"Nothing", false, 0, 0, 1, false, 0},
};

class PanelAttachTest : public testing::TestWithParam<AttachCase> {
protected:
    void TearDown() override { gExecRunHooks.fppKeepsPanel.store(nullptr); }
    DataServicesScope m_services;
    HookScope m_hooks;
};

TEST_P(PanelAttachTest, PanelBytes) {
    AttachCase const& c = GetParam();
    VISpec spec;
    spec.viFlags = c.viFlags;
    TestVI vi(spec);
    vi.VI()->SetVIFlags3(c.viFlags3);
    // Static because a lambda that becomes a plain function pointer cannot capture; it is assigned
    // separately so that each row sets it anew.
    static bool keeps;
    keeps = c.protocolKeeps;
    gExecRunHooks.fppKeepsPanel.store([](VirtualInstrument*) { return keeps; });
    int panel = 0;
    DSAttachFrontPanel(vi.DS(), c.panel ? &panel : nullptr, 0, c.flag);
    EXPECT_EQ(vi.H()->frontPanel, c.panel ? &panel : nullptr);
    EXPECT_EQ(vi.H()->startedFromTop, c.served);
    EXPECT_EQ(vi.H()->panelActivity[0], c.served);
    EXPECT_EQ(vi.H()->panelActive, c.served) << "byte 33 makes the panel active";
}

INSTANTIATE_TEST_SUITE_P(Attach, PanelAttachTest, testing::ValuesIn(kCases),
                         [](testing::TestParamInfo<AttachCase> const& info) { return std::string(info.param.name); });

}  // namespace ZB_FILE_LOCAL
