// The extension nodes as the real start-up leaves them, with "XTraceZIdev"
// set: the tracer's tab hook is the debug reports' one, its stream traces
// extension-node calls for the run, and the prototypes reach the engine's
// string lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/SandboxedEngine.h"
#include "gfactory/GAbility.h"
#include "gfactory/GFactoryServices.h"
#include "manager/diag/ReportHandler.h"
#include "xstuff/XTracer.h"

namespace ZB_FILE_LOCAL {

class ExtNodeWiringTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_tab = DbgGetTabFunc();
        s_hooks = std::make_unique<HookSlotsRestored>();
        s_sandbox = std::make_unique<HostRootSandbox>();
        std::filesystem::create_directories(s_sandbox->Host("/c"));
        std::ofstream(s_sandbox->Host("/c/ql-rt.ini")) << "[zbrt]\nXTraceZIdev=True\n";
        s_started = StartEngine(*s_sandbox, true);
    }
    static void TearDownTestSuite() {
        StopEngine(s_started);
        s_sandbox.reset();
        s_hooks.reset();
        DbgSetTabFunc(s_tab);
    }
    void SetUp() override { ASSERT_EQ(s_started, mgNoErr); }

    static inline DbgTabFunc s_tab = nullptr;
    static inline std::unique_ptr<HookSlotsRestored> s_hooks;
    static inline std::unique_ptr<HostRootSandbox> s_sandbox;
    static inline MgErr s_started = mgNoErr;
};

TEST_F(ExtNodeWiringTest, TheTabHookOfTheReportsIsTheTracers) {
    ASSERT_EQ(DbgGetTabFunc(), &XTracerTab);
    int32_t const tabs = xtracer::out.tabs();
    DbgGetTabFunc()();
    EXPECT_EQ(xtracer::out.tabs(), tabs + 1);
}

TEST_F(ExtNodeWiringTest, TheRunTracesExtensionNodeCalls) {
    EXPECT_EQ(ExtNodeTraceLevel(), 0);
    EXPECT_EQ(xtracer::out.count(0), 1);
    EXPECT_EQ(xtracer::out.count(2), 0);
    EXPECT_TRUE(xtracer::out.enabled(0));
    EXPECT_FALSE(xtracer::out.enabled(1));
    int32_t const depth = xtracer::out.depth();
    {
        xtracer::scope const call("call", 0);
        EXPECT_EQ(xtracer::out.depth(), depth + 1);
        xtracer::scope const other("other", 1);
        EXPECT_EQ(xtracer::out.depth(), depth + 1);
    }
    EXPECT_EQ(xtracer::out.depth(), depth);
}

TEST_F(ExtNodeWiringTest, ThePrototypesReachTheEnginesStringLists) {
    EXPECT_NE(gGFactoryHooks.indString.load(), nullptr);
    EXPECT_NE(gGFactoryHooks.conPane.load(), nullptr);
    EXPECT_NE(gGFactoryHooks.linkObj.load(), nullptr);
    // The engine's resource file holds no display names of abilities.
    unsigned char text[256] = {};
    EXPECT_NE(GFactoryIndString(33453, 1, text), mgNoErr);
    GAbility const state(GAbility::kState);
    EXPECT_STREQ(state.GetDisplayName(), "State");
}

}  // namespace ZB_FILE_LOCAL
