// The execution layer's services to the layers below, installed at start-up.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/core/CopyData.h"
#include "data/core/NestedArrayElt.h"
#include "exec/ExecLayerServices.h"
#include "manager/report/HookCensus.h"
#include "support/HookSlotsRestored.h"

namespace ZB_FILE_LOCAL {

// Checks that the start-up installation fills two hooks of the data layer, by looking for their
// names in the list of hooks that are still empty.
bool Empty(char const* hook) {
    HookNames const empty = EmptyHookSlots();
    return std::find(empty.begin(), empty.end(), hook) != empty.end();
}

TEST(ExecLayerServicesTest, TheDataLayerGetsTheRunningVIsContextAndDataSpaceMaps) {
    HookSlotsRestored const hooks;
    InstallExecLayerServices();
    EXPECT_FALSE(Empty("data.SetCurrentVIContextProc"));
    EXPECT_FALSE(Empty("data.SetDataSpaceTypeMap"));
    // Clearing the hook must put its name on the list, so the first check above cannot have passed
    // merely because the name is unknown there.
    SetCurrentVIContextProc(nullptr);
    EXPECT_TRUE(Empty("data.SetCurrentVIContextProc"));
    SetDataSpaceTypeMap(nullptr);
}

}  // namespace ZB_FILE_LOCAL
