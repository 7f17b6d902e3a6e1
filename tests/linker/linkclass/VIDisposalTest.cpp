// The disposal of a VI tells the services above it that the VI goes: its
// remote panels close and its front-panel observers go with it.
#include <gtest/gtest.h>

#include <vector>

#include "linker/linkclass/VIDisposal.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vilife/VILifeFixture.h"

namespace ZB_FILE_LOCAL {

std::vector<VirtualInstrument*> gClosed;
std::vector<VirtualInstrument*> gObserversRemoved;

TEST_F(VILifeTest, DisposalClosesTheRemotePanelsAndRemovesTheObservers) {
    VILifeHooks& hooks = GetVILifeHooks();
    auto const savedClose = hooks.fppCloseRemotePanels.load();
    auto const savedRemove = hooks.removeAllFPObservers.load();
    gClosed.clear();
    gObserversRemoved.clear();
    hooks.fppCloseRemotePanels.store([](VirtualInstrument* vi) { gClosed.push_back(vi); });
    hooks.removeAllFPObservers.store([](VirtualInstrument* vi) { gObserversRemoved.push_back(vi); });
    VirtualInstrument* const vi = Linked("Gone.vi", A());
    DisposeVIAndLinkObj(vi, 0);
    EXPECT_EQ(gClosed, std::vector<VirtualInstrument*>{vi});
    EXPECT_EQ(gObserversRemoved, std::vector<VirtualInstrument*>{vi});
    hooks.fppCloseRemotePanels.store(savedClose);
    hooks.removeAllFPObservers.store(savedRemove);
}

}  // namespace ZB_FILE_LOCAL
