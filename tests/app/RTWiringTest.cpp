// What the main loop reaches of the host-target protocol and of the
// contexts through the hooks the real start-up installs: the protocol's
// last activity and background writes, the process paths of the launch,
// system commands and the marking of quitting contexts.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/SandboxedEngine.h"
#include "context/app/ZBContext.h"
#include "editor/base/MainEventServices.h"
#include "manager/memory/MemoryManager.h"
#include "manager/time/TimeManager.h"
#include "panel/load/PanelObjVisibility.h"
#include "platform/HostRootSandbox.h"
#include "platform/PlatformProcessEnv.h"
#include "server/remote/connections/RTListener.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

class RTWiringTest : public SandboxedEngineTest {
protected:
    static MainEventServices const& S() { return GetMainEventServices(); }
};

// Each message to or from a host moves the tick the main loop reads.
TEST_F(RTWiringTest, TheMainLoopReadsTheTickOfTheProtocolsLastActivity) {
    ASSERT_NE(S().rtLastActivity, nullptr);
    RTNoteProtocolActivity();
    uint32_t first = 0;
    ASSERT_TRUE(S().rtLastActivity(&first));
    EXPECT_EQ(first, gLastProtocolActivity);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    RTNoteProtocolActivity();
    uint32_t second = 0;
    ASSERT_TRUE(S().rtLastActivity(&second));
    EXPECT_GE(MillisecCmp(second, first), 20) << "the later message's tick";
}

// The background step writes what the connections can write: with no host
// connected there is nothing, and the step returns.
TEST_F(RTWiringTest, TheBackgroundStepWritesThePendingMessages) {
    ASSERT_NE(S().rtProtocolBackground, nullptr);
    ASSERT_NE(S().rtAnyPendingWrite, nullptr);
    EXPECT_FALSE(S().rtAnyPendingWrite());
    S().rtProtocolBackground();
    EXPECT_FALSE(S().rtAnyPendingWrite());
}

// The start-up leaves the process's folder and search list alone; the
// launch makes the application's folder the working folder and puts it and
// its "data" folder first on the search list.
TEST_F(RTWiringTest, TheLaunchPreparesTheProcessPaths) {
    ASSERT_NE(S().rtPrepareProcessPaths, nullptr);
    std::string const path = PlatformGetEnv("PATH");
    std::filesystem::path const cwd = std::filesystem::current_path();
    std::string const app = s_sandbox->Host("/c/ql-rt").string();
    std::filesystem::create_directories(app);
    ASSERT_NE(path.rfind(app, 0), 0u) << "the start-up changed the search list";
    S().rtPrepareProcessPaths();
    std::string const prepared = PlatformGetEnv("PATH");
    std::filesystem::path const now = std::filesystem::current_path();
    PlatformSetEnv("PATH", path.c_str());
    std::filesystem::current_path(cwd);
    EXPECT_EQ(prepared, app + ":" + app + "/data" + (path.empty() ? "" : ":" + path));
    EXPECT_EQ(now, std::filesystem::path(app));
}

// A system command the contexts do not know is reported and changes
// nothing.
TEST_F(RTWiringTest, AnUnknownSystemCommandIsReported) {
    ASSERT_NE(S().handleDZBSysCommand, nullptr);
    size_t const contexts = ZBContextList().Items().size();
    CapturedReports reports;
    S().handleDZBSysCommand(5, 0, 0, 0);
    EXPECT_TRUE(reports.contains("Unknown DZBSys Command"));
    EXPECT_EQ(ZBContextList().Items().size(), contexts);
}

// A context marked as quitting says so in the log and takes no further
// references of the application server's methods.
TEST_F(RTWiringTest, AQuittingContextTakesNoFurtherReferences) {
    ASSERT_NE(S().markContextQuitting, nullptr);
    ASSERT_FALSE(ZBContextList().Items().empty());
    ZBContext* const context = ZBContextList().Items().back();
    int32_t const count = context->GetAppServerIncDecMethodRefCount();
    CapturedReports reports;
    S().markContextQuitting(context);
    EXPECT_TRUE(reports.contains("to prevent further apprefs"));
    EXPECT_EQ(context->AddAppServerIncDecMethodRefCount(), count);
    EXPECT_EQ(context->GetAppServerIncDecMethodRefCount(), count);
}

// This target's VIs have no panel heap of their own, so an object of a heap
// has no owner above it: only its own flags hide it.
TEST_F(RTWiringTest, APanelObjectHereIsItsOwnTop) {
    constexpr uint32_t kHidden = 0x80;
    UHandle const heap = DSNewHClr(16);
    ASSERT_NE(heap, nullptr);
    auto const flags = [&](int32_t offset) -> uint32_t& { return *reinterpret_cast<uint32_t*>(*heap + offset); };
    flags(4) = kHidden;
    EXPECT_EQ(IsObjOrOwnerHidden(heap, 8, kCheckACLNone), 0) << "the object at 4 is no owner of it";
    flags(8) = kHidden;
    EXPECT_EQ(IsObjOrOwnerHidden(heap, 8, kCheckACLNone), 1);
    DSDisposeHandle(heap);
}

}  // namespace ZB_FILE_LOCAL
